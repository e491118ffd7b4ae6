#include "sitebalance.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

struct Edge
{
    int a = 0; // the tile above or to the left
    int b = 0;
    double difference = 0; // median of a's strip less median of b's
};

double median(std::vector<double> &values)
{
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(mid), values.end());
    double m = values[mid];
    if (values.size() % 2 == 0)
        m = (m + *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(mid))) / 2;
    return m;
}

// Median of the readings in rows [top, top + rows) and columns [left, left + columns);
// false when fewer than minimum positions hold one.
bool stripMedian(const Raster &raster, int top, int left, int rows, int columns, std::size_t minimum,
                 std::vector<double> &scratch, double &result)
{
    scratch.clear();
    for (int r = top; r < top + rows; ++r) {
        const double *row = raster.rowData(r);
        for (int c = left; c < left + columns; ++c)
            if (row[c] != 0.0)
                scratch.push_back(row[c]);
    }
    if (scratch.empty() || scratch.size() < minimum)
        return false;
    result = median(scratch);
    return true;
}

// Solves L x = b for the free tiles by conjugate gradients, L being the graph Laplacian of
// the edges with the anchored tiles held at 0. Each tile has at most four neighbours, so
// this stays fast for sites far larger than a dense solve would allow.
std::vector<double> solveLaplacian(int count, const std::vector<Edge> &edges, const std::vector<double> &b,
                                   const std::vector<bool> &anchored)
{
    std::vector<double> x(std::size_t(count), 0.0);
    auto apply = [&](const std::vector<double> &p, std::vector<double> &out) {
        std::fill(out.begin(), out.end(), 0.0);
        for (const Edge &e : edges) {
            const double d = p[std::size_t(e.a)] - p[std::size_t(e.b)];
            out[std::size_t(e.a)] += d;
            out[std::size_t(e.b)] -= d;
        }
        for (int i = 0; i < count; ++i)
            if (anchored[std::size_t(i)])
                out[std::size_t(i)] = 0;
    };
    auto dot = [](const std::vector<double> &u, const std::vector<double> &v) {
        double s = 0;
        for (std::size_t i = 0; i < u.size(); ++i)
            s += u[i] * v[i];
        return s;
    };

    std::vector<double> r = b;
    for (int i = 0; i < count; ++i)
        if (anchored[std::size_t(i)])
            r[std::size_t(i)] = 0;
    std::vector<double> p = r;
    std::vector<double> ap(static_cast<std::size_t>(count));
    double rr = dot(r, r);
    const double stop = rr * 1e-28;
    for (int it = 0; it < 4 * count + 100 && rr > stop && rr > 0; ++it) {
        apply(p, ap);
        const double pap = dot(p, ap);
        if (!(pap > 0))
            break;
        const double alpha = rr / pap;
        for (int i = 0; i < count; ++i) {
            x[std::size_t(i)] += alpha * p[std::size_t(i)];
            r[std::size_t(i)] -= alpha * ap[std::size_t(i)];
        }
        const double next = dot(r, r);
        const double beta = next / rr;
        rr = next;
        for (int i = 0; i < count; ++i)
            p[std::size_t(i)] = r[std::size_t(i)] + beta * p[std::size_t(i)];
    }
    return x;
}

// The readings on each side of the boundaries between a raster or point tile and any other
// tile, up to depth cells deep from the boundary, by the pair of tiles (the lower index first).
struct Sides
{
    std::vector<double> first, second;
};

void collectBoundaries(const Site &site, const SiteAssembly &assembly, int depth,
                       std::map<std::pair<int, int>, Sides> &pairs)
{
    const Raster &raster = assembly.raster;
    const int width = raster.width(), height = raster.height();
    auto owner = [&](int r, int c) {
        return assembly.owners[std::size_t(r) * std::size_t(width) + std::size_t(c)];
    };
    auto foreign = [&](int i) { return site.tiles[std::size_t(i)].isForeign(); };
    // From (r, c) on, stepping (dr, dc): the readings of tile i until another tile's cell.
    auto strip = [&](int r, int c, int dr, int dc, int i, std::vector<double> &out) {
        for (int k = 0; k < depth && r >= 0 && c >= 0 && r < height && c < width && owner(r, c) == i;
             ++k, r += dr, c += dc)
            if (raster.at(r, c) != 0.0)
                out.push_back(raster.at(r, c));
    };
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const int a = owner(r, c);
            if (a < 0)
                continue;
            for (const auto &[dr, dc] : {std::pair{0, 1}, std::pair{1, 0}}) {
                if (r + dr >= height || c + dc >= width)
                    continue;
                const int b = owner(r + dr, c + dc);
                if (b < 0 || b == a || (!foreign(a) && !foreign(b)))
                    continue;
                Sides &sides = pairs[{std::min(a, b), std::max(a, b)}];
                strip(r, c, -dr, -dc, a, a < b ? sides.first : sides.second);
                strip(r + dr, c + dc, dr, dc, b, a < b ? sides.second : sides.first);
            }
        }
    }
}

} // namespace

SiteBalance balanceSite(const Site &site, const SiteAssembly &assembly, int fixedTile, int stripWidth)
{
    const int count = int(site.tiles.size());
    const int n = site.tileSize;
    const int w = std::clamp(stripWidth, 1, std::max(n, 1));
    SiteBalance result;
    result.offsets.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        result.offsets[std::size_t(i)] = site.tiles[std::size_t(i)].offset;
    result.linked.assign(std::size_t(count), false);

    const Raster &raster = assembly.raster;
    auto placed = [&](int i) {
        return i >= 0 && std::size_t(i) < assembly.tiles.size() &&
               assembly.tiles[std::size_t(i)] == SiteAssembly::TileState::Placed;
    };
    if (assembly.top > 0 || assembly.left > 0 || raster.width() + assembly.left < site.width() ||
        raster.height() + assembly.top < site.height())
        return result;

    // The tile at each place of the site's grid, -1 where there is none.
    const int columns = site.columns();
    std::vector<int> at(std::size_t(site.rows()) * std::size_t(columns), -1);
    for (int i = 0; i < count; ++i)
        if (!site.tiles[std::size_t(i)].isForeign())
            at[std::size_t(site.tiles[std::size_t(i)].row) * std::size_t(columns) +
               std::size_t(site.tiles[std::size_t(i)].column)] = i;
    auto tileAt = [&](int row, int column) {
        return row < site.rows() && column < columns
                   ? at[std::size_t(row) * std::size_t(columns) + std::size_t(column)]
                   : -1;
    };

    std::vector<Edge> edges;
    std::vector<double> scratch;
    for (int a = 0; a < count; ++a) {
        if (!placed(a) || site.tiles[std::size_t(a)].isForeign())
            continue;
        const SiteTile &t = site.tiles[std::size_t(a)];
        const int top = t.row * n - assembly.top;
        const int left = t.column * n - assembly.left;
        double ma = 0;
        double mb = 0;
        const int right = tileAt(t.row, t.column + 1);
        if (placed(right) && stripMedian(raster, top, left + n - w, n, w, std::size_t(n), scratch, ma) &&
            stripMedian(raster, top, left + n, n, w, std::size_t(n), scratch, mb))
            edges.push_back({a, right, ma - mb});
        const int below = tileAt(t.row + 1, t.column);
        if (placed(below) && stripMedian(raster, top + n - w, left, w, n, std::size_t(n), scratch, ma) &&
            stripMedian(raster, top + n, left, w, n, std::size_t(n), scratch, mb))
            edges.push_back({a, below, ma - mb});
    }
    // Raster and point tiles meet the others along whatever boundary their readings have: the
    // same medians, of strips as deep, along it.
    if (!assembly.owners.empty() && assembly.owners.size() == std::size_t(raster.width()) * raster.height()) {
        std::map<std::pair<int, int>, Sides> pairs;
        collectBoundaries(site, assembly, w, pairs);
        for (auto &[tiles, sides] : pairs)
            if (placed(tiles.first) && placed(tiles.second) && sides.first.size() >= std::size_t(n) &&
                sides.second.size() >= std::size_t(n))
                edges.push_back({tiles.first, tiles.second, median(sides.first) - median(sides.second)});
    }
    result.edges = int(edges.size());
    if (edges.empty())
        return result;

    // Corrections c with c[a] - c[b] + difference as near 0 as they can be over all edges.
    std::vector<double> b(std::size_t(count), 0.0);
    std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(count));
    for (const Edge &e : edges) {
        b[std::size_t(e.a)] -= e.difference;
        b[std::size_t(e.b)] += e.difference;
        neighbours[std::size_t(e.a)].push_back(e.b);
        neighbours[std::size_t(e.b)].push_back(e.a);
        result.linked[std::size_t(e.a)] = result.linked[std::size_t(e.b)] = true;
    }

    // One tile of each group of linked tiles keeps its level: the fixed one where it is in
    // the group, else the group's first.
    std::vector<int> group(std::size_t(count), -1);
    std::vector<bool> anchored(std::size_t(count), false);
    for (int i = 0; i < count; ++i)
        if (!result.linked[std::size_t(i)])
            anchored[std::size_t(i)] = true;
    for (int start = 0; start < count; ++start) {
        if (!result.linked[std::size_t(start)] || group[std::size_t(start)] >= 0)
            continue;
        std::vector<int> members{start};
        group[std::size_t(start)] = start;
        for (std::size_t k = 0; k < members.size(); ++k)
            for (int j : neighbours[std::size_t(members[k])])
                if (group[std::size_t(j)] < 0) {
                    group[std::size_t(j)] = start;
                    members.push_back(j);
                }
        const bool hasFixed = std::find(members.begin(), members.end(), fixedTile) != members.end();
        anchored[std::size_t(hasFixed ? fixedTile : start)] = true;
    }

    const std::vector<double> c = solveLaplacian(count, edges, b, anchored);
    double before = 0;
    double after = 0;
    for (const Edge &e : edges) {
        before += e.difference * e.difference;
        const double left = c[std::size_t(e.a)] - c[std::size_t(e.b)] + e.difference;
        after += left * left;
    }
    result.rmsBefore = std::sqrt(before / double(edges.size()));
    result.rmsAfter = std::sqrt(after / double(edges.size()));
    for (int i = 0; i < count; ++i)
        result.offsets[std::size_t(i)] += c[std::size_t(i)];
    return result;
}
