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
    m_scale = std::clamp(std::min(window.width() / site.width(), window.height() / site.height()), MinScale,
                         MaxScale);
    m_corner = QPointF((window.width() - site.width() * m_scale) / 2,
                       (window.height() - site.height() * m_scale) / 2);
}

void SiteView::zoomAt(const QPointF &at, double factor)
{
    const QPointF fixed = toSite(at);
    m_scale = std::clamp(m_scale * factor, MinScale, MaxScale);
    m_corner = at - fixed * m_scale;
}

void surveyPosition(const SiteTile &tile, int n, int r, int c, int &v, int &h)
{
    // The placement's steps backwards: first the turn, then the mirror.
    int hm = c;
    v = r;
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

std::optional<SitePoint> sitePointAt(const Site &site, const QPointF &p)
{
    if (p.x() < 0 || p.y() < 0)
        return std::nullopt;
    const int column = int(std::floor(p.x()));
    const int row = int(std::floor(p.y()));
    if (column >= site.width() || row >= site.height())
        return std::nullopt;
    SitePoint s;
    s.row = row;
    s.column = column;
    const int n = site.tileSize;
    s.tile = site.tileAt(row / n, column / n);
    if (s.tile >= 0)
        surveyPosition(site.tiles[std::size_t(s.tile)], n, row % n, column % n, s.v, s.h);
    const Raster::GeoTransform t = site.geoTransform();
    s.easting = t[0] + (column + 0.5) * t[1] + (row + 0.5) * t[2];
    s.northing = t[3] + (column + 0.5) * t[4] + (row + 0.5) * t[5];
    return s;
}
