#include "processingstep.h"

#include "numberconv.h"
#include "surveystatistics.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {
constexpr int Side = 128; // a survey's positions 0..127 both ways
constexpr int MaxShift = 127;
constexpr double MadScale = 1.4826;

struct StepForm
{
    ProcessingStep::Kind kind;
    const char *name;
    const char *arguments;
};

const StepForm kForms[] = {
    {ProcessingStep::Kind::Clip, "clip", "LOW HIGH"},
    {ProcessingStep::Kind::ClipPercentile, "clip-percentile", "P"},
    {ProcessingStep::Kind::Despike, "despike", "R K"},
    {ProcessingStep::Kind::Destripe, "destripe", "rows|columns median|mean"},
    {ProcessingStep::Kind::Highpass, "highpass", "R"},
    {ProcessingStep::Kind::Lowpass, "lowpass", "R"},
    {ProcessingStep::Kind::Destagger, "destagger", "rows|columns K"},
    {ProcessingStep::Kind::Multiply, "multiply", "F"},
    {ProcessingStep::Kind::Add, "add", "C"},
};

const StepForm &formOf(ProcessingStep::Kind kind)
{
    for (const StepForm &f : kForms)
        if (f.kind == kind)
            return f;
    return kForms[0];
}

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

// Stores a result, keeping a reading a reading.
struct Store
{
    Raster &out;
    int zeros = 0;

    void operator()(int v, int h, double x)
    {
        if (x == 0) {
            x = ZeroStandIn;
            ++zeros;
        }
        out.set(v, h, x);
    }
};

// --- clip ---------------------------------------------------------------------------------

QString clip(const Raster &in, Store &store, double low, double high)
{
    int raised = 0, lowered = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h) {
            const double x = in.at(v, h);
            if (x == 0)
                continue;
            if (x < low) {
                store(v, h, low);
                ++raised;
            } else if (x > high) {
                store(v, h, high);
                ++lowered;
            }
        }
    return QStringLiteral("%1 raised to %2, %3 lowered to %4")
        .arg(readingsText(raised), numberText(low), QString::number(lowered), numberText(high));
}

// --- despike ------------------------------------------------------------------------------

// The sorted window slides along a row: one column of readings leaves, one comes in, each
// already sorted, and a single merge pass keeps the window sorted. Median and median absolute
// deviation then come from the sorted window without sorting again.
int slide(const double *win, int n, const double *gone, int ng, const double *come, int nc, double *dst)
{
    int i = 0, j = 0, k = 0, t = 0;
    while (i < n) {
        const double w = win[i++];
        if (j < ng && w == gone[j]) {
            ++j;
            continue;
        }
        while (k < nc && come[k] < w)
            dst[t++] = come[k++];
        dst[t++] = w;
    }
    while (k < nc)
        dst[t++] = come[k++];
    return t;
}

double middle(const double *sorted, int n)
{
    return n % 2 ? sorted[n / 2] : 0.5 * sorted[n / 2 - 1] + 0.5 * sorted[n / 2];
}

// The deviations |a - m| of a sorted window are two sorted runs: m - a below m (walking down)
// and a - m from m up. kth() picks the k-th smallest (from 0) of both by bisection.
class Deviations
{
public:
    Deviations(const double *sorted, int n, double m)
        : m_a(sorted), m_m(m), m_split(int(std::lower_bound(sorted, sorted + n, m) - sorted)),
          m_below(m_split), m_above(n - m_split)
    {
    }

    double kth(int k) const
    {
        int lo = std::max(0, k + 1 - m_above);
        int hi = std::min(k + 1, m_below);
        while (lo < hi) {
            const int i = (lo + hi) / 2; // i from below, k + 1 - i from above
            if (below(i) < above(k - i))
                lo = i + 1;
            else
                hi = i;
        }
        const int j = k + 1 - lo;
        double x = lo > 0 ? below(lo - 1) : 0;
        if (j > 0)
            x = std::max(x, above(j - 1));
        return x;
    }

    double median() const
    {
        const int n = m_below + m_above;
        return n % 2 ? kth(n / 2) : 0.5 * kth(n / 2 - 1) + 0.5 * kth(n / 2);
    }

private:
    double below(int t) const { return m_m - m_a[m_split - 1 - t]; }
    double above(int t) const { return m_a[m_split + t] - m_m; }

    const double *m_a;
    double m_m;
    int m_split;
    int m_below;
    int m_above;
};

QString despike(const Raster &in, Store &store, int radius, double k)
{
    const int width = in.width();
    const int height = in.height();
    const int w = 2 * radius + 1;
    std::vector<double> columns(std::size_t(width) * std::size_t(w));
    std::vector<int> columnSize(static_cast<std::size_t>(width));
    std::vector<double> win(std::size_t(w * w)), spare(std::size_t(w * w));
    int replaced = 0;

    for (int v = 0; v < height; ++v) {
        bool rowHasReadings = false;
        for (int h = 0; h < width && !rowHasReadings; ++h)
            rowHasReadings = in.at(v, h) != 0;
        if (!rowHasReadings)
            continue;

        // This row's slice of every column: its readings, sorted.
        const int v0 = std::max(0, v - radius), v1 = std::min(height - 1, v + radius);
        for (int c = 0; c < width; ++c) {
            double *col = columns.data() + std::size_t(c) * std::size_t(w);
            int n = 0;
            for (int r = v0; r <= v1; ++r) {
                const double x = in.at(r, c);
                if (x == 0)
                    continue;
                int i = n++;
                while (i > 0 && col[i - 1] > x) {
                    col[i] = col[i - 1];
                    --i;
                }
                col[i] = x;
            }
            columnSize[std::size_t(c)] = n;
        }

        int n = 0;
        for (int c = 0; c <= std::min(radius, width - 1); ++c) {
            n = slide(win.data(), n, nullptr, 0, columns.data() + std::size_t(c) * std::size_t(w),
                      columnSize[std::size_t(c)], spare.data());
            win.swap(spare);
        }
        for (int h = 0; h < width; ++h) {
            if (h > 0) {
                const int gone = h - radius - 1, come = h + radius;
                const bool g = gone >= 0, c = come < width;
                if ((g && columnSize[std::size_t(gone)]) || (c && columnSize[std::size_t(come)])) {
                    n = slide(win.data(), n,
                              g ? columns.data() + std::size_t(gone) * std::size_t(w) : nullptr,
                              g ? columnSize[std::size_t(gone)] : 0,
                              c ? columns.data() + std::size_t(come) * std::size_t(w) : nullptr,
                              c ? columnSize[std::size_t(come)] : 0, spare.data());
                    win.swap(spare);
                }
            }
            const double x = in.at(v, h);
            if (x == 0)
                continue;
            const double m = middle(win.data(), n);
            const double s = MadScale * Deviations(win.data(), n, m).median();
            if (s > 0 && std::abs(x - m) > k * s) {
                store(v, h, m);
                ++replaced;
            }
        }
    }
    return readingsText(replaced) + QStringLiteral(" replaced by their window median");
}

// --- destripe -----------------------------------------------------------------------------

QString destripe(const Raster &in, Store &store, ProcessingStep::Lines lines, ProcessingStep::Level level)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    const bool median = level == ProcessingStep::Level::Median;
    auto at = [&](int line, int i) { return rows ? in.at(line, i) : in.at(i, line); };

    double overall = 0;
    if (median) {
        const std::vector<double> all = sortedReadings(in);
        if (!all.empty())
            overall = middle(all.data(), int(all.size()));
    } else {
        long double sum = 0;
        int n = 0;
        for (const double x : in.values())
            if (x != 0) {
                sum += x;
                ++n;
            }
        overall = n ? double(sum / n) : 0;
    }

    std::vector<double> buffer(static_cast<std::size_t>(length));
    int levelled = 0;
    double largest = 0;
    for (int line = 0; line < lineCount; ++line) {
        int n = 0;
        long double sum = 0;
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); x != 0) {
                buffer[std::size_t(n++)] = x;
                sum += x;
            }
        if (n == 0)
            continue;
        const double own = median ? medianOf(buffer.data(), n) : double(sum / n);
        ++levelled;
        largest = std::max(largest, std::abs(overall - own));
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); x != 0) {
                const double y = x - own + overall;
                rows ? store(line, i, y) : store(i, line, y);
            }
    }
    return linesText(levelled, lines) +
           QStringLiteral(" levelled to %1, largest shift %2").arg(numberText(overall), numberText(largest));
}

// --- highpass, lowpass --------------------------------------------------------------------

// Sums and counts of every window: each column's run of 2R + 1 rows first, then 2R + 1 of
// those side by side. Summing each window afresh (rather than by running differences) keeps
// the means as exact as the readings allow.
struct WindowSums
{
    std::vector<double> sum;
    std::vector<int> count;

    int width;

    WindowSums(const Raster &in, int radius)
        : sum(in.values().size()), count(in.values().size()), width(in.width())
    {
        const int height = in.height();
        const int pad = radius;
        std::vector<double> colSum(std::size_t(width + 2 * pad));
        std::vector<int> colCount(std::size_t(width + 2 * pad));
        for (int v = 0; v < height; ++v) {
            std::fill(colSum.begin(), colSum.end(), 0.0);
            std::fill(colCount.begin(), colCount.end(), 0);
            const int v0 = std::max(0, v - radius), v1 = std::min(height - 1, v + radius);
            for (int r = v0; r <= v1; ++r)
                for (int h = 0; h < width; ++h) {
                    const double x = in.at(r, h);
                    colSum[std::size_t(h + pad)] += x;
                    colCount[std::size_t(h + pad)] += x != 0;
                }
            double *s = sum.data() + std::size_t(v) * std::size_t(width);
            int *c = count.data() + std::size_t(v) * std::size_t(width);
            for (int d = 0; d <= 2 * radius; ++d)
                for (int h = 0; h < width; ++h) {
                    s[h] += colSum[std::size_t(h + d)];
                    c[h] += colCount[std::size_t(h + d)];
                }
        }
    }

    double mean(int v, int h) const
    {
        const std::size_t i = std::size_t(v) * std::size_t(width) + std::size_t(h);
        return sum[i] / count[i];
    }
};

double meanOfAll(const Raster &in, int *count)
{
    long double sum = 0;
    int n = 0;
    for (const double x : in.values())
        if (x != 0) {
            sum += x;
            ++n;
        }
    *count = n;
    return n ? double(sum / n) : 0;
}

QString highpass(const Raster &in, Store &store, int radius)
{
    int n = 0;
    const double overall = meanOfAll(in, &n);
    const WindowSums sums(in, radius);
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); x != 0)
                store(v, h, x - sums.mean(v, h) + overall);
    return readingsText(n) + QStringLiteral(" less their window mean, plus the mean of all readings %1")
                                 .arg(numberText(overall));
}

QString lowpass(const Raster &in, Store &store, int radius)
{
    const WindowSums sums(in, radius);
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

QString destagger(const Raster &in, Raster &out, ProcessingStep::Lines lines, int k)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    int dropped = 0, moved = 0;
    for (int line = 1; line < lineCount; line += 2) {
        ++moved;
        for (int i = 0; i < length; ++i) {
            const int from = i - k;
            const double x =
                from >= 0 && from < length ? (rows ? in.at(line, from) : in.at(from, line)) : 0.0;
            rows ? out.set(line, i, x) : out.set(i, line, x);
            const int to = i + k;
            if ((to < 0 || to >= length) && (rows ? in.at(line, i) : in.at(i, line)) != 0)
                ++dropped;
        }
    }
    return linesText(moved, lines) + QStringLiteral(" moved by %1, %2 dropped at the edge")
                                         .arg(QString::number(k), readingsText(dropped));
}

// --- multiply, add ------------------------------------------------------------------------

template <typename Op> int eachReading(const Raster &in, Store &store, Op op)
{
    int n = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); x != 0) {
                store(v, h, op(x));
                ++n;
            }
    return n;
}

} // namespace

QStringList ProcessingStep::names()
{
    QStringList list;
    for (const StepForm &f : kForms)
        list << QLatin1String(f.name);
    return list;
}

QString ProcessingStep::name() const
{
    return QLatin1String(formOf(m_kind).name);
}

std::optional<ProcessingStep> ProcessingStep::parse(const QString &text, QString *error)
{
    auto refuse = [error](const QString &message) -> std::optional<ProcessingStep> {
        if (error)
            *error = message;
        return std::nullopt;
    };

    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return refuse(QStringLiteral("empty step: a step is one of ") + names().join(QStringLiteral(", ")));

    const StepForm *form = nullptr;
    for (const StepForm &f : kForms)
        if (words.first() == QLatin1String(f.name))
            form = &f;
    if (!form)
        return refuse(QStringLiteral("unknown step %1: a step is one of %2")
                          .arg(quoted(words.first()), names().join(QStringLiteral(", "))));

    const QString name = QLatin1String(form->name);
    const QString arguments = QLatin1String(form->arguments);
    const int wanted = int(arguments.count(QLatin1Char(' '))) + 1;
    const int given = int(words.size()) - 1;
    if (given != wanted)
        return refuse(
            QStringLiteral("%1: expected %2 (%3 %4), got %5")
                .arg(name, wanted == 1 ? QStringLiteral("1 value") : QStringLiteral("%1 values").arg(wanted),
                     name, arguments, QString::number(given)));

    const QStringList parameters = arguments.split(QLatin1Char(' '));
    auto what = [&](int i) {
        return name + QStringLiteral(": ") + parameters.at(i) + QStringLiteral(" must be ");
    };
    auto number = [&](int i, double &x) {
        const std::optional<double> n = numberOf(words.at(i + 1));
        if (n)
            x = *n;
        return n.has_value();
    };
    auto notWord = [&](int i) { return QStringLiteral(", not ") + quoted(words.at(i + 1)); };
    auto radius = [&](int i, int &r) {
        const std::optional<int> n = wholeNumberOf(words.at(i + 1), MinRadius, MaxRadius);
        if (n)
            r = *n;
        return n.has_value();
    };
    auto linesOf = [&](int i, Lines &lines) {
        if (words.at(i + 1) == QLatin1String("rows"))
            lines = Lines::Rows;
        else if (words.at(i + 1) == QLatin1String("columns"))
            lines = Lines::Columns;
        else
            return false;
        return true;
    };
    const QString radiusRange = QStringLiteral("a whole number from %1 to %2").arg(MinRadius).arg(MaxRadius);
    const QString linesChoice = QStringLiteral("\"rows\" or \"columns\"");

    ProcessingStep step;
    step.m_kind = form->kind;
    switch (form->kind) {
    case Kind::Clip:
        for (int i = 0; i < 2; ++i)
            if (!number(i, i == 0 ? step.m_first : step.m_second))
                return refuse(what(i) + QStringLiteral("a number") + notWord(i));
        if (step.m_first > step.m_second)
            return refuse(QStringLiteral("%1: LOW (%2) must not be above HIGH (%3)")
                              .arg(name, numberText(step.m_first), numberText(step.m_second)));
        break;
    case Kind::ClipPercentile:
        if (!number(0, step.m_first) || !(step.m_first > 0 && step.m_first < 50))
            return refuse(what(0) + QStringLiteral("a number above 0 and below 50") + notWord(0));
        break;
    case Kind::Despike:
        if (!radius(0, step.m_radius))
            return refuse(what(0) + radiusRange + notWord(0));
        if (!number(1, step.m_second) || !(step.m_second > 0))
            return refuse(what(1) + QStringLiteral("a number above 0") + notWord(1));
        break;
    case Kind::Destripe:
        if (!linesOf(0, step.m_lines))
            return refuse(name + QStringLiteral(": the lines must be ") + linesChoice + notWord(0));
        if (words.at(2) == QLatin1String("median"))
            step.m_level = Level::Median;
        else if (words.at(2) == QLatin1String("mean"))
            step.m_level = Level::Mean;
        else
            return refuse(name + QStringLiteral(": the level must be \"median\" or \"mean\"") + notWord(1));
        break;
    case Kind::Highpass:
    case Kind::Lowpass:
        if (!radius(0, step.m_radius))
            return refuse(what(0) + radiusRange + notWord(0));
        break;
    case Kind::Destagger: {
        if (!linesOf(0, step.m_lines))
            return refuse(name + QStringLiteral(": the lines must be ") + linesChoice + notWord(0));
        const std::optional<int> k = wholeNumberOf(words.at(2), -MaxShift, MaxShift);
        if (!k)
            return refuse(what(1) +
                          QStringLiteral("a whole number from %1 to %2").arg(-MaxShift).arg(MaxShift) +
                          notWord(1));
        step.m_shift = *k;
        break;
    }
    case Kind::Multiply:
    case Kind::Add:
        if (!number(0, step.m_first))
            return refuse(what(0) + QStringLiteral("a number") + notWord(0));
        break;
    }
    return step;
}

QString ProcessingStep::text() const
{
    const QString lines = m_lines == Lines::Rows ? QStringLiteral("rows") : QStringLiteral("columns");
    QStringList words{name()};
    switch (m_kind) {
    case Kind::Clip:
        words << numberText(m_first) << numberText(m_second);
        break;
    case Kind::ClipPercentile:
    case Kind::Multiply:
    case Kind::Add:
        words << numberText(m_first);
        break;
    case Kind::Despike:
        words << QString::number(m_radius) << numberText(m_second);
        break;
    case Kind::Destripe:
        words << lines << (m_level == Level::Median ? QStringLiteral("median") : QStringLiteral("mean"));
        break;
    case Kind::Highpass:
    case Kind::Lowpass:
        words << QString::number(m_radius);
        break;
    case Kind::Destagger:
        words << lines << QString::number(m_shift);
        break;
    }
    return words.join(QLatin1Char(' '));
}

bool ProcessingStep::operator==(const ProcessingStep &o) const
{
    return m_kind == o.m_kind && m_radius == o.m_radius && m_first == o.m_first && m_second == o.m_second &&
           m_shift == o.m_shift && m_lines == o.m_lines && m_level == o.m_level;
}

bool ProcessingStep::apply(const SurveyGrid &input, SurveyGrid &output, QString *report) const
{
    const Raster in = Raster::fromSurvey(input, Side);
    Raster out;
    const bool ok = apply(in, out, report);
    if (&input != &output)
        output = input; // positions at 128 are not the survey's and stay as they were
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h)
            output.set(v, h, out.at(v, h));
    return ok;
}

bool ProcessingStep::apply(const Raster &input, Raster &output, QString *report) const
{
    if (&input == &output) {
        const Raster copy = input;
        return apply(copy, output, report);
    }
    output = input;
    Store store{output};
    QString what;
    switch (m_kind) {
    case Kind::Clip:
        what = clip(input, store, m_first, m_second);
        break;
    case Kind::ClipPercentile: {
        SurveyStatistics s;
        s.sorted = sortedReadings(input);
        what = clip(input, store, s.percentile(m_first), s.percentile(100 - m_first));
        break;
    }
    case Kind::Despike:
        what = despike(input, store, m_radius, m_second);
        break;
    case Kind::Destripe:
        what = destripe(input, store, m_lines, m_level);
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
    for (int v = 0; v < output.height(); ++v)
        for (int h = 0; h < output.width(); ++h)
            if (!std::isfinite(output.at(v, h))) {
                if (report)
                    *report = QStringLiteral("%1: a result is too large for a number (V %2, H %3)")
                                  .arg(text())
                                  .arg(v)
                                  .arg(h);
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
