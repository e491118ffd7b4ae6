#include "processingstep.h"

#include "fourierline.h"
#include "numberconv.h"
#include "spreadsorter.h"
#include "stepregistry.h"
#include "surveystatistics.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

namespace {
constexpr int Side = 128; // a survey's positions 0..127 both ways
constexpr double MadScale = 1.4826;

QString quoted(const QString &word)
{
    return QLatin1Char('"') + word + QLatin1Char('"');
}

// A finite number written the ordinary way ("12", "-0.5", "1e3", "+2"); nothing else.
std::optional<double> numberOf(const QString &word)
{
    QByteArray bytes = word.toLatin1();
    if (bytes.startsWith('+') && bytes.size() > 1 && bytes.at(1) != '-')
        bytes.remove(0, 1);
    double x = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto r = std::from_chars(bytes.constData(), end, x);
    if (bytes.isEmpty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(x))
        return std::nullopt;
    return x;
}

// What is wrong with a number written the ordinary way but beyond a double, or nothing.
std::optional<QString> outOfRange(const QString &word)
{
    const QByteArray bytes = word.toLatin1();
    double x = 0;
    const char *begin = bytes.constData() + (bytes.startsWith('+') ? 1 : 0);
    const char *end = bytes.constData() + bytes.size();
    const auto r = std::from_chars(begin, end, x);
    if (r.ec != std::errc::result_out_of_range || r.ptr != end)
        return std::nullopt;
    // A long double holds far wider exponents: enough to tell the two sides apart.
    const long double wide = std::strtold(bytes.constData(), nullptr);
    if (std::abs(wide) >= 1)
        return QStringLiteral("is too large for a number (beyond %1)")
            .arg(numberText(std::numeric_limits<double>::max()));
    return QStringLiteral("is too small for a number: it underflows to 0 (below %1)")
        .arg(numberText(std::numeric_limits<double>::denorm_min()));
}

std::optional<int> wholeNumberOf(const QString &word, int low, int high)
{
    QByteArray bytes = word.toLatin1();
    if (bytes.startsWith('+') && bytes.size() > 1 && bytes.at(1) != '-')
        bytes.remove(0, 1);
    int x = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto r = std::from_chars(bytes.constData(), end, x);
    if (bytes.isEmpty() || r.ec != std::errc() || r.ptr != end || x < low || x > high)
        return std::nullopt;
    return x;
}

QString readingsText(int n)
{
    return n == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(n);
}

QString linesText(int n, ProcessingStep::Lines lines)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    if (n == 1)
        return rows ? QStringLiteral("1 row") : QStringLiteral("1 column");
    return QStringLiteral("%1 ").arg(n) + (rows ? QStringLiteral("rows") : QStringLiteral("columns"));
}

// The steps work on a survey's positions 0..127 through this, whose fixed size keeps the
// survey's loops as fast as they were, and on a Raster of any size (a whole site) directly.
template <typename Grid> struct SurveyArea
{
    Grid &grid;

    static constexpr int width() { return Side; }
    static constexpr int height() { return Side; }
    double at(int v, int h) const { return grid.at(v, h); }
    void set(int v, int h, double x) { grid.set(v, h, x); }
};

// Stores a result, keeping a reading a reading.
template <typename Out> struct Store
{
    Out &out;
    int zeros = 0;
    long long firstBeyond = -1; // V x width + H of the first result that is not a finite number

    void operator()(int v, int h, double x)
    {
        if (x == 0) {
            x = ZeroStandIn;
            ++zeros;
        } else if (!std::isfinite(x)) {
            const long long at = (long long)v * out.width() + h;
            if (firstBeyond < 0 || at < firstBeyond)
                firstBeyond = at;
        }
        out.set(v, h, x);
    }
};

// The readings, in no particular order, in room kept from call to call (fresh pages on every
// call cost more than the work).
template <typename In> std::vector<double> &readingsOf(const In &in)
{
    thread_local std::vector<double> values;
    values.clear();
    values.reserve(std::size_t(in.width()) * std::size_t(in.height()));
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); x != 0)
                values.push_back(x);
    return values;
}

// SurveyStatistics::percentile() without sorting them all: the closest ranks are picked out.
// Reorders values.
double percentileOf(std::vector<double> &values, double p)
{
    const std::size_t n = values.size();
    if (n == 0)
        return 0;
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * double(n - 1);
    const std::size_t i = std::size_t(rank);
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(i), values.end());
    const double x = values[i];
    const double frac = rank - double(i);
    if (i + 1 >= n || frac == 0)
        return x;
    const double next = *std::min_element(values.begin() + std::ptrdiff_t(i + 1), values.end());
    return x + frac * (next - x);
}

// --- reading by reading ------------------------------------------------------------------

// The steps that work reading by reading write every position of 0..127 (a position without a
// reading gets 0), a row at a time through local buffers. count(x) sees every reading.
template <typename In, typename Out, typename Op, typename Count>
void mapReadings(const In &in, Store<Out> &store, Op op, Count count)
{
    const int width = in.width(), height = in.height();
    int zeros = 0;
    bool beyond = false;
    // A row goes through in pieces of a survey's width (a survey's row in one), so that the
    // buffers stay on the stack where nothing else can touch them.
    double row[Side], result[Side];
    for (int v = 0; v < height; ++v) {
        for (int h0 = 0; h0 < width; h0 += Side) {
            const int n = std::min(Side, width - h0);
            for (int h = 0; h < n; ++h)
                row[h] = in.at(v, h0 + h);
            for (int h = 0; h < n; ++h) {
                const double x = row[h];
                if (x == 0) {
                    result[h] = 0;
                    continue;
                }
                count(x);
                double y = op(x);
                if (y == 0) {
                    y = ZeroStandIn;
                    ++zeros;
                }
                beyond |= !(std::abs(y) <= std::numeric_limits<double>::max());
                result[h] = y;
            }
            for (int h = 0; h < n; ++h)
                store.out.set(v, h0 + h, result[h]);
        }
    }
    store.zeros += zeros;
    if (beyond)
        for (int v = 0; v < height && store.firstBeyond < 0; ++v)
            for (int h = 0; h < width && store.firstBeyond < 0; ++h)
                if (!std::isfinite(store.out.at(v, h)))
                    store.firstBeyond = (long long)v * width + h;
}

template <typename In, typename Out> QString clip(const In &in, Store<Out> &store, double low, double high)
{
    int raised = 0, lowered = 0;
    mapReadings(
        in, store, [=](double x) { return x < low ? low : (x > high ? high : x); },
        [&](double x) {
            raised += int(x < low);
            lowered += int(x > high);
        });
    return QStringLiteral("%1 raised to %2, %3 lowered to %4")
        .arg(readingsText(raised), numberText(low), QString::number(lowered), numberText(high));
}

// --- despike ------------------------------------------------------------------------------

// Despike keeps each window sorted as it slides. A reading is handled as its rank among all
// readings (ranks are distinct, so equal readings still differ) packed with a tag of its
// column: (rank + 1) << TagBits | tag. Comparing packed keys compares readings, the tag says
// which members leave when the window moves on, and a window member is a single number.
using Packed = std::uint64_t;
constexpr int TagBits = 5;
constexpr Packed TagMask = (Packed(1) << TagBits) - 1;
constexpr Packed NoTag = TagMask + 1;                             // matches no member's tag
constexpr Packed PackedLow = 0;                                   // below every key
constexpr Packed PackedHigh = std::numeric_limits<Packed>::max(); // above every key
static_assert(2 * ProcessingStep::MaxRadius + 2 <= int(TagMask) + 1,
              "the columns a window meets while it slides need distinct tags");

inline Packed tagOf(int column)
{
    return Packed(column) & TagMask;
}

// The readings in ascending order, and the packed key of every position (0: no reading).
// Kept from call to call, as fresh pages on every call would cost more than the work.
class Ranking
{
public:
    template <typename In> explicit Ranking(const In &in) : m_width(in.width())
    {
        thread_local std::vector<Ranked> ranked;
        thread_local SpreadSorter<Ranked, ReadingOf> sorter;
        const std::size_t size = std::size_t(in.width()) * std::size_t(in.height());
        ranked.clear();
        ranked.reserve(size);
        for (int v = 0; v < in.height(); ++v)
            for (int h = 0; h < in.width(); ++h)
                if (const double x = in.at(v, h); x != 0)
                    ranked.push_back(Ranked{x, std::size_t(v) * std::size_t(m_width) + std::size_t(h)});
        sorter.sort(ranked.data(), ranked.size());
        m_byRank.resize(ranked.size());
        m_keys.assign(size, 0);
        for (std::size_t r = 0; r < ranked.size(); ++r) {
            m_byRank[r] = ranked[r].reading;
            const int column = int(ranked[r].position % std::size_t(m_width));
            m_keys[ranked[r].position] = Packed(r + 1) << TagBits | tagOf(column);
        }
    }

    Packed at(int v, int h) const { return m_keys[std::size_t(v) * std::size_t(m_width) + std::size_t(h)]; }
    double reading(Packed key) const { return m_byRank[(key >> TagBits) - 1]; }

private:
    struct Ranked
    {
        double reading;
        std::size_t position;
    };
    struct ReadingOf
    {
        double operator()(const Ranked &r) const { return r.reading; }
    };

    int m_width;
    std::vector<double> &m_byRank = byRankBuffer();
    std::vector<Packed> &m_keys = keysBuffer(); // V x width + H

    static std::vector<double> &byRankBuffer()
    {
        thread_local std::vector<double> buffer;
        return buffer;
    }
    static std::vector<Packed> &keysBuffer()
    {
        thread_local std::vector<Packed> buffer;
        return buffer;
    }
};

// Each column's keys within the rows of the window's band, sorted, between PackedLow and
// PackedHigh. The band moves down one row at a time, so a column loses at most one reading
// and gains at most one.
class ColumnSlices
{
public:
    ColumnSlices(int width, int columns)
        : m_stride(width + 2), m_keys(std::size_t(columns) * std::size_t(m_stride)),
          m_size(static_cast<std::size_t>(columns))
    {
        for (int c = 0; c < columns; ++c) {
            m_keys[std::size_t(c) * std::size_t(m_stride)] = PackedLow;
            m_keys[std::size_t(c) * std::size_t(m_stride) + 1] = PackedHigh;
        }
    }

    // The slice of column c, with PackedLow before it and PackedHigh after it.
    const Packed *keys(int c) const { return m_keys.data() + std::size_t(c) * std::size_t(m_stride) + 1; }
    int size(int c) const { return m_size[std::size_t(c)]; }

    void insert(int c, Packed key)
    {
        Packed *s = m_keys.data() + std::size_t(c) * std::size_t(m_stride) + 1;
        int i = m_size[std::size_t(c)]++;
        s[i + 1] = PackedHigh;
        while (i > 0 && s[i - 1] > key) {
            s[i] = s[i - 1];
            --i;
        }
        s[i] = key;
    }

    void remove(int c, Packed key)
    {
        Packed *s = m_keys.data() + std::size_t(c) * std::size_t(m_stride) + 1;
        const int n = m_size[std::size_t(c)]--;
        int i = 0;
        while (s[i] != key)
            ++i;
        for (; i < n; ++i)
            s[i] = s[i + 1]; // PackedHigh moves down with them
    }

private:
    int m_stride;
    std::vector<Packed> m_keys;
    std::vector<int> m_size;
};

// The window's keys, sorted. Moving one position along the row drops the keys of the column
// that leaves and merges in the slice of the column that comes. The merge runs from both ends
// at once, without branches on the data: two independent chains, each half as long.
class SortedWindow
{
public:
    explicit SortedWindow(int width) : m_keys(std::size_t(width * width + 2)), m_spare(m_keys.size()) {}

    void clear() { m_size = 0; }
    const Packed *keys() const { return m_keys.data() + 1; }
    int size() const { return m_size; }

    // come: comeSize sorted keys between PackedLow and PackedHigh; goneSize keys with the tag
    // gone (or none, with NoTag) are in the window.
    void slide(Packed gone, int goneSize, const Packed *come, int comeSize)
    {
        const Packed *const w = m_keys.data() + 1;
        Packed *const d = m_spare.data() + 1;
        const int n = m_size;
        m_keys[0] = PackedLow;
        m_keys[std::size_t(n) + 1] = PackedHigh;
        const int total = n - goneSize + comeSize;
        // Pointers rather than indices: fewer registers, so that the loop keeps all in them.
        const Packed *wf = w, *cf = come;                        // front: smallest first
        const Packed *wb = w + n - 1, *cb = come + comeSize - 1; // back: largest first
        Packed *df = d, *db = d + total - 1;
        Packed *const middle = d + total / 2;
        while (df < middle && db >= middle) {
            const Packed fa = *wf, fb = *cf, ba = *wb, bb = *cb;
            const bool frontCome = fb<fa, backCome = bb> ba;
            *df = frontCome ? fb : fa;
            *db = backCome ? bb : ba;
            df += frontCome | ((fa & TagMask) != gone);
            db -= backCome | ((ba & TagMask) != gone);
            wf += !frontCome;
            cf += frontCome;
            wb -= !backCome;
            cb -= backCome;
        }
        while (df < middle) {
            const Packed a = *wf, b = *cf;
            const bool takeCome = b < a;
            *df = takeCome ? b : a;
            df += takeCome | ((a & TagMask) != gone);
            wf += !takeCome;
            cf += takeCome;
        }
        while (db >= middle) {
            const Packed a = *wb, b = *cb;
            const bool takeCome = b > a;
            *db = takeCome ? b : a;
            db -= takeCome | ((a & TagMask) != gone);
            wb -= !takeCome;
            cb -= takeCome;
        }
        m_size = total;
        m_keys.swap(m_spare);
    }

private:
    // Each after one slot for PackedLow.
    std::vector<Packed> m_keys;
    std::vector<Packed> m_spare;
    int m_size = 0;
};

// The median and the median absolute deviation of a sorted window. The deviations |x - m|
// are two sorted runs: m - x below m (walking down) and x - m from m up; their middle is
// found by bisection, without sorting them.
class WindowMedian
{
public:
    WindowMedian(const Packed *keys, int n, const Ranking &ranking) : m_keys(keys), m_n(n), m_ranking(ranking)
    {
        m_median = n % 2 ? at(n / 2) : midpointOf(at(n / 2 - 1), at(n / 2));
        int lo = 0, hi = n; // the first reading not below the median
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (at(mid) < m_median)
                lo = mid + 1;
            else
                hi = mid;
        }
        m_split = lo;
    }

    double median() const { return m_median; }

    // A bound that the median absolute deviation never falls below, found without the
    // bisection: the middle deviations are taken half from each run at the least, so the
    // middle one is at least the smaller of the two runs' values at a quarter.
    double deviationAtLeast() const
    {
        const int k = (m_n - 1) / 2;
        const int q = (k + 2) / 2 - 1; // ceil((k + 1) / 2) - 1
        const int nBelow = m_split, nAbove = m_n - m_split;
        if (q >= nBelow || q >= nAbove)
            return 0;
        return std::min(below(q), above(q));
    }

    double deviation() const
    {
        // The k-th smallest deviation (from 0) takes lo from below and k + 1 - lo from above.
        const int k = (m_n - 1) / 2;
        const int nBelow = m_split, nAbove = m_n - m_split;
        int lo = std::max(0, k + 1 - nAbove);
        int hi = std::min(k + 1, nBelow);
        while (lo < hi) {
            const int i = (lo + hi) / 2;
            if (below(i) < above(k - i))
                lo = i + 1;
            else
                hi = i;
        }
        const int j = k + 1 - lo;
        double x = lo > 0 ? below(lo - 1) : 0;
        if (j > 0)
            x = std::max(x, above(j - 1));
        if (m_n % 2)
            return x;
        // An even count: the mean of it and the next smallest, the nearer of the two runs' next.
        double next = std::numeric_limits<double>::infinity();
        if (lo < nBelow)
            next = below(lo);
        if (j < nAbove)
            next = std::min(next, above(j));
        return midpointOf(x, next);
    }

private:
    double at(int i) const { return m_ranking.reading(m_keys[i]); }
    double below(int t) const { return m_median - at(m_split - 1 - t); }
    double above(int t) const { return at(m_split + t) - m_median; }

    const Packed *m_keys;
    int m_n;
    const Ranking &m_ranking;
    double m_median = 0;
    int m_split = 0;
};

// Despikes rows first..last - 1 of the output. Each band slides its own window, so bands can
// run side by side; they share only the read-only ranking.
template <typename In, typename Out>
int despikeRows(const In &in, Store<Out> &store, const Ranking &ranking, int radius, double k, int first,
                int last)
{
    const int width = in.width(), height = in.height();
    ColumnSlices slices(2 * radius + 1, width);
    SortedWindow window(2 * radius + 1);
    static const Packed noReadings[] = {PackedLow, PackedHigh};
    int replaced = 0;

    for (int r = std::max(0, first - radius); r <= std::min(first + radius, height - 1); ++r)
        for (int c = 0; c < width; ++c)
            if (const Packed key = ranking.at(r, c))
                slices.insert(c, key);

    for (int v = first; v < last; ++v) {
        if (v > first) {
            const int gone = v - radius - 1, come = v + radius;
            for (int c = 0; c < width; ++c) {
                if (gone >= 0)
                    if (const Packed key = ranking.at(gone, c))
                        slices.remove(c, key);
                if (come < height)
                    if (const Packed key = ranking.at(come, c))
                        slices.insert(c, key);
            }
        }
        bool rowHasReadings = false;
        for (int h = 0; h < width && !rowHasReadings; ++h)
            rowHasReadings = ranking.at(v, h) != 0;
        if (!rowHasReadings)
            continue;

        window.clear();
        for (int c = 0; c < std::min(radius, width); ++c)
            window.slide(NoTag, 0, slices.keys(c), slices.size(c));
        for (int h = 0; h < width; ++h) {
            const int gone = h - radius - 1, come = h + radius;
            const Packed goneTag = gone >= 0 ? tagOf(gone) : NoTag;
            const int goneSize = gone >= 0 ? slices.size(gone) : 0;
            if (come < width)
                window.slide(goneTag, goneSize, slices.keys(come), slices.size(come));
            else
                window.slide(goneTag, goneSize, noReadings + 1, 0);
            const double x = in.at(v, h);
            if (x == 0)
                continue;
            const WindowMedian wm(window.keys(), window.size(), ranking);
            const double m = wm.median();
            // Most readings lie well within the bound: no need for the exact deviation. The
            // products round the same way for the bound, so the answer is the exact test's.
            if (std::abs(x - m) <= k * (MadScale * wm.deviationAtLeast()))
                continue;
            const double s = MadScale * wm.deviation();
            if (s > 0 && std::abs(x - m) > k * s) {
                store(v, h, m);
                ++replaced;
            }
        }
    }
    return replaced;
}

template <typename In, typename Out> QString despike(const In &in, Store<Out> &store, int radius, double k)
{
    const int height = in.height();
    const Ranking ranking(in);
    // Despike is the costliest step by far: bands of rows share the cores. Each band writes
    // only its own rows, through its own store whose counts are added up afterwards.
    // The bands do not depend on the machine's cores, so every machine gets the same results.
    constexpr int RowsPerBand = 32;
    const int bands = std::clamp(height / RowsPerBand, 1, 256);
    int replaced = 0;
    if (bands == 1) {
        replaced = despikeRows(in, store, ranking, radius, k, 0, height);
    } else {
        std::vector<Store<Out>> stores(std::size_t(bands), Store<Out>{store.out});
        std::vector<int> counts(std::size_t(bands), 0);
        std::vector<int> indices(static_cast<std::size_t>(bands));
        std::iota(indices.begin(), indices.end(), 0);
        QtConcurrent::blockingMap(indices, [&](int b) {
            const int first = int(qint64(height) * b / bands), last = int(qint64(height) * (b + 1) / bands);
            counts[std::size_t(b)] = despikeRows(in, stores[std::size_t(b)], ranking, radius, k, first, last);
        });
        for (int b = 0; b < bands; ++b) {
            const Store<Out> &s = stores[std::size_t(b)];
            replaced += counts[std::size_t(b)];
            store.zeros += s.zeros;
            if (s.firstBeyond >= 0 && (store.firstBeyond < 0 || s.firstBeyond < store.firstBeyond))
                store.firstBeyond = s.firstBeyond;
        }
    }
    return readingsText(replaced) + QStringLiteral(" replaced by their window median");
}

// --- destripe -----------------------------------------------------------------------------

// The median or mean of the sorted readings between their trim-th and (100 - trim)-th
// percentiles (linear, as the statistics take them).
double trimmedLevel(const double *sorted, std::size_t n, double trim, ProcessingStep::Level level)
{
    if (n == 0)
        return 0;
    auto percentile = [&](double p) {
        const double rank = p / 100.0 * double(n - 1);
        const std::size_t i = std::size_t(rank);
        const double frac = rank - double(i);
        return i + 1 >= n || frac == 0 ? sorted[i] : sorted[i] + frac * (sorted[i + 1] - sorted[i]);
    };
    const double low = percentile(trim), high = percentile(100 - trim);
    const double *first = std::lower_bound(sorted, sorted + n, low);
    const double *last = std::upper_bound(first, sorted + n, high);
    const std::size_t m = std::size_t(last - first);
    // Two percentiles between the same two readings hold none (two readings, T of 45): the
    // level the trim tends to, the median, is taken.
    if (m == 0)
        return n % 2 ? sorted[n / 2] : midpointOf(sorted[n / 2 - 1], sorted[n / 2]);
    if (level == ProcessingStep::Level::Median)
        return m % 2 ? first[m / 2] : midpointOf(first[m / 2 - 1], first[m / 2]);
    long double sum = 0;
    for (const double *x = first; x < last; ++x)
        sum += *x;
    return double(sum / (long double)m);
}

template <typename In, typename Out>
QString destripe(const In &in, Store<Out> &store, ProcessingStep::Lines lines, ProcessingStep::Level level,
                 double trim, bool toZero)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    std::vector<double> own(std::size_t(lineCount), 0.0); // each line's median or mean
    std::vector<int> count(std::size_t(lineCount), 0);
    double overall = 0;
    if (trim > 0 || level == ProcessingStep::Level::Median) {
        // A trimmed level sorts the readings; a plain median only picks out the middle.
        auto levelOf = [&](double *values, int n) {
            if (trim == 0)
                return medianOf(values, n);
            std::sort(values, values + n);
            return trimmedLevel(values, std::size_t(n), trim, level);
        };
        std::vector<double> buffer(static_cast<std::size_t>(length));
        for (int line = 0; line < lineCount; ++line) {
            int n = 0;
            for (int i = 0; i < length; ++i)
                if (const double x = rows ? in.at(line, i) : in.at(i, line); x != 0)
                    buffer[std::size_t(n++)] = x;
            count[std::size_t(line)] = n;
            own[std::size_t(line)] = levelOf(buffer.data(), n);
        }
        std::vector<double> &all = readingsOf(in);
        overall = levelOf(all.data(), int(all.size()));
    } else {
        // Every line summed in one pass over the survey, in long double, so that the sums of
        // a full survey stay exact to the last digit shown.
        std::vector<long double> sums(std::size_t(lineCount), 0.0L);
        for (int v = 0; v < in.height(); ++v)
            for (int h = 0; h < in.width(); ++h) {
                const double x = in.at(v, h);
                const std::size_t line = std::size_t(rows ? v : h);
                sums[line] += x;
                count[line] += int(x != 0);
            }
        long double total = 0;
        long long n = 0;
        for (std::size_t line = 0; line < std::size_t(lineCount); ++line) {
            total += sums[line];
            n += count[line];
            own[line] = count[line] ? double(sums[line] / count[line]) : 0.0;
        }
        overall = n ? double(total / n) : 0.0;
    }

    if (toZero)
        overall = 0;
    int levelled = 0;
    // In long double: the shift between two huge levels can lie beyond a double.
    long double largest = 0;
    for (std::size_t line = 0; line < std::size_t(lineCount); ++line)
        if (count[line]) {
            ++levelled;
            largest = std::max(largest, std::abs(static_cast<long double>(overall) - own[line]));
        }
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); x != 0)
                store(v, h, x - own[std::size_t(rows ? v : h)] + overall);
    QString shift = numberText(double(largest));
    if (largest > std::numeric_limits<double>::max()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.15LG", largest); // Qt's own printf has no long double
        shift = QString::fromLatin1(text);
    }
    return linesText(levelled, lines) +
           QStringLiteral(" levelled to %1, largest shift %2").arg(numberText(overall), shift);
}

// --- deslope, detrend plane --------------------------------------------------------------

template <typename In, typename Out>
QString deslope(const In &in, Store<Out> &store, ProcessingStep::Lines lines)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    auto at = [&](int line, int i) { return rows ? in.at(line, i) : in.at(i, line); };
    int made = 0;
    long double steepest = 0;
    for (int line = 0; line < lineCount; ++line) {
        long double n = 0, sumI = 0, sumX = 0;
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); x != 0) {
                ++n;
                sumI += i;
                sumX += x;
            }
        if (n < 2)
            continue;
        const long double midI = sumI / n, midX = sumX / n;
        long double sii = 0, six = 0;
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); x != 0) {
                sii += (i - midI) * (i - midI);
                six += (i - midI) * (x - midX);
            }
        const long double slope = six / sii;
        ++made;
        steepest = std::max(steepest, std::abs(slope));
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); x != 0) {
                const double y = double(x - slope * (i - midI));
                rows ? store(line, i, y) : store(i, line, y);
            }
    }
    return linesText(made, lines) + QStringLiteral(" made level along themselves, steepest slope %1 per position")
                                        .arg(numberText(double(steepest)));
}

template <typename In, typename Out> QString detrendPlane(const In &in, Store<Out> &store)
{
    long double n = 0, sumH = 0, sumV = 0, sumX = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); x != 0) {
                ++n;
                sumH += h;
                sumV += v;
                sumX += x;
            }
    if (n == 0)
        return QStringLiteral("no readings");
    // About the readings' middle, where the plane's slopes do not mix with its height.
    const long double midH = sumH / n, midV = sumV / n, mean = sumX / n;
    long double shh = 0, svv = 0, shv = 0, shx = 0, svx = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); x != 0) {
                const long double dh = h - midH, dv = v - midV, dx = x - mean;
                shh += dh * dh;
                svv += dv * dv;
                shv += dh * dv;
                shx += dh * dx;
                svx += dv * dx;
            }
    long double alongH = 0, alongV = 0;
    const long double det = shh * svv - shv * shv;
    if (det > 1e-12L * shh * svv) {
        alongH = (svv * shx - shv * svx) / det;
        alongV = (shh * svx - shv * shx) / det;
    } else if (shh + svv > 0) {
        // The readings lie on one straight line: the plane of least slope that fits them.
        const long double s = (shh + svv) * (shh + svv);
        alongH = (shh * shx + shv * svx) / s;
        alongV = (shv * shx + svv * svx) / s;
    }
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); x != 0)
                store(v, h, double(x - alongH * (h - midH) - alongV * (v - midV)));
    return QStringLiteral("plane removed (%1 per position along H, %2 along V), mean of all readings %3 kept")
        .arg(numberText(double(alongH)), numberText(double(alongV)), numberText(double(mean)));
}

// --- gaussian -----------------------------------------------------------------------------

// The weights are a product of one weight along V and one along H, so the sums go down the
// columns and then along the rows: (2 x ceil(3S) + 1) x 2 products a position, not its square.
template <typename In, typename Out> QString gaussian(const In &in, Store<Out> &store, double sigma)
{
    const int width = in.width(), height = in.height();
    const int reach = int(std::ceil(3 * sigma));
    std::vector<double> weight(std::size_t(reach) + 1);
    for (int k = 0; k <= reach; ++k)
        weight[std::size_t(k)] = std::exp(-double(k) * k / (2 * sigma * sigma));
    const std::size_t size = std::size_t(width) * std::size_t(height);
    std::vector<double> sum(size), mass(size); // down the columns
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h) {
            double s = 0, m = 0;
            for (int r = std::max(0, v - reach); r <= std::min(height - 1, v + reach); ++r)
                if (const double x = in.at(r, h); x != 0) {
                    const double w = weight[std::size_t(std::abs(r - v))];
                    s += w * x;
                    m += w;
                }
            sum[std::size_t(v) * std::size_t(width) + std::size_t(h)] = s;
            mass[std::size_t(v) * std::size_t(width) + std::size_t(h)] = m;
        }
    int n = 0;
    for (int v = 0; v < height; ++v) {
        const double *rowSum = sum.data() + std::size_t(v) * std::size_t(width);
        const double *rowMass = mass.data() + std::size_t(v) * std::size_t(width);
        for (int h = 0; h < width; ++h) {
            if (in.at(v, h) == 0)
                continue;
            double s = 0, m = 0;
            for (int c = std::max(0, h - reach); c <= std::min(width - 1, h + reach); ++c) {
                const double w = weight[std::size_t(std::abs(c - h))];
                s += w * rowSum[c];
                m += w * rowMass[c];
            }
            store(v, h, s / m);
            ++n;
        }
    }
    return readingsText(n) + QStringLiteral(" replaced by their Gaussian-weighted mean (S %1, reach %2)")
                                 .arg(numberText(sigma))
                                 .arg(reach);
}

// --- notch --------------------------------------------------------------------------------

template <typename In, typename Out>
QString notch(const In &in, Store<Out> &store, ProcessingStep::Lines lines, int frequency, int halfWidth)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    auto at = [&](int line, int i) { return rows ? in.at(line, i) : in.at(i, line); };
    const int firstBin = std::max(1, frequency - halfWidth), lastBin = std::min(length / 2, frequency + halfWidth);
    const FourierLine transform(length);
    int filtered = 0;
    for (int line = 0; line < lineCount && firstBin <= lastBin; ++line) {
        long double sum = 0;
        int n = 0;
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); x != 0) {
                sum += x;
                ++n;
            }
        if (n == 0)
            continue;
        const double mean = double(sum / n);
        double *values = transform.values();
        for (int i = 0; i < length; ++i) {
            const double x = at(line, i);
            values[i] = x != 0 ? x : mean;
        }
        transform.removeBins(firstBin, lastBin);
        ++filtered;
        for (int i = 0; i < length; ++i)
            if (at(line, i) != 0)
                rows ? store(line, i, values[i]) : store(i, line, values[i]);
    }
    if (firstBin > lastBin)
        return QStringLiteral("no bins between 1 and %1: nothing removed").arg(length / 2);
    return linesText(filtered, lines) +
           QStringLiteral(" with frequency bins %1 to %2 removed").arg(firstBin).arg(lastBin);
}

// --- highpass, lowpass --------------------------------------------------------------------

// The mean of every window. Running sums (each column's sum over the rows of the band follows
// the band down, the window's sum follows the row along) cost the same whatever R, in long
// double so that the additions and subtractions leave the means as exact as plain sums would;
// but a reading far above the rest (1E+20 among readings of 40) leaves its rounding in every
// window after it. Then the line is cut into blocks as long as the window: a window spans the
// end of one block and the start of the next, and its sum is a sum from the block's end plus
// a sum from the next block's start, of readings in the window only.
class WindowMeans
{
public:
    template <typename In> WindowMeans(const In &in, int radius) : m_width(in.width())
    {
        m_means.resize(std::size_t(in.width()) * std::size_t(in.height()));
        double smallest = std::numeric_limits<double>::infinity(), largest = 0;
        for (int v = 0; v < in.height(); ++v)
            for (int h = 0; h < in.width(); ++h)
                if (const double x = std::abs(in.at(v, h)); x != 0) {
                    smallest = std::min(smallest, x);
                    largest = std::max(largest, x);
                }
        // What the running sums' roundings can add up to, against the smallest reading: a
        // window of readings of one sign then keeps its mean to 1e-10 of itself.
        const long double w = 2 * radius + 1;
        const long double drift = std::ldexp(1.0L, -63) * (w * w + w) * largest *
                                  (long double)(in.width() + in.height());
        if (largest == 0 || drift <= 1e-10L * smallest)
            running(in, radius);
        else
            blocks(in, radius);
    }

    double mean(int v, int h) const
    {
        return m_means[std::size_t(v) * std::size_t(m_width) + std::size_t(h)];
    }

private:
    template <typename In> void running(const In &in, int radius)
    {
        const int width = in.width(), height = in.height();
        std::vector<long double> columnSum(std::size_t(width), 0.0L);
        std::vector<int> columnCount(std::size_t(width), 0);
        auto addRow = [&](int r, int sign) {
            for (int h = 0; h < width; ++h) {
                const double x = in.at(r, h);
                columnSum[std::size_t(h)] += sign * static_cast<long double>(x);
                columnCount[std::size_t(h)] += sign * int(x != 0);
            }
        };
        for (int r = 0; r <= std::min(radius, height - 1); ++r)
            addRow(r, 1);
        for (int v = 0; v < height; ++v) {
            if (v > 0) {
                if (v + radius < height)
                    addRow(v + radius, 1);
                if (v - radius - 1 >= 0)
                    addRow(v - radius - 1, -1);
            }
            long double sum = 0;
            int count = 0;
            for (int h = 0; h <= std::min(radius, width - 1); ++h) {
                sum += columnSum[std::size_t(h)];
                count += columnCount[std::size_t(h)];
            }
            double *means = m_means.data() + std::size_t(v) * std::size_t(width);
            for (int h = 0; h < width; ++h) {
                if (h > 0) {
                    if (h + radius < width) {
                        sum += columnSum[std::size_t(h + radius)];
                        count += columnCount[std::size_t(h + radius)];
                    }
                    if (h - radius - 1 >= 0) {
                        sum -= columnSum[std::size_t(h - radius - 1)];
                        count -= columnCount[std::size_t(h - radius - 1)];
                    }
                }
                means[h] = count > 0 ? double(sum) / count : 0.0;
            }
        }
    }

    template <typename In> void blocks(const In &in, int radius)
    {
        const int width = in.width(), height = in.height();
        const int w = 2 * radius + 1;
        const std::size_t cols = std::size_t(width);
        // Rows: from the start of the block that holds the window's last row, per column; and
        // from the end of the block that holds its first row, per row of that block.
        std::vector<Sum> fromStart(cols), fromEnd(cols * std::size_t(w)), column(cols);
        std::vector<Sum> lineStart(cols), lineEnd(cols);
        int lastRow = -1, endBlock = -1;
        for (int v = 0; v < height; ++v) {
            const int a = std::max(0, v - radius), b = std::min(height - 1, v + radius);
            while (lastRow < b) {
                ++lastRow;
                const bool fresh = lastRow % w == 0;
                for (int h = 0; h < width; ++h) {
                    const double x = in.at(lastRow, h);
                    Sum &s = fromStart[std::size_t(h)];
                    s = fresh ? Sum{} : s;
                    s.add(x);
                }
            }
            if (a / w != endBlock) {
                endBlock = a / w;
                const int first = endBlock * w, last = std::min(first + w, height) - 1;
                for (int r = last; r >= first; --r) {
                    Sum *row = fromEnd.data() + std::size_t(r - first) * cols;
                    for (int h = 0; h < width; ++h) {
                        row[h] = r < last ? row[std::size_t(h) + cols] : Sum{};
                        row[h].add(in.at(r, h));
                    }
                }
            }
            const Sum *tail = fromEnd.data() + std::size_t(a - endBlock * w) * cols;
            if (a / w != b / w)
                for (std::size_t h = 0; h < cols; ++h)
                    column[h] = tail[h] + fromStart[h];
            else if (a % w == 0)
                std::copy(fromStart.begin(), fromStart.end(), column.begin());
            else
                std::copy(tail, tail + cols, column.begin());

            // The same along the row, over the columns' sums.
            for (int h = 0; h < width; ++h)
                lineStart[std::size_t(h)] = h % w ? lineStart[std::size_t(h) - 1] + column[std::size_t(h)]
                                                  : column[std::size_t(h)];
            for (int h = width - 1; h >= 0; --h)
                lineEnd[std::size_t(h)] = h % w != w - 1 && h + 1 < width
                                              ? lineEnd[std::size_t(h) + 1] + column[std::size_t(h)]
                                              : column[std::size_t(h)];
            double *means = m_means.data() + std::size_t(v) * cols;
            for (int h = 0; h < width; ++h) {
                const int l = std::max(0, h - radius), r = std::min(width - 1, h + radius);
                Sum s;
                if (l / w != r / w)
                    s = lineEnd[std::size_t(l)] + lineStart[std::size_t(r)];
                else if (l % w == 0)
                    s = lineStart[std::size_t(r)];
                else
                    s = lineEnd[std::size_t(l)];
                means[h] = s.count > 0 ? double(s.sum) / s.count : 0.0;
            }
        }
    }

    struct Sum
    {
        long double sum = 0;
        int count = 0;
        void add(double x)
        {
            sum += x;
            count += int(x != 0);
        }
        Sum operator+(const Sum &o) const { return Sum{sum + o.sum, count + o.count}; }
    };

    // Kept from call to call: fresh pages on every call would cost more than the sums.
    static std::vector<double> &buffer()
    {
        thread_local std::vector<double> means;
        return means;
    }

    int m_width;
    std::vector<double> &m_means = buffer();
};

template <typename In> double meanOfAll(const In &in, int *count)
{
    long double sum = 0;
    int n = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); x != 0) {
                sum += x;
                ++n;
            }
    *count = n;
    return n ? double(sum / n) : 0;
}

template <typename In, typename Out> QString highpass(const In &in, Store<Out> &store, int radius)
{
    int n = 0;
    const double overall = meanOfAll(in, &n);
    const WindowMeans sums(in, radius);
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); x != 0)
                store(v, h, x - sums.mean(v, h) + overall);
    return readingsText(n) + QStringLiteral(" less their window mean, plus the mean of all readings %1")
                                 .arg(numberText(overall));
}

template <typename In, typename Out> QString lowpass(const In &in, Store<Out> &store, int radius)
{
    const WindowMeans sums(in, radius);
    int n = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (in.at(v, h) != 0) {
                store(v, h, sums.mean(v, h));
                ++n;
            }
    return readingsText(n) + QStringLiteral(" replaced by their window mean");
}

// --- destagger ----------------------------------------------------------------------------

template <typename In, typename Out>
QString destagger(const In &in, Out &out, ProcessingStep::Lines lines, int k)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    auto at = [&](int line, int i) { return rows ? in.at(line, i) : in.at(i, line); };
    auto set = [&](int line, int i, double x) { rows ? out.set(line, i, x) : out.set(i, line, x); };
    // Positions i - k of the line land on i; the rest of the line is left without readings.
    const int first = std::clamp(k, 0, length), last = std::clamp(length + k, 0, length);
    // The positions whose readings move past the edge.
    const int dropFrom = k > 0 ? std::max(length - k, 0) : 0, dropTo = k > 0 ? length : std::min(-k, length);
    int dropped = 0;
    for (int line = 1; line < lineCount; line += 2) {
        for (int i = 0; i < first; ++i)
            set(line, i, 0.0);
        for (int i = first; i < last; ++i)
            set(line, i, at(line, i - k));
        for (int i = std::max(last, first); i < length; ++i)
            set(line, i, 0.0);
        for (int i = dropFrom; i < dropTo; ++i)
            dropped += at(line, i) != 0;
    }
    return linesText(lineCount / 2, lines) + QStringLiteral(" moved by %1, %2 dropped at the edge")
                                                 .arg(QString::number(k), readingsText(dropped));
}

// --- multiply, add ------------------------------------------------------------------------

template <typename In, typename Out, typename Op> int eachReading(const In &in, Store<Out> &store, Op op)
{
    int n = 0;
    mapReadings(in, store, op, [&n](double) { ++n; });
    return n;
}

// Rows and columns at 128 lie outside the survey: copied as they are.
void copyOutside(const SurveyGrid &in, SurveyGrid &out)
{
    for (int i = 0; i < SurveyGrid::Size; ++i) {
        out.set(Side, i, in.at(Side, i));
        out.set(i, Side, in.at(i, Side));
    }
}

bool writesEveryPosition(ProcessingStep::Kind kind)
{
    using Kind = ProcessingStep::Kind;
    return kind == Kind::Clip || kind == Kind::ClipPercentile || kind == Kind::Multiply || kind == Kind::Add;
}

} // namespace

QStringList ProcessingStep::names()
{
    QStringList list;
    for (const StepDefinition &d : stepDefinitions())
        list << d.name;
    return list;
}

QList<QPair<QString, QString>> ProcessingStep::forms()
{
    QList<QPair<QString, QString>> list;
    for (const StepDefinition &d : stepDefinitions())
        list.append({d.name + QLatin1Char(' ') + d.arguments(), d.help});
    return list;
}

QString ProcessingStep::name() const
{
    return stepDefinition(m_kind).name;
}

std::optional<ProcessingStep> ProcessingStep::parse(const QString &text, QString *error)
{
    auto refuse = [error](const QString &message) -> std::optional<ProcessingStep> {
        if (error)
            *error = message;
        return std::nullopt;
    };

    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList allWords = text.split(blanks, Qt::SkipEmptyParts);
    if (allWords.isEmpty())
        return refuse(QStringLiteral("empty step: a step is one of ") + names().join(QStringLiteral(", ")));

    const StepDefinition *form = stepDefinition(allWords.first());
    if (!form)
        return refuse(QStringLiteral("unknown step %1: a step is one of %2")
                          .arg(quoted(allWords.first()), names().join(QStringLiteral(", "))));

    const QString name = form->name;
    const QString arguments = form->arguments();

    // A block at the end: "in V1-V2 H1-H2".
    std::optional<Block> block;
    QStringList words = allWords;
    if (words.size() >= 4 && words.at(words.size() - 3) == QLatin1String("in")) {
        static const QRegularExpression range(QStringLiteral("^(\\d{1,7})-(\\d{1,7})$"));
        const QRegularExpressionMatch v = range.match(words.at(words.size() - 2));
        const QRegularExpressionMatch h = range.match(words.at(words.size() - 1));
        if (!v.hasMatch() || !h.hasMatch())
            return refuse(name + QStringLiteral(": the block must be written in V1-V2 H1-H2 (whole positions "
                                                "from 0), not ") +
                          quoted(words.mid(words.size() - 2).join(QLatin1Char(' '))));
        block = Block{v.captured(1).toInt(), v.captured(2).toInt(), h.captured(1).toInt(), h.captured(2).toInt()};
        if (block->firstV > block->lastV || block->firstH > block->lastH)
            return refuse(name + QStringLiteral(": the block's first position must not be after its last, not ") +
                          quoted(words.mid(words.size() - 2).join(QLatin1Char(' '))));
        words = words.mid(0, words.size() - 3);
    }

    const QStringList parameters = arguments.split(QLatin1Char(' '));
    const int optional = int(std::count_if(parameters.begin(), parameters.end(),
                                           [](const QString &p) { return p.startsWith(QLatin1Char('[')); }));
    const int wanted = int(parameters.size()) - optional;
    const int given = int(words.size()) - 1;
    if (given < wanted || given > wanted + optional) {
        const QString values = optional ? QStringLiteral("%1 or %2 values").arg(wanted).arg(wanted + optional)
                               : wanted == 1 ? QStringLiteral("1 value")
                                             : QStringLiteral("%1 values").arg(wanted);
        return refuse(QStringLiteral("%1: expected %2 (%3 %4), got %5")
                          .arg(name, values, name, arguments, QString::number(given)));
    }
    auto what = [&](int i) {
        QString parameter = parameters.at(i);
        parameter.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        return name + QStringLiteral(": ") + parameter + QStringLiteral(" must be ");
    };
    auto number = [&](int i, double &x) {
        const std::optional<double> n = numberOf(words.at(i + 1));
        if (n)
            x = *n;
        return n.has_value();
    };
    auto notWord = [&](int i) { return QStringLiteral(", not ") + quoted(words.at(i + 1)); };
    // A number's refusal: what is wrong with it when it is a number beyond a double.
    auto notNumber = [&](int i, const QString &wanted) {
        if (const std::optional<QString> why = outOfRange(words.at(i + 1)))
            return refuse(name + QStringLiteral(": ") + parameters.at(i) + QLatin1Char(' ') +
                          quoted(words.at(i + 1)) + QLatin1Char(' ') + *why);
        return refuse(what(i) + wanted + notWord(i));
    };
    // A number within the step table's range for parameter i.
    auto decimal = [&](int i, double &x) {
        double n = 0;
        if (!number(i, n) || !form->parameters.at(i).takes.contains(n))
            return false;
        x = n;
        return true;
    };
    auto notDecimal = [&](int i) { return notNumber(i, form->parameters.at(i).takes.text()); };
    // A whole number within the step table's range for parameter i, or its refusal.
    auto whole = [&](int i, int &x) -> std::optional<QString> {
        const StepParameter &p = form->parameters.at(i);
        const int low = int(p.minimum), high = int(p.maximum);
        const std::optional<int> n = wholeNumberOf(words.at(i + 1), low, high);
        if (n) {
            x = *n;
            return std::nullopt;
        }
        return what(i) + QStringLiteral("a whole number from %1 to %2").arg(low).arg(high) + notWord(i);
    };
    // One of the step table's words for parameter i (its place in the table's list), or the
    // refusal: "destripe: the lines must be "rows" or "columns", not ...".
    auto choice = [&](int i, int &index) -> std::optional<QString> {
        const StepParameter &p = form->parameters.at(i);
        index = int(p.choices.indexOf(words.at(i + 1)));
        if (index >= 0)
            return std::nullopt;
        QStringList allowed;
        for (const QString &c : p.choices)
            allowed << quoted(c);
        return name + QStringLiteral(": the ") + p.label.toLower() + QStringLiteral(" must be ") +
               allowed.join(QStringLiteral(" or ")) + notWord(i);
    };
    // The lines, first in the table as rows then columns.
    auto linesOf = [&](int i, Lines &lines) {
        int index = 0;
        const std::optional<QString> wrong = choice(i, index);
        if (!wrong)
            lines = index == 0 ? Lines::Rows : Lines::Columns;
        return wrong;
    };

    ProcessingStep step;
    step.m_kind = form->kind;
    step.m_block = block;
    switch (form->kind) {
    case Kind::Clip:
        for (int i = 0; i < 2; ++i)
            if (!decimal(i, i == 0 ? step.m_first : step.m_second))
                return notDecimal(i);
        if (step.m_first > step.m_second)
            return refuse(QStringLiteral("%1: LOW (%2) must not be above HIGH (%3)")
                              .arg(name, numberText(step.m_first), numberText(step.m_second)));
        break;
    case Kind::ClipPercentile:
        if (!decimal(0, step.m_first))
            return notDecimal(0);
        break;
    case Kind::Despike:
        if (const std::optional<QString> wrong = whole(0, step.m_radius))
            return refuse(*wrong);
        if (!decimal(1, step.m_second))
            return notDecimal(1);
        break;
    case Kind::Destripe:
    case Kind::Zmt: {
        if (const std::optional<QString> wrong = linesOf(0, step.m_lines))
            return refuse(*wrong);
        int level = 0;
        if (const std::optional<QString> wrong = choice(1, level))
            return refuse(*wrong);
        step.m_level = level == 0 ? Level::Median : Level::Mean;
        if (given == 3 && !decimal(2, step.m_first))
            return notDecimal(2);
        step.m_first += 0.0; // "-0" reads as 0
        break;
    }
    case Kind::Deslope:
        if (const std::optional<QString> wrong = linesOf(0, step.m_lines))
            return refuse(*wrong);
        break;
    case Kind::Detrend: {
        int trend = 0;
        if (const std::optional<QString> wrong = choice(0, trend))
            return refuse(*wrong);
        break;
    }
    case Kind::Gaussian:
        if (!decimal(0, step.m_first))
            return notDecimal(0);
        break;
    case Kind::Notch: {
        if (const std::optional<QString> wrong = linesOf(0, step.m_lines))
            return refuse(*wrong);
        if (const std::optional<QString> wrong = whole(1, step.m_frequency))
            return refuse(*wrong);
        if (given == 3)
            if (const std::optional<QString> wrong = whole(2, step.m_halfWidth))
                return refuse(*wrong);
        break;
    }
    case Kind::Highpass:
    case Kind::Lowpass:
        if (const std::optional<QString> wrong = whole(0, step.m_radius))
            return refuse(*wrong);
        break;
    case Kind::Destagger: {
        if (const std::optional<QString> wrong = linesOf(0, step.m_lines))
            return refuse(*wrong);
        if (const std::optional<QString> wrong = whole(1, step.m_shift))
            return refuse(*wrong);
        break;
    }
    case Kind::Multiply:
    case Kind::Add:
        if (!decimal(0, step.m_first))
            return notDecimal(0);
        break;
    }
    return step;
}

QList<double> ProcessingStep::values() const
{
    const double lines = m_lines == Lines::Rows ? 0 : 1;
    switch (m_kind) {
    case Kind::Clip:
        return {m_first, m_second};
    case Kind::ClipPercentile:
    case Kind::Multiply:
    case Kind::Add:
    case Kind::Gaussian:
        return {m_first};
    case Kind::Despike:
        return {double(m_radius), m_second};
    case Kind::Destripe:
    case Kind::Zmt:
        return {lines, m_level == Level::Median ? 0.0 : 1.0, m_first};
    case Kind::Deslope:
        return {lines};
    case Kind::Detrend:
        return {0};
    case Kind::Notch:
        return {lines, double(m_frequency), double(m_halfWidth)};
    case Kind::Highpass:
    case Kind::Lowpass:
        return {double(m_radius)};
    case Kind::Destagger:
        return {lines, double(m_shift)};
    }
    return {};
}

QString ProcessingStep::text() const
{
    const StepDefinition &form = stepDefinition(m_kind);
    const QList<double> given = values();
    QStringList words{form.name};
    for (int i = 0; i < form.parameters.size() && i < given.size(); ++i) {
        const StepParameter &p = form.parameters[i];
        const double x = given[i];
        // An optional value at its default is left out, as it may be in the text.
        if (p.optional && x == p.initial)
            break;
        switch (p.type) {
        case StepParameter::Type::Choice:
            words << p.choices.value(int(x));
            break;
        case StepParameter::Type::Whole:
            words << QString::number(int(x));
            break;
        case StepParameter::Type::Number:
            words << numberText(x);
            break;
        }
    }
    if (m_block)
        words << QStringLiteral("in") << QStringLiteral("%1-%2").arg(m_block->firstV).arg(m_block->lastV)
              << QStringLiteral("%1-%2").arg(m_block->firstH).arg(m_block->lastH);
    return words.join(QLatin1Char(' '));
}

bool ProcessingStep::operator==(const ProcessingStep &o) const
{
    return m_kind == o.m_kind && m_radius == o.m_radius && m_first == o.m_first && m_second == o.m_second &&
           m_shift == o.m_shift && m_lines == o.m_lines && m_level == o.m_level &&
           m_frequency == o.m_frequency && m_halfWidth == o.m_halfWidth && m_block == o.m_block;
}

bool ProcessingStep::apply(const SurveyGrid &input, SurveyGrid &output, QString *report) const
{
    if (&input == &output) {
        const SurveyGrid copy = input;
        return apply(copy, output, report);
    }
    if (m_block) {
        Raster cut = Raster::fromSurvey(input), done;
        if (!applyToBlock(cut, done, Side, Side, report))
            return false;
        output = input;
        for (int v = m_block->firstV; v <= std::min(m_block->lastV, Side - 1); ++v)
            for (int h = m_block->firstH; h <= std::min(m_block->lastH, Side - 1); ++h)
                output.set(v, h, done.at(v, h));
        return true;
    }
    if (writesEveryPosition(m_kind))
        copyOutside(input, output);
    else
        output = input;
    SurveyArea<SurveyGrid> out{output};
    return run(SurveyArea<const SurveyGrid>{input}, out, report);
}

// The step on the block of input cut out as a raster of its own, put back into output (a
// copy of input); positions at height or width and beyond are outside.
bool ProcessingStep::applyToBlock(const Raster &input, Raster &output, int height, int width,
                                  QString *report) const
{
    const Block &b = *m_block;
    const int lastV = std::min(b.lastV, height - 1), lastH = std::min(b.lastH, width - 1);
    if (b.firstV > lastV || b.firstH > lastH) {
        if (report)
            *report = QStringLiteral("%1: the block lies outside the %2 by %3 positions")
                          .arg(text())
                          .arg(height)
                          .arg(width);
        return false;
    }
    Raster cut(lastH - b.firstH + 1, lastV - b.firstV + 1);
    for (int v = b.firstV; v <= lastV; ++v)
        for (int h = b.firstH; h <= lastH; ++h)
            cut.set(v - b.firstV, h - b.firstH, input.at(v, h));
    Raster done = cut;
    if (!run(cut, done, report, b.firstV, b.firstH))
        return false;
    output = input;
    for (int v = b.firstV; v <= lastV; ++v)
        for (int h = b.firstH; h <= lastH; ++h)
            output.set(v, h, done.at(v - b.firstV, h - b.firstH));
    return true;
}

bool ProcessingStep::apply(const Raster &input, Raster &output, QString *report) const
{
    if (&input == &output) {
        const Raster copy = input;
        return apply(copy, output, report);
    }
    if (m_block)
        return applyToBlock(input, output, input.height(), input.width(), report);
    output = input;
    return run(input, output, report);
}

template <typename In, typename Out>
bool ProcessingStep::run(const In &input, Out &output, QString *report, int v0, int h0) const
{
    Store<Out> store{output};
    QString what;
    switch (m_kind) {
    case Kind::Clip:
        what = clip(input, store, m_first, m_second);
        break;
    case Kind::ClipPercentile: {
        std::vector<double> &values = readingsOf(input);
        const double low = percentileOf(values, m_first);
        what = clip(input, store, low, percentileOf(values, 100 - m_first));
        break;
    }
    case Kind::Despike:
        what = despike(input, store, m_radius, m_second);
        break;
    case Kind::Destripe:
    case Kind::Zmt:
        what = destripe(input, store, m_lines, m_level, m_first, m_kind == Kind::Zmt);
        break;
    case Kind::Deslope:
        what = deslope(input, store, m_lines);
        break;
    case Kind::Detrend:
        what = detrendPlane(input, store);
        break;
    case Kind::Gaussian:
        what = gaussian(input, store, m_first);
        break;
    case Kind::Notch:
        what = notch(input, store, m_lines, m_frequency, m_halfWidth);
        break;
    case Kind::Highpass:
        what = highpass(input, store, m_radius);
        break;
    case Kind::Lowpass:
        what = lowpass(input, store, m_radius);
        break;
    case Kind::Destagger:
        what = destagger(input, output, m_lines, m_shift);
        break;
    case Kind::Multiply: {
        const double f = m_first;
        what = readingsText(eachReading(input, store, [f](double x) { return x * f; })) +
               QStringLiteral(" multiplied by ") + numberText(f);
        break;
    }
    case Kind::Add: {
        const double c = m_first;
        what = numberText(c) + QStringLiteral(" added to ") +
               readingsText(eachReading(input, store, [c](double x) { return x + c; }));
        break;
    }
    }

    // A result beyond a double would be written as text that reads back as no reading.
    if (store.firstBeyond >= 0) {
        if (report)
            *report = QStringLiteral("%1: a result is too large for a number (V %2, H %3)")
                          .arg(text())
                          .arg(v0 + store.firstBeyond / output.width())
                          .arg(h0 + store.firstBeyond % output.width());
        return false;
    }

    if (report) {
        *report = text() + QStringLiteral(": ") + what;
        if (store.zeros)
            *report += QStringLiteral("; %1 of 0 stored as 0.000001")
                           .arg(store.zeros == 1 ? QStringLiteral("1 result")
                                                 : QStringLiteral("%1 results").arg(store.zeros));
    }
    return true;
}
