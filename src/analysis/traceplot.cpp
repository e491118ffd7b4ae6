#include "traceplot.h"

#include "raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The upper envelope of the traces already drawn over one step between two cells: pairs of
// (t in 0..1, height), t rising. Heights grow towards the back of the plot.
using Envelope = std::vector<std::pair<double, double>>;

// Lays the segment a..b (heights at t 0 and 1) against the envelope: returns the part of t
// where the segment lies above it (t0 > t1 when none) and raises the envelope to it. The
// envelope is a maximum of lines, so it is convex and the part above it is one interval.
void layOver(Envelope &env, double a, double b, double &t0, double &t1)
{
    t0 = 2;
    t1 = -1;
    if (env.empty()) {
        env = {{0.0, a}, {1.0, b}};
        t0 = 0;
        t1 = 1;
        return;
    }
    Envelope raised;
    raised.reserve(env.size() + 2);
    auto line = [&](double t) { return a + (b - a) * t; };
    auto mark = [&](double t) {
        t0 = std::min(t0, t);
        t1 = std::max(t1, t);
    };
    for (std::size_t k = 0; k < env.size(); ++k) {
        const double t = env[k].first;
        const double d = line(t) - env[k].second;
        if (k > 0) {
            const double tp = env[k - 1].first;
            const double dp = line(tp) - env[k - 1].second;
            if ((dp < 0 && d > 0) || (dp > 0 && d < 0)) {
                const double tc = tp + (t - tp) * dp / (dp - d);
                raised.emplace_back(tc, line(tc));
                mark(tc);
            }
        }
        if (d > 0) {
            mark(t);
            raised.emplace_back(t, line(t));
        } else {
            raised.emplace_back(t, env[k].second);
        }
    }
    // Drop points that lie on a straight run, so the envelope stays short.
    Envelope lean;
    lean.reserve(raised.size());
    for (const auto &p : raised) {
        if (!lean.empty() && p.first - lean.back().first < 1e-12) {
            lean.back().second = std::max(lean.back().second, p.second);
            continue;
        }
        lean.push_back(p);
    }
    env.swap(lean);
}
} // namespace

std::vector<Trace> TracePlot::traces(const Raster &raster, const TraceSettings &settings)
{
    const bool columns = settings.columns;
    const int lines = columns ? raster.width() : raster.height();
    const int length = columns ? raster.height() : raster.width();
    const int every = std::max(1, settings.every);
    const double low = std::min(settings.clipLow, settings.clipHigh);
    const double high = std::max(settings.clipLow, settings.clipHigh);
    const double middle = (low + high) / 2;
    const double u = settings.unitsPerTrace > 0 ? settings.unitsPerTrace : 1;
    const double gain = double(every) / u; // positions per reading

    // Front to back: the last row first, or the first column.
    std::vector<int> order;
    for (int line = 0; line < lines; line += every)
        order.push_back(line);
    if (!columns)
        std::reverse(order.begin(), order.end());

    std::vector<Envelope> horizon(settings.hidden ? std::size_t(std::max(length - 1, 0)) : 0);
    std::vector<double> height(std::size_t(std::max(length, 0)));
    std::vector<char> has(height.size());
    std::vector<Trace> out;
    out.reserve(order.size());
    for (const int line : order) {
        // Height towards the back of the plot, in positions: up the page for rows, east for
        // columns.
        const double base = columns ? line + 0.5 : -(line + 0.5);
        for (int s = 0; s < length; ++s) {
            const double x = columns ? raster.at(s, line) : raster.at(line, s);
            has[std::size_t(s)] = x != 0;
            height[std::size_t(s)] = base + (std::clamp(x, low, high) - middle) * gain;
        }
        auto point = [&](double s, double z) { return columns ? QPointF(z, s + 0.5) : QPointF(s + 0.5, -z); };
        Trace trace;
        trace.line = line;
        std::vector<QPointF> piece;
        auto endPiece = [&] {
            if (!piece.empty())
                trace.pieces.push_back(std::move(piece));
            piece.clear();
        };
        for (int s = 0; s < length; ++s) {
            const auto i = std::size_t(s);
            if (!has[i]) {
                endPiece();
                continue;
            }
            if (!settings.hidden) {
                piece.push_back(point(s, height[i]));
                continue;
            }
            const bool next = s + 1 < length && has[i + 1];
            if (!next) {
                // The end of a run: its last point stands when no step of it was hidden. A
                // lone reading is kept when it lies above the steps beside it.
                if (piece.empty()) {
                    bool above = true;
                    if (s > 0 && !horizon[i - 1].empty())
                        above = height[i] > horizon[i - 1].back().second;
                    if (above && s + 1 < length && !horizon[i].empty())
                        above = height[i] > horizon[i].front().second;
                    if (above)
                        piece.push_back(point(s, height[i]));
                }
                endPiece();
                continue;
            }
            double t0 = 0, t1 = 0;
            const double a = height[i], b = height[i + 1];
            layOver(horizon[i], a, b, t0, t1);
            if (t0 > t1) {
                endPiece();
                continue;
            }
            const QPointF p0 = point(s + t0, a + (b - a) * t0);
            const QPointF p1 = point(s + t1, a + (b - a) * t1);
            if (t0 > 0 || piece.empty()) {
                endPiece();
                piece.push_back(p0);
            }
            piece.push_back(p1);
            if (t1 < 1)
                endPiece();
        }
        endPiece();
        out.push_back(std::move(trace));
    }
    if (!columns)
        std::reverse(out.begin(), out.end()); // back in line order
    return out;
}

std::vector<double> TracePlot::profile(const Raster &raster, bool column, int line)
{
    const int lines = column ? raster.width() : raster.height();
    if (line < 0 || line >= lines)
        return {};
    if (!column)
        return std::vector<double>(raster.rowData(line), raster.rowData(line) + raster.width());
    std::vector<double> out(std::size_t(raster.height()));
    for (int v = 0; v < raster.height(); ++v)
        out[std::size_t(v)] = raster.at(v, line);
    return out;
}
