/*
 * Turns a raster into one shade byte per position through the GIS backend, then either paints
 * those bytes as a grey image or darkens a colour image with them. shade() fills the text that
 * error() returns. grey() and multiply() are static and expect shades in row-major order,
 * numbering width times height.
 */
#include "reliefshade.h"

#include "gisbackend.h"
#include "raster.h"

std::vector<std::uint8_t> ReliefShade::shade(const Raster &raster, const ReliefSettings &settings)
{
    // Cleared first so an earlier call's message never lingers; an empty raster gives an empty
    // vector with no error.
    m_error.clear();
    if (raster.isEmpty())
        return {};
    GisBackend *gis = GisBackend::instance(&m_error);
    return gis ? gis->reliefShade(raster, settings, m_error) : std::vector<std::uint8_t>();
}

QImage ReliefShade::grey(const std::vector<std::uint8_t> &shades, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A count that does not match the size gives a null image rather than a partly filled one.
    if (shades.size() != std::size_t(width) * std::size_t(height))
        return QImage();
    for (int r = 0; r < height; ++r) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(r));
        const std::uint8_t *in = shades.data() + std::size_t(r) * std::size_t(width);
        for (int c = 0; c < width; ++c)
            out[c] = in[c] ? qRgb(in[c], in[c], in[c]) : qRgba(0, 0, 0, 0);
    }
    return image;
}

void ReliefShade::multiply(QImage &colour, const std::vector<std::uint8_t> &shades)
{
    if (colour.format() != QImage::Format_ARGB32)
        colour = colour.convertToFormat(QImage::Format_ARGB32);
    const int w = colour.width(), h = colour.height();
    // On a mismatch the image keeps its ARGB32 conversion but is left unshaded.
    if (shades.size() != std::size_t(w) * std::size_t(h))
        return;
    for (int r = 0; r < h; ++r) {
        auto *px = reinterpret_cast<QRgb *>(colour.scanLine(r));
        const std::uint8_t *in = shades.data() + std::size_t(r) * std::size_t(w);
        for (int c = 0; c < w; ++c) {
            const int s = in[c];
            const QRgb p = px[c];
            px[c] = qRgba(qRed(p) * s / 255, qGreen(p) * s / 255, qBlue(p) * s / 255, qAlpha(p));
        }
    }
}
