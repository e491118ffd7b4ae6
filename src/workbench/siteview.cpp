/*
 * Converts between window points and site points through one scale and one corner, and resolves a
 * site point to its tile, survey position and ground coordinates. Both fit overloads and zoomAt
 * set the scale and corner that toSite and toWindow then use. sitePointAt bounds the point by
 * assembledArea, asks the assembly for the tile, and calls surveyPosition to undo a survey tile's
 * turn and mirror.
 */
#include "siteview.h"

#include <algorithm>
#include <cmath>

void SiteView::fit(const QSizeF &site, const QSizeF &window)
{
    if (site.isEmpty() || window.isEmpty()) {
        m_scale = 1;
        m_corner = QPointF();
        return;
    }
    // For a 100 by 50 site in a 400 by 400 window the scale is min(4, 8) = 4, and the corner is
    // (0, 100), which centres the 400 by 200 drawing.
    m_scale = std::clamp(std::min(window.width() / site.width(), window.height() / site.height()), MinScale,
                         MaxScale);
    m_corner = QPointF((window.width() - site.width() * m_scale) / 2,
                       (window.height() - site.height() * m_scale) / 2);
}

void SiteView::fit(const QRectF &area, const QSizeF &window)
{
    fit(area.size(), window);
    // Moves the corner so that the area's top-left, which may be negative, lands where the centred
    // size begins.
    if (!area.isEmpty() && !window.isEmpty())
        m_corner -= area.topLeft() * m_scale;
}

void SiteView::zoomAt(const QPointF &at, double factor)
{
    const QPointF fixed = toSite(at);
    m_scale = std::clamp(m_scale * factor, MinScale, MaxScale);
    // The site point under `at` is taken before the scale changes, so it stays under `at` even
    // when the clamp limits the factor.
    m_corner = at - fixed * m_scale;
}

void surveyPosition(const SiteTile &tile, int n, int r, int c, int &v, int &h)
{
    // The placement's steps backwards: first the turn, then the mirror.
    int hm = c;
    v = r;
    // Any other turn leaves the tile unturned. With n = 4, a 90 turn and (r, c) = (1, 0) gives hm
    // = 1 and v = 3.
    switch (tile.rotate) {
    case 90:
        hm = r;
        v = n - 1 - c;
        break;
    case 180:
        v = n - 1 - r;
        hm = n - 1 - c;
        break;
    case 270:
        hm = n - 1 - r;
        v = c;
        break;
    default:
        break;
    }
    h = tile.mirror ? n - 1 - hm : hm;
}

QRectF assembledArea(const Site &site, const SiteAssembly &assembly)
{
    if (assembly.raster.isEmpty())
        return QRectF(0, 0, site.width(), site.height());
    return QRectF(assembly.left, assembly.top, assembly.raster.width(), assembly.raster.height());
}

std::optional<SitePoint> sitePointAt(const Site &site, const SiteAssembly &assembly, const QPointF &p)
{
    const QRectF area = assembledArea(site, assembly);
    // QRectF::contains includes the right and bottom edges, and flooring there would give a
    // position past the last one.
    if (!area.contains(p) || p.x() >= area.right() || p.y() >= area.bottom())
        return std::nullopt;
    SitePoint s;
    s.column = int(std::floor(p.x()));
    s.row = int(std::floor(p.y()));
    // tileAt takes the row and column relative to the assembly's top-left.
    s.tile = assembly.tileAt(site, s.row - assembly.top, s.column - assembly.left);
    const int n = site.tileSize;
    // Raster and point tiles, and empty places, keep h and v at 0.
    if (s.tile >= 0 && !site.tiles[std::size_t(s.tile)].isForeign())
        surveyPosition(site.tiles[std::size_t(s.tile)], n, s.row % n, s.column % n, s.v, s.h);
    const Raster::GeoTransform t = site.geoTransform();
    // Adding 0.5 gives the position's centre, through the affine geotransform: x from t[0..2] and
    // y from t[3..5].
    s.easting = t[0] + (s.column + 0.5) * t[1] + (s.row + 0.5) * t[2];
    s.northing = t[3] + (s.column + 0.5) * t[4] + (s.row + 0.5) * t[5];
    return s;
}
