#pragma once

#include "site.h"
#include "siteassembly.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where the site lies in the mosaic window: scale pixels per position, and the window point of
// the site's outer corner (row 0, column 0). Site points are in positions: x along the columns
// (H, east), y along the rows (V, south).
class SiteView
{
public:
    static constexpr double MinScale = 1.0 / 16;
    static constexpr double MaxScale = 64;

    double scale() const { return m_scale; }
    QPointF corner() const { return m_corner; }

    // The whole site centred in the window, as large as fits.
    void fit(const QSizeF &site, const QSizeF &window);
    // The site points of area (which may start above or left of the site's corner) centred in
    // the window, as large as fits.
    void fit(const QRectF &area, const QSizeF &window);
    void pan(const QPointF &delta) { m_corner += delta; }
    // Zooms by factor keeping the site point under the window point `at` where it is.
    void zoomAt(const QPointF &at, double factor);

    QPointF toSite(const QPointF &window) const { return (window - m_corner) / m_scale; }
    QPointF toWindow(const QPointF &site) const { return site * m_scale + m_corner; }
    QRectF toWindow(const QRectF &site) const
    {
        return QRectF(toWindow(site.topLeft()), site.size() * m_scale);
    }
    QRectF toSite(const QRectF &window) const
    {
        return QRectF(toSite(window.topLeft()), window.size() / m_scale);
    }

private:
    double m_scale = 1;
    QPointF m_corner;
};

// What lies under a site position: the tile, its survey's H and V (the tile's turn and
// mirror undone; a raster or point tile has none), the position's centre on the ground and its
// reading.
struct SitePoint
{
    int row = 0; // the site's row and column of positions (below 0 where the grid grew)
    int column = 0;
    int tile = -1; // index in the site's tiles, -1 for an empty place
    int h = 0;
    int v = 0;
    double easting = 0;
    double northing = 0;
};

// The position at site point p, or nothing outside the site's grid as assembled (its squares
// where the assembly has no raster).
std::optional<SitePoint> sitePointAt(const Site &site, const SiteAssembly &assembly, const QPointF &p);
// The site points the assembly covers: its raster, else the site's squares.
QRectF assembledArea(const Site &site, const SiteAssembly &assembly);

// The survey position (V, H) that a tile puts at (r, c) of its square.
void surveyPosition(const SiteTile &tile, int tileSize, int r, int c, int &v, int &h);
