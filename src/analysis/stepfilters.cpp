// Window filters: despike, highpass, lowpass, gaussian.
#include "stepfunctions.h"

#include "numberconv.h"
#include "spreadsorter.h"
#include "stepsupport.h"
#include "surveystatistics.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace {
constexpr double MadScale = 1.4826;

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
    // Over rows first..last - 1 only: a band's ranking stays in the core's own cache, where one
    // over a whole site would send nearly every look-up of a reading to memory.
    Ranking(const Raster &in, int first, int last) : m_width(in.width()), m_first(first)
    {
        thread_local std::vector<Ranked> ranked;
        thread_local SpreadSorter<Ranked, ReadingOf> sorter;
        const std::size_t size = std::size_t(in.width()) * std::size_t(last - first);
        ranked.clear();
        ranked.reserve(size);
        for (int v = first; v < last; ++v)
            for (int h = 0; h < in.width(); ++h)
                if (const double x = in.at(v, h); isReading(x))
                    ranked.push_back(
                        Ranked{x, std::size_t(v - first) * std::size_t(m_width) + std::size_t(h)});
        sorter.sort(ranked.data(), ranked.size());
        m_byRank.resize(ranked.size());
        m_keys.assign(size, 0);
        for (std::size_t r = 0; r < ranked.size(); ++r) {
            m_byRank[r] = ranked[r].reading;
            const int column = int(ranked[r].position % std::size_t(m_width));
            m_keys[ranked[r].position] = Packed(r + 1) << TagBits | tagOf(column);
        }
    }

    Packed at(int v, int h) const
    {
        return m_keys[std::size_t(v - m_first) * std::size_t(m_width) + std::size_t(h)];
    }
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
    int m_first;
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
        // The first reading not below the median: the middle one, or before it only where
        // readings equal the median, so a step or two down at most, mostly none (a bisection
        // loads readings from all over the window and mispredicts half its branches).
        int split = n / 2;
        while (split > 0 && !(at(split - 1) < m_median))
            --split;
        m_split = split;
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
int despikeRows(const Raster &in, StepOutput &store, const Ranking &ranking, int radius, double k, int first,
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
            if (!isReading(x))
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
    WindowMeans(const Raster &in, int radius) : m_width(in.width())
    {
        m_means.resize(std::size_t(in.width()) * std::size_t(in.height()));
        double smallest = std::numeric_limits<double>::infinity(), largest = 0;
        for (int v = 0; v < in.height(); ++v)
            for (int h = 0; h < in.width(); ++h)
                if (const double x = std::abs(in.at(v, h)); isReading(x)) {
                    smallest = std::min(smallest, x);
                    largest = std::max(largest, x);
                }
        // What the running sums' roundings can add up to, against the smallest reading: a
        // window of readings of one sign then keeps its mean to 1e-10 of itself.
        const long double w = 2 * radius + 1;
        const long double drift =
            std::ldexp(1.0L, -63) * (w * w + w) * largest * (long double)(in.width() + in.height());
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
    void running(const Raster &in, int radius)
    {
        const int width = in.width(), height = in.height();
        std::vector<long double> columnSum(std::size_t(width), 0.0L);
        std::vector<int> columnCount(std::size_t(width), 0);
        auto addRow = [&](int r, int sign) {
            for (int h = 0; h < width; ++h) {
                const double x = in.at(r, h);
                columnSum[std::size_t(h)] += sign * static_cast<long double>(x);
                columnCount[std::size_t(h)] += sign * int(isReading(x));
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

    void blocks(const Raster &in, int radius)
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
                lineStart[std::size_t(h)] =
                    h % w ? lineStart[std::size_t(h) - 1] + column[std::size_t(h)] : column[std::size_t(h)];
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
            count += int(isReading(x));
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

double meanOfAll(const Raster &in, int *count)
{
    long double sum = 0;
    int n = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); isReading(x)) {
                sum += x;
                ++n;
            }
    *count = n;
    return n ? double(sum / n) : 0;
}
} // namespace

QString despike(const Raster &in, StepOutput &store, int radius, double k)
{
    const int height = in.height();
    // Despike is the costliest step by far: bands of rows share the cores. Each band ranks the
    // rows its windows reach and writes only its own rows, through its own store whose counts
    // are added up afterwards. The bands do not depend on the machine's cores, and a window's
    // median and deviation do not depend on the band, so every machine gets the same results.
    constexpr int RowsPerBand = 32;
    const int bands = std::clamp(height / RowsPerBand, 1, 256);
    auto band = [&](int b, StepOutput &out) {
        const int first = int(qint64(height) * b / bands), last = int(qint64(height) * (b + 1) / bands);
        const Ranking ranking(in, std::max(0, first - radius), std::min(height, last + radius));
        return despikeRows(in, out, ranking, radius, k, first, last);
    };
    int replaced = 0;
    if (bands == 1) {
        replaced = band(0, store);
    } else {
        std::vector<StepOutput> stores(std::size_t(bands), StepOutput{store.out});
        std::vector<int> counts(std::size_t(bands), 0);
        std::vector<int> indices(static_cast<std::size_t>(bands));
        std::iota(indices.begin(), indices.end(), 0);
        QtConcurrent::blockingMap(indices,
                                  [&](int b) { counts[std::size_t(b)] = band(b, stores[std::size_t(b)]); });
        for (int b = 0; b < bands; ++b) {
            const StepOutput &s = stores[std::size_t(b)];
            replaced += counts[std::size_t(b)];
            store.zeros += s.zeros;
            if (s.firstBeyond >= 0 && (store.firstBeyond < 0 || s.firstBeyond < store.firstBeyond))
                store.firstBeyond = s.firstBeyond;
        }
    }
    return readingsText(replaced) + QStringLiteral(" replaced by their window median");
}

QString highpass(const Raster &in, StepOutput &store, int radius)
{
    int n = 0;
    const double overall = meanOfAll(in, &n);
    const WindowMeans sums(in, radius);
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); isReading(x))
                store(v, h, x - sums.mean(v, h) + overall);
    return readingsText(n) + QStringLiteral(" less their window mean, plus the mean of all readings %1")
                                 .arg(numberText(overall));
}

QString lowpass(const Raster &in, StepOutput &store, int radius)
{
    const WindowMeans sums(in, radius);
    int n = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (isReading(in.at(v, h))) {
                store(v, h, sums.mean(v, h));
                ++n;
            }
    return readingsText(n) + QStringLiteral(" replaced by their window mean");
}

// --- gaussian -----------------------------------------------------------------------------

// The weights are a product of one weight along V and one along H, so the sums go down the
// columns and then along the rows: (2 x ceil(3S) + 1) x 2 products a position, not its square.
QString gaussian(const Raster &in, StepOutput &store, double sigma)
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
                if (const double x = in.at(r, h); isReading(x)) {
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
            if (!isReading(in.at(v, h)))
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
