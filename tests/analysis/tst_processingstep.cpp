/*
 * Tests ProcessingStep, which parses one line of step text, prints it back in a fixed form and
 * applies it to a grid with a one-line report. Each test parses through step(), which stops the
 * run on bad text, and applies through apply(), which keeps the success flag, output grid and
 * report together. Results are checked against hand-worked grids, against plain per-position
 * reference computations written here (windows, medians, despike, low and high pass), and at edge
 * cases: huge and subnormal readings, results beyond a double, steps limited to a block, and
 * rasters of other sizes. A reading of 0 means no reading throughout, so the steps store a result
 * of 0 as 0.000001.
 */
#include "processingstep.h"
#include "surveystatistics.h"
#include "testenv.h"

#include <QTest>

#include <algorithm>
#include <limits>
#include <random>

namespace {
// Rows and columns of a survey; grids also hold positions at 128, which the steps copy unchanged.
constexpr int Side = 128;

ProcessingStep step(const QString &text)
{
    QString error;
    const std::optional<ProcessingStep> s = ProcessingStep::parse(text, &error);
    // The parser's message is printed before stopping, so a mistake in a test's step text shows at
    // once.
    if (!s)
        qFatal("bad step %s: %s", qPrintable(text), qPrintable(error));
    return *s;
}

// Everything one apply() call gives: whether it succeeded, the output grid and the report text.
struct Applied
{
    bool ok = false;
    SurveyGrid grid;
    QString report;
};

Applied apply(const QString &text, const SurveyGrid &in)
{
    Applied a;
    // The report is filled on refusal as well, which refusesResultsBeyondADouble and worksOnABlock
    // read when ok is false.
    a.ok = step(text).apply(in, a.grid, &a.report);
    return a;
}

// A grid from rows of text, placed with its first row at V v0 and first column at H h0;
// "." is no reading.
SurveyGrid gridOf(const QStringList &rows, int v0 = 0, int h0 = 0)
{
    SurveyGrid g;
    for (int r = 0; r < rows.size(); ++r) {
        // Cells are split on spaces with empty parts dropped, so extra blanks do not shift
        // columns: gridOf({"1 . 3"}, 0, 124) sets H 124 to 1 and H 126 to 3.
        const QStringList cells = rows[r].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int c = 0; c < cells.size(); ++c)
            g.set(v0 + r, h0 + c, cells[c] == QLatin1String(".") ? 0.0 : cells[c].toDouble());
    }
    return g;
}

// The first position where two grids differ, as text, or empty.
QString difference(const SurveyGrid &a, const SurveyGrid &b, bool fuzzy = false)
{
    for (int v = 0; v < SurveyGrid::Size; ++v)
        for (int h = 0; h < SurveyGrid::Size; ++h) {
            const double x = a.at(v, h), y = b.at(v, h);
            // Fuzzy allows 1e-9 relative to the expected value, or 1e-9 absolute when that value
            // is below 1 in size; otherwise the readings must be equal bit for bit.
            const bool same = fuzzy ? std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(y)) : x == y;
            // Seventeen significant digits show both doubles exactly, so a difference in the last
            // bit is visible in the message.
            if (!same)
                return QStringLiteral("V %1 H %2: %3, expected %4")
                    .arg(v)
                    .arg(h)
                    .arg(x, 0, 'g', 17)
                    .arg(y, 0, 'g', 17);
        }
    return QString();
}

// A full survey with gaps, repeated values, a slope and spikes.
SurveyGrid noisySurvey(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> small(0, 6);
    std::uniform_real_distribution<double> u(0, 1);
    SurveyGrid g;
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h) {
            // A base level rising with V, plus a whole number from 0 to 6, gives lines with
            // repeated values and a slope.
            double x = 100 + 0.3 * v + small(rng);
            // The spike's size is a second draw taken only when a spike happens, so the draw
            // sequence depends on earlier results; the seed still fixes it.
            if (u(rng) < 0.02)
                x += 500 * u(rng);                            // a spike
            // The block V 41 to 49, H 61 to 127 is emptied before the quarter is added.
            if (u(rng) < 0.1 || (v > 40 && v < 50 && h > 60)) // gaps and a missing block
                x = 0;
            // This comes after the gaps, so an emptied position can still take 0.25 and become a
            // small reading.
            if (u(rng) < 0.3)
                x += 0.25; // not whole
            g.set(v, h, x);
        }
    g.set(128, 3, 77); // outside the survey: copied, never used
    g.set(5, 128, 88);
    return g;
}

// Plain window readings, for reference.
std::vector<double> windowOf(const SurveyGrid &g, int v, int h, int r)
{
    // The window is cut at the survey's edges and skips positions without a reading; every caller
    // centres it on a reading, so it is never empty.
    std::vector<double> w;
    for (int y = std::max(0, v - r); y <= std::min(Side - 1, v + r); ++y)
        for (int x = std::max(0, h - r); x <= std::min(Side - 1, h + r); ++x)
            if (g.at(y, x) != 0)
                w.push_back(g.at(y, x));
    return w;
}

// Halfway between a and b, rounded once: halves are exact above twice the smallest normal
// number, and the sum of two smaller numbers is exact.
double midpoint(double a, double b)
{
    const double tiny = 2 * std::numeric_limits<double>::min();
    // Halving each first keeps huge readings from overflowing: midpoint(1.5e308, 1.5e308) gives
    // 1.5e308, where (a + b) / 2 would give infinity.
    return std::abs(a) < tiny || std::abs(b) < tiny ? (a + b) / 2 : 0.5 * a + 0.5 * b;
}

double plainMedian(std::vector<double> w)
{
    // Takes its vector by value, so sorting leaves the caller's order alone; for 1, 2, 3, 4 the
    // two middle values give midpoint(2, 3) = 2.5.
    std::sort(w.begin(), w.end());
    const std::size_t n = w.size();
    return n % 2 ? w[n / 2] : midpoint(w[n / 2 - 1], w[n / 2]);
}

SurveyGrid plainDespike(const SurveyGrid &g, int r, double k)
{
    // Every window is read from g and only out is written, so a replaced reading never changes a
    // later window's median.
    SurveyGrid out = g;
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h) {
            const double x = g.at(v, h);
            if (x == 0)
                continue;
            const std::vector<double> w = windowOf(g, v, h, r);
            const double m = plainMedian(w);
            std::vector<double> dev;
            for (double y : w)
                dev.push_back(std::abs(y - m));
            // The median absolute deviation scaled by 1.4826; when most of a window's readings are
            // equal, s is 0 and nothing in that window is replaced.
            const double s = 1.4826 * plainMedian(dev);
            if (s > 0 && std::abs(x - m) > k * s)
                out.set(v, h, m == 0 ? 0.000001 : m);
        }
    return out;
}

SurveyGrid plainFilter(const SurveyGrid &g, int r, bool high)
{
    // The mean of all readings in the survey, which the high pass adds back to keep the survey's
    // level.
    double total = 0;
    int n = 0;
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h)
            if (g.at(v, h) != 0) {
                total += g.at(v, h);
                ++n;
            }
    // Starts as a copy, so empty positions and those at 128 pass through unchanged.
    SurveyGrid out = g;
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h) {
            if (g.at(v, h) == 0)
                continue;
            const std::vector<double> w = windowOf(g, v, h, r);
            double sum = 0;
            for (double y : w)
                sum += y;
            const double mean = sum / double(w.size());
            // With readings 1, 2, 3, 9 and 4 the mean of all is 3.8; at V 0 H 0 with radius 1 the
            // window holds 1, 2 and 3, so the low pass gives 2 and the high pass 1 - 2 + 3.8 =
            // 2.8.
            out.set(v, h, high ? g.at(v, h) - mean + total / n : mean);
        }
    return out;
}
} // namespace

class tst_ProcessingStep : public QObject
{
    Q_OBJECT

private slots:
    void parsesToItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("clip") << "clip 10 20.5"
                              << "clip 10 20.5";
        // Canonical text has single spaces, no plus sign and numbers written plainly: +1 becomes 1
        // and 2e1 becomes 20.
        QTest::newRow("blanks, tabs, sign, exponent") << "  clip\t+1   2e1 "
                                                      << "clip 1 20";
        QTest::newRow("equal bounds") << "clip -3 -3"
                                      << "clip -3 -3";
        QTest::newRow("clip-percentile") << "clip-percentile 0.5"
                                         << "clip-percentile 0.5";
        QTest::newRow("despike") << "despike 1 3"
                                 << "despike 1 3";
        QTest::newRow("despike widest") << "despike 10 0.5"
                                        << "despike 10 0.5";
        QTest::newRow("destripe") << "destripe rows median"
                                  << "destripe rows median";
        QTest::newRow("destripe columns mean") << "destripe columns mean"
                                               << "destripe columns mean";
        QTest::newRow("highpass") << "highpass 3"
                                  << "highpass 3";
        QTest::newRow("lowpass") << "lowpass +2"
                                 << "lowpass 2";
        QTest::newRow("destagger") << "destagger columns -2"
                                   << "destagger columns -2";
        QTest::newRow("multiply") << "multiply .5"
                                  << "multiply 0.5";
        QTest::newRow("add") << "add -1E-3"
                             << "add -0.001";
        // A trim of 0 is the default and is left out of the canonical text; a trim of 12.50 loses
        // its trailing zero.
        QTest::newRow("destripe, no trim") << "destripe rows median 0"
                                           << "destripe rows median";
        QTest::newRow("destripe trimmed") << "destripe columns mean 12.50"
                                          << "destripe columns mean 12.5";
        QTest::newRow("zmt") << "zmt rows median 45"
                             << "zmt rows median 45";
        QTest::newRow("deslope") << "deslope columns"
                                 << "deslope columns";
        QTest::newRow("detrend") << "detrend  plane"
                                 << "detrend plane";
        QTest::newRow("gaussian") << "gaussian 0.50"
                                  << "gaussian 0.5";
        // A notch width of 0 is dropped from the canonical text, while a width of 2 is kept.
        QTest::newRow("notch") << "notch rows 8 0"
                               << "notch rows 8";
        QTest::newRow("notch with width") << "notch columns 63 +2"
                                          << "notch columns 63 2";
        QTest::newRow("one line in a block") << "add 0.5 in 17-17 0-127"
                                             << "add 0.5 in 17-17 0-127";
        // Leading zeros and extra blanks before the block are dropped.
        QTest::newRow("block, leading zeros") << "despike 1 3   in 007-20 5-5"
                                              << "despike 1 3 in 7-20 5-5";
    }

    void parsesToItsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        const ProcessingStep s = step(text);
        QCOMPARE(s.text(), canonical);
        // Parsing the canonical text must give an equal step, so text() loses nothing the step
        // needs.
        QVERIFY(step(s.text()) == s);
    }

    void refusesBadText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Every message that lists the step names repeats this list in this order.
        const QString all =
            "clip, clip-percentile, despike, destripe, highpass, lowpass, destagger, multiply, add, zmt, "
            "deslope, detrend, gaussian, notch";
        QTest::newRow("empty") << "  "
                               << "empty step: a step is one of " + all;
        QTest::newRow("unknown") << "smooth 3"
                                 << "unknown step \"smooth\": a step is one of " + all;
        // Step names are matched with case: a capital letter makes the name unknown.
        QTest::newRow("name in capitals") << "Despike 1 3"
                                          << "unknown step \"Despike\": a step is one of " + all;
        QTest::newRow("too few") << "despike 1"
                                 << "despike: expected 2 values (despike R K), got 1";
        QTest::newRow("too many") << "highpass 3 4"
                                  << "highpass: expected 1 value (highpass R), got 2";
        QTest::newRow("none") << "clip"
                              << "clip: expected 2 values (clip LOW HIGH), got 0";
        // Numbers that are finite as text but not as a double are refused with the value's letter,
        // the text as given and the limit it passed.
        QTest::newRow("underflows") << "multiply 1e-330"
                                    << "multiply: F \"1e-330\" is too small for a number: it underflows to 0 "
                                       "(below 4.94065645841247E-324)";
        QTest::newRow("overflows") << "clip 0 -1E+400"
                                   << "clip: HIGH \"-1E+400\" is too large for a number (beyond "
                                      "1.79769313486232E+308)";
        QTest::newRow("K overflows") << "despike 1 +1e999"
                                     << "despike: K \"+1e999\" is too large for a number (beyond "
                                        "1.79769313486232E+308)";
        // The trim T runs from 0 to 45, so 46 is refused.
        QTest::newRow("trim above") << "destripe rows median 46"
                                    << "destripe: T must be a number from 0 to 45, not \"46\"";
        QTest::newRow("zmt without level") << "zmt rows"
                                           << "zmt: expected 2 or 3 values (zmt rows|columns median|mean [T]), got 1";
        QTest::newRow("deslope too many") << "deslope rows 3"
                                          << "deslope: expected 1 value (deslope rows|columns), got 2";
        QTest::newRow("detrend line") << "detrend line"
                                      << "detrend: the trend must be \"plane\", not \"line\"";
        QTest::newRow("gaussian narrow") << "gaussian 0.4"
                                         << "gaussian: S must be a number from 0.5 to 5, not \"0.4\"";
        QTest::newRow("notch frequency") << "notch rows 64"
                                         << "notch: F must be a whole number from 1 to 63, not \"64\"";
        // Bin 0 is refused just as 64 is: F runs from 1 to 63.
        QTest::newRow("notch bin 0") << "notch rows 0 1"
                                     << "notch: F must be a whole number from 1 to 63, not \"0\"";
        // Block positions are checked for order once they have been read as numbers; text that is
        // not numbers gets the message about the block's form instead.
        QTest::newRow("block backwards") << "add 1 in 5-3 0-1"
                                         << "add: the block's first position must not be after its last, not "
                                            "\"5-3 0-1\"";
        QTest::newRow("block not numbers") << "add 1 in a-b 0-1"
                                           << "add: the block must be written in V1-V2 H1-H2 (whole positions "
                                              "from 0), not \"a-b 0-1\"";
        QTest::newRow("R below") << "despike 0 3"
                                 << "despike: R must be a whole number from 1 to 10, not \"0\"";
        QTest::newRow("R above") << "lowpass 11"
                                 << "lowpass: R must be a whole number from 1 to 10, not \"11\"";
        QTest::newRow("R not whole") << "highpass 1.5"
                                     << "highpass: R must be a whole number from 1 to 10, not \"1.5\"";
        QTest::newRow("R not a number") << "highpass x"
                                        << "highpass: R must be a whole number from 1 to 10, not \"x\"";
        QTest::newRow("K not above 0") << "despike 2 0"
                                       << "despike: K must be a number above 0, not \"0\"";
        QTest::newRow("K not a number") << "despike 2 3x"
                                        << "despike: K must be a number above 0, not \"3x\"";
        QTest::newRow("P at 0") << "clip-percentile 0"
                                << "clip-percentile: P must be a number above 0 and below 50, not \"0\"";
        QTest::newRow("P at 50") << "clip-percentile 50"
                                 << "clip-percentile: P must be a number above 0 and below 50, not \"50\"";
        QTest::newRow("LOW not a number") << "clip a 2"
                                          << "clip: LOW must be a number, not \"a\"";
        QTest::newRow("HIGH infinite") << "clip 1 inf"
                                       << "clip: HIGH must be a number, not \"inf\"";
        QTest::newRow("LOW above HIGH") << "clip 5 3"
                                        << "clip: LOW (5) must not be above HIGH (3)";
        QTest::newRow("lines") << "destripe row median"
                               << "destripe: the lines must be \"rows\" or \"columns\", not \"row\"";
        QTest::newRow("level") << "destripe rows average"
                               << "destripe: the level must be \"median\" or \"mean\", not \"average\"";
        QTest::newRow("shift too far") << "destagger rows 128"
                                       << "destagger: K must be a whole number from -127 to 127, not \"128\"";
        QTest::newRow("shift not whole")
            << "destagger columns 0.5"
            << "destagger: K must be a whole number from -127 to 127, not \"0.5\"";
        // A comma is not read as a decimal point.
        QTest::newRow("decimal comma") << "multiply 1,5"
                                       << "multiply: F must be a number, not \"1,5\"";
        QTest::newRow("not a number") << "add nan"
                                      << "add: C must be a number, not \"nan\"";
        QTest::newRow("two signs") << "add +-1"
                                   << "add: C must be a number, not \"+-1\"";
    }

    void refusesBadText()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QString error;
        // A failed parse gives no step, and the message is the whole error text.
        QVERIFY(!ProcessingStep::parse(text, &error));
        QCOMPARE(error, message);
    }

    // Small grids whose answers are worked out by hand; positions without a reading stay
    // without one, and only the changed readings are listed.
    void handWorked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SurveyGrid>("input");
        QTest::addColumn<SurveyGrid>("expected");
        QTest::addColumn<QString>("report");

        // A spike in the corner block: its 3 by 3 window has median 11 and MAD 1; no other
        // reading is more than 1 from its window's median.
        const QStringList block{"10 11 12 10 11", "11 12 10 11 12", "12 10 100 12 10", "10 11 12 10 11",
                                "11 12 10 11 12"};
        // Row 2 loses its spike: the window about V 2 H 2 sorts to 10, 10, 10, 11, 11, 12, 12, 12,
        // 100 with median 11, its deviations have median 1, so s is 1.4826 and 89 is above 3 times
        // that.
        QStringList mended = block;
        mended[2] = "12 10 11 12 10";
        QTest::newRow("despike a single spike") << "despike 1 3" << gridOf(block) << gridOf(mended)
                                                << "despike 1 3: 1 reading replaced by their window median";
        // The same block placed so its last row and column are V 127 and H 127 checks windows cut
        // at the far edges.
        QTest::newRow("despike at the far corner")
            << "despike 1 3" << gridOf(block, 123, 123) << gridOf(mended, 123, 123)
            << "despike 1 3: 1 reading replaced by their window median";
        // With radius 2 the 50 is alone in its window, and every window holding 7 or 90 has a
        // deviation median of 0, so s is 0 and nothing is replaced even with K 1.
        QTest::newRow("despike: alone in its window, or no spread")
            << "despike 2 1" << gridOf({"50 . . . .", ". . . . .", ". . . . 7", "5 5 5 5 5", "5 5 90 5 5"})
            << gridOf({"50 . . . .", ". . . . .", ". . . . 7", "5 5 5 5 5", "5 5 90 5 5"})
            << "despike 2 1: 0 readings replaced by their window median";
        // The window about the 40 holds -3, -2, -1, 1, 2, 40: its median is midpoint(-1, 1) = 0
        // and its deviations' median is 2, so the 40 is replaced and the 0 is stored as 0.000001.
        QTest::newRow("despike to a median of 0")
            << "despike 1 2" << gridOf({"-3 -2 .", "-1 40 1", ". 2 ."})
            << gridOf({"-3 -2 .", "-1 0.000001 1", ". 2 ."})
            << "despike 1 2: 1 reading replaced by their window median; 1 result of 0 stored as 0.000001";

        // Row medians are 100, 110 and 100; the middle row moves down by 10 and the others stay.
        QTest::newRow("destripe rows median")
            << "destripe rows median" << gridOf({"100 101 . 99", "110 111 109 .", "100 100 100 100"})
            << gridOf({"100 101 . 99", "100 101 99 .", "100 100 100 100"})
            << "destripe rows median: 3 rows levelled to 100, largest shift 10";
        // Column means are 2 and 12 about a level of 7, so column 0 rises by 5 and column 1 falls
        // by 5.
        QTest::newRow("destripe columns mean")
            << "destripe columns mean" << gridOf({"1 10", "3 14"}) << gridOf({"6 5", "8 9"})
            << "destripe columns mean: 2 columns levelled to 7, largest shift 5";
        // Row means are -1 and 5 about 2: row 0 rises by 3, turning -3 into 0, which is stored as
        // 0.000001.
        QTest::newRow("destripe to 0")
            << "destripe rows mean" << gridOf({"-3 1", "4 6"}) << gridOf({"0.000001 4", "1 3"})
            << "destripe rows mean: 2 rows levelled to 2, largest shift 3; 1 result of 0 stored as 0.000001";

        // Rows walked back and forth: the odd rows sit one position too far towards H 0.
        QTest::newRow("destagger rows")
            << "destagger rows 1" << gridOf({"1 2 3 4", "2 3 4 .", "1 2 3 4", "2 3 4 ."}, 0, 124)
            << gridOf({"1 2 3 4", ". 2 3 4", "1 2 3 4", ". 2 3 4"}, 0, 124)
            << "destagger rows 1: 64 rows moved by 1, 0 readings dropped at the edge";
        // Column 1 moves one position towards V 0: its 2 goes up to V 0, its 1 falls off the edge
        // and is counted as dropped, and V 1 is left without a reading.
        QTest::newRow("destagger columns towards V 0")
            << "destagger columns -1" << gridOf({"1 1 1", "2 2 2", "3 . 3"})
            << gridOf({"1 2 1", "2 . 2", "3 . 3"})
            << "destagger columns -1: 64 columns moved by -1, 1 reading dropped at the edge";

        // At V 0 H 1 the radius 1 window holds 1, 2, 3 and 9, so the mean is 3.75; V 1 H 1 has no
        // reading and stays without one.
        QTest::newRow("lowpass at the corner")
            << "lowpass 1" << gridOf({"1 2 .", "3 . 9", ". . 4"}) << gridOf({"2 3.75 .", "2 . 5", ". . 6.5"})
            << "lowpass 1: 5 readings replaced by their window mean";
        // The mean of all five readings, 3.8, is added back: at V 0 H 1, 2 - 3.75 + 3.8 = 2.05.
        QTest::newRow("highpass keeps the level")
            << "highpass 1" << gridOf({"1 2 .", "3 . 9", ". . 4"})
            << gridOf({"2.8 2.05 .", "4.8 . 7.8", ". . 1.3"})
            << "highpass 1: 5 readings less their window mean, plus the mean of all readings 3.8";
        // The mean of all readings is 3; at H 0 the window holds -2 and 4, so -2 - 1 + 3 = 0,
        // stored as 0.000001, while the 7 at H 5 is alone and becomes 3.
        QTest::newRow("highpass to 0")
            << "highpass 1" << gridOf({"-2 4 . . . 7"}) << gridOf({"0.000001 6 . . . 3"})
            << "highpass 1: 3 readings less their window mean, plus the mean of all "
               "readings 3; 1 result of 0 stored as 0.000001";

        // Only changed readings are counted: 1 and -7 are raised, 5 and 4.5 are lowered, and 2, 3
        // and 2 stay.
        QTest::newRow("clip") << "clip 2 4" << gridOf({"1 2 . 5", "3 4.5 -7 2"})
                              << gridOf({"2 2 . 4", "3 4 2 2"})
                              << "clip 2 4: 2 readings raised to 2, 2 lowered to 4";
        // Bounds of 0 and 0 send every reading to 0, and each such result is then stored as
        // 0.000001.
        QTest::newRow("clip to 0")
            << "clip 0 0" << gridOf({"-1 . 3"}) << gridOf({"0.000001 . 0.000001"})
            << "clip 0 0: 1 reading raised to 0, 1 lowered to 0; 2 results of 0 stored as "
               "0.000001";
        // Readings 1..5: the 25th and 75th percentiles are 2 and 4.
        QTest::newRow("clip-percentile")
            << "clip-percentile 25" << gridOf({"5 1 . 3", "2 4"}) << gridOf({"4 2 . 3", "2 4"})
            << "clip-percentile 25: 1 reading raised to 2, 1 lowered to 4";
        QTest::newRow("multiply") << "multiply -2" << gridOf({"1.5 . -3"}) << gridOf({"-3 . 6"})
                                  << "multiply -2: 2 readings multiplied by -2";
        QTest::newRow("multiply by 0")
            << "multiply 0" << gridOf({"1.5 . -3"}) << gridOf({"0.000001 . 0.000001"})
            << "multiply 0: 2 readings multiplied by 0; 2 results of 0 stored as 0.000001";
        // 5 - 5 gives 0, stored as 0.000001, and 7.5 becomes 2.5.
        QTest::newRow("add") << "add -5" << gridOf({"5 . 7.5"}) << gridOf({"0.000001 . 2.5"})
                             << "add -5: -5 added to 2 readings; 1 result of 0 stored as 0.000001";
        // Each line's slope is taken out about its middle: the line's mean stays.
        QTest::newRow("deslope rows")
            << "deslope rows" << gridOf({"1 2 3", ". 5 . 9", "7 . ."}) << gridOf({"2 2 2", ". 7 . 7", "7 . ."})
            << "deslope rows: 2 rows made level along themselves, steepest slope 2 per position";
        // Column 0 falls by 2 per position about 4; column 1 is already level and is still
        // counted.
        QTest::newRow("deslope columns")
            << "deslope columns" << gridOf({"6 1", "4 1", "2 1"}) << gridOf({"4 1", "4 1", "4 1"})
            << "deslope columns: 2 columns made level along themselves, steepest slope 2 per position";
        // A wall along the first row: trimmed at 20 %, the row's level is that of the ground
        // beside the wall, and the wall keeps its full contrast.
        QTest::newRow("destripe trimmed keeps a wall")
            << "destripe rows median 20" << gridOf({"10 10 10 10 50", "20 20 20 20 20"})
            << gridOf({"20 20 20 20 60", "20 20 20 20 20"})
            << "destripe rows median 20: 2 rows levelled to 20, largest shift 10";
        // Two readings a line: the 45th and 55th percentiles hold no reading between them, and
        // the level is the line's median.
        QTest::newRow("trimmed to nothing")
            << "zmt rows mean 45" << gridOf({"1 3", "10 . 20"}) << gridOf({"-1 1", "-5 . 5"})
            << "zmt rows mean 45: 2 rows levelled to 0, largest shift 15";
        // Row 1's mean of 20 is taken out, so its middle reading becomes 0, stored as 0.000001.
        QTest::newRow("zmt")
            << "zmt rows mean" << gridOf({"1 3", "10 20 30"}) << gridOf({"-1 1", "-10 0.000001 10"})
            << "zmt rows mean: 2 rows levelled to 0, largest shift 20; 1 result of 0 stored as 0.000001";
        // A grid with no readings is not refused: the step succeeds and reports 0 readings.
        QTest::newRow("no readings") << "lowpass 3" << SurveyGrid() << SurveyGrid()
                                     << "lowpass 3: 0 readings replaced by their window mean";
    }

    void handWorked()
    {
        QFETCH(QString, text);
        QFETCH(SurveyGrid, input);
        QFETCH(SurveyGrid, expected);
        QFETCH(QString, report);
        const Applied a = apply(text, input);
        QVERIFY(a.ok);
        // Compared fuzzily, since hand-worked values such as 3.75 or 2.05 need not come out to the
        // last bit.
        QCOMPARE(difference(a.grid, expected, true), QString());
        QCOMPARE(a.report, report);
    }

    // The sliding windows against plain per-position computations, over a full survey with
    // gaps and an empty block, at several radii: despike exactly, the means to rounding.
    void windowsMatchPlainComputation_data()
    {
        QTest::addColumn<int>("radius");
        for (int r : {1, 2, 3, 10})
            QTest::addRow("R %d", r) << r;
    }

    void windowsMatchPlainComputation()
    {
        QFETCH(int, radius);
        // The seed is the radius, so each row uses a different survey.
        const SurveyGrid in = noisySurvey(unsigned(radius));
        for (double k : {0.5, 3.0}) {
            const Applied a = apply(QStringLiteral("despike %1 %2").arg(radius).arg(k), in);
            // The report must show at least one replacement, so each radius and K runs the
            // replacing path and not only the copying one.
            QVERIFY2(!a.report.contains(QLatin1String(": 0 readings")), qPrintable(a.report));
            // Despike keeps a reading or sets it to a median, which is a reading or the midpoint
            // of two, so it must match the reference bit for bit; the means are compared fuzzily.
            QCOMPARE(difference(a.grid, plainDespike(in, radius, k)), QString());
        }
        QCOMPARE(difference(apply(QStringLiteral("lowpass %1").arg(radius), in).grid,
                            plainFilter(in, radius, false), true),
                 QString());
        QCOMPARE(difference(apply(QStringLiteral("highpass %1").arg(radius), in).grid,
                            plainFilter(in, radius, true), true),
                 QString());
    }

    // One reading far above the rest must not leave its rounding in the windows after it:
    // every window mean stays within 1e-9 of a plain sum of that window, on a survey and on
    // rasters whose edges cut the windows short.
    void hugeReadingLeavesOtherWindowsExact()
    {
        SurveyGrid in = noisySurvey(5);
        // Two readings of opposite sign, 1e20 at V 60 H 60 and -3e19 at the last column, lie many
        // orders above the readings of about 100 around them.
        in.set(60, 60, 1e20);
        in.set(3, 127, -3e19);
        for (int radius : {1, 3, 10}) {
            QCOMPARE(difference(apply(QStringLiteral("lowpass %1").arg(radius), in).grid,
                                plainFilter(in, radius, false), true),
                     QString());
            QCOMPARE(difference(apply(QStringLiteral("highpass %1").arg(radius), in).grid,
                                plainFilter(in, radius, true), true),
                     QString());
        }
        // Rasters 300 by 7, 5 by 41 and 23 by 23 (width by height) give windows that reach past
        // one or both edges at the radii tried.
        for (const QSize size : {QSize(300, 7), QSize(5, 41), QSize(23, 23)}) {
            Raster raster(size.width(), size.height());
            std::mt19937 rng(9);
            std::uniform_real_distribution<double> u(30, 50);
            for (double &x : raster.values())
                x = u(rng) < 32 ? 0 : u(rng);
            // The huge reading sits in the middle row, a third of the way along.
            raster.set(size.height() / 2, size.width() / 3, 1e20);
            for (int radius : {1, 4, 10}) {
                Raster out;
                // A raster of any width and height is accepted, and the report pointer may be
                // null.
                QVERIFY(step(QStringLiteral("lowpass %1").arg(radius)).apply(raster, out, nullptr));
                for (int v = 0; v < raster.height(); ++v)
                    for (int h = 0; h < raster.width(); ++h) {
                        if (raster.at(v, h) == 0) {
                            // A position without a reading stays 0, and the reference sum skips
                            // it.
                            QCOMPARE(out.at(v, h), 0.0);
                            continue;
                        }
                        double sum = 0;
                        int n = 0;
                        for (int y = std::max(0, v - radius); y <= std::min(raster.height() - 1, v + radius); ++y)
                            for (int x = std::max(0, h - radius); x <= std::min(raster.width() - 1, h + radius); ++x)
                                if (raster.at(y, x) != 0) {
                                    sum += raster.at(y, x);
                                    ++n;
                                }
                        // The tolerance is relative to the plain mean, which is about 40 except in
                        // windows that hold the huge reading.
                        QVERIFY2(std::abs(out.at(v, h) - sum / n) <= 1e-9 * std::abs(sum / n),
                                 qPrintable(QStringLiteral("%1x%2 R %3 at V %4 H %5: %6, plain %7")
                                                .arg(size.width()).arg(size.height()).arg(radius).arg(v).arg(h)
                                                .arg(out.at(v, h), 0, 'g', 17).arg(sum / n, 0, 'g', 17)));
                    }
            }
        }
    }

    // Readings that span less than the smallest normal number (subnormal readings, or a survey
    // after multiply 1E-320) are ranked as a plain sort ranks them.
    void subnormalReadingsRankAsAPlainSort()
    {
        SurveyGrid in;
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> steps(1, 40);
        for (int v = 0; v < Side; ++v)
            for (int h = 0; h < Side; ++h)
                if (steps(rng) > 4)
                    in.set(v, h, steps(rng) * std::numeric_limits<double>::denorm_min());
        in.set(7, 7, 4000 * std::numeric_limits<double>::denorm_min()); // a spike
        const SurveyStatistics stats = computeStatistics(in);
        std::vector<double> plain;
        for (int v = 0; v < Side; ++v)
            for (int h = 0; h < Side; ++h)
                if (in.at(v, h) != 0)
                    plain.push_back(in.at(v, h));
        std::sort(plain.begin(), plain.end());
        // The statistics' sorted readings must equal a plain sort exactly, element by element.
        QVERIFY(stats.sorted == plain);
        QCOMPARE(stats.median, plainMedian(plain));
        for (double k : {0.5, 3.0}) {
            const Applied a = apply(QStringLiteral("despike 2 %1").arg(k), in);
            QVERIFY(a.ok);
            QCOMPARE(difference(a.grid, plainDespike(in, 2, k)), QString());
        }
        // The spike at V 7 H 7 must be replaced, and by the same value the reference gives.
        QCOMPARE(apply(QStringLiteral("despike 2 3"), in).grid.at(7, 7), plainDespike(in, 2, 3).at(7, 7));
        QVERIFY(apply(QStringLiteral("despike 2 3"), in).grid.at(7, 7) != in.at(7, 7));
    }

    // Every step on a full survey: readings stay readings, no reading stays no reading (but
    // where destagger moves them), positions at 128 are copied, and the input is untouched.
    void keepsReadingsAndInput()
    {
        const SurveyGrid in = noisySurvey(42);
        const SurveyGrid before = in;
        const QStringList texts{"clip 100 120",
                                "clip-percentile 5",
                                "despike 3 2",
                                "destripe rows median",
                                "destripe columns mean",
                                "highpass 3",
                                "lowpass 3",
                                "destagger rows 0",
                                "multiply 2",
                                "add -100"};
        for (const QString &t : texts) {
            const Applied a = apply(t, in);
            QVERIFY2(a.ok, qPrintable(t));
            for (int v = 0; v < SurveyGrid::Size; ++v)
                for (int h = 0; h < SurveyGrid::Size; ++h) {
                    // Positions at 128 lie outside the survey and must come back exactly as given.
                    if (v == 128 || h == 128)
                        QCOMPARE(a.grid.at(v, h), in.at(v, h));
                    else
                        QVERIFY2((a.grid.at(v, h) != 0) == (in.at(v, h) != 0),
                                 qPrintable(QStringLiteral("%1 at V %2 H %3").arg(t).arg(v).arg(h)));
                }
        }
        // None of the calls above may change in: it must still match the copy taken before them.
        QCOMPARE(difference(in, before), QString());

        // The same grid as input and output reads the input, never its partial output.
        SurveyGrid same = in;
        QString report;
        QVERIFY(step("despike 1 2").apply(same, same, &report));
        // Aliased input and output must give what the same step gives with separate grids.
        QCOMPARE(difference(same, apply("despike 1 2", in).grid), QString());
    }

    // Lines levelled between huge readings: the largest shift is said as a number, even beyond
    // a double, while every result stays finite.
    void destripeSaysAShiftBeyondADouble()
    {
        SurveyGrid in;
        // Row 0 holds 1.5e308 and row 1 three readings of -1.5e308; the level is -1.5e308, so row
        // 0 moves by -3e308, a shift beyond the largest double that the report still writes as
        // 3E+308.
        in.set(0, 0, 1.5e308);
        for (int h = 0; h < 3; ++h)
            in.set(1, h, -1.5e308);
        const Applied a = apply(QStringLiteral("destripe rows median"), in);
        QVERIFY2(a.ok, qPrintable(a.report));
        QCOMPARE(a.report, QStringLiteral("destripe rows median: 2 rows levelled to -1.5E+308, largest shift 3E+308"));
        // The shifted reading stays finite: 1.5e308 - 3e308 is -1.5e308.
        QCOMPARE(a.grid.at(0, 0), -1.5e308);
    }

    // A plane and a ripple are removed whole and the rest is left as it was; Gaussian means
    // are the plain weighted sums, cut and renormalised at the edges and gaps.
    void removesTrendsAndFrequencies()
    {
        SurveyGrid plane;
        for (int v = 0; v < Side; ++v)
            for (int h = 0; h < Side; ++h)
                if ((v * 7 + h * 3) % 11 != 0)
                    plane.set(v, h, 10 + 2 * h - 0.5 * v);
        double mean = 0;
        int n = 0;
        for (int v = 0; v < Side; ++v)
            for (int h = 0; h < Side; ++h)
                if (plane.at(v, h) != 0) {
                    mean += plane.at(v, h);
                    ++n;
                }
        // The mean of the plane's readings, which detrend keeps as the level of the flat result.
        mean /= n;
        const Applied flat = apply(QStringLiteral("detrend plane"), plane);
        QVERIFY(flat.ok);
        for (int v = 0; v < Side; ++v)
            for (int h = 0; h < Side; ++h)
                if (plane.at(v, h) != 0)
                    QVERIFY(std::abs(flat.grid.at(v, h) - mean) < 1e-9 * mean);
                else
                    QCOMPARE(flat.grid.at(v, h), 0.0);
        // The report begins with the fitted slopes, 2 per position along H and -0.5 along V, as
        // the plane was built.
        QVERIFY2(flat.report.startsWith(QLatin1String("detrend plane: plane removed (2 per position along H, "
                                                        "-0.5 along V)")),
                 qPrintable(flat.report));

        SurveyGrid ripple, rest;
        const double pi = std::acos(-1.0);
        for (int v = 0; v < Side; ++v)
            for (int h = 0; h < Side; ++h) {
                // The kept part has 3 and 20 cycles per 128 positions along H, neither of them in
                // bin 8.
                const double keep = 100 + 3 * std::cos(2 * pi * 3 * h / Side + v) + 2 * std::sin(2 * pi * 20 * h / Side);
                rest.set(v, h, keep);
                // The added ripple has exactly 8 cycles along each row, with a phase that changes
                // by row, so notch rows 8 removes it whole.
                ripple.set(v, h, keep + 5 * std::sin(2 * pi * 8 * h / Side + 0.3 * v));
            }
        const Applied notched = apply(QStringLiteral("notch rows 8"), ripple);
        QVERIFY(notched.ok);
        QCOMPARE(difference(notched.grid, rest, true), QString());
        QCOMPARE(notched.report, QStringLiteral("notch rows 8: 128 rows with frequency bins 8 to 8 removed"));
        // Along columns the ripple is no single bin: the bins about 8 leave it, but no reading
        // turns into none and no position without a reading gets one.
        SurveyGrid gappy = ripple;
        // One reading is removed so that the column notch meets a gap.
        gappy.set(5, 5, 0);
        const Applied columns = apply(QStringLiteral("notch columns 8 2"), gappy);
        QCOMPARE(columns.grid.at(5, 5), 0.0);
        // The neighbour below the gap is still a reading.
        QVERIFY(columns.grid.at(6, 5) != 0);

        const SurveyGrid in = noisySurvey(8);
        for (double sigma : {0.5, 1.3, 2.0}) {
            const Applied g = apply(QStringLiteral("gaussian %1").arg(sigma), in);
            // The reference window reaches ceil(3S): 2 for S 0.5, 4 for S 1.3 and 6 for S 2.
            const int reach = int(std::ceil(3 * sigma));
            for (int v = 0; v < Side; ++v)
                for (int h = 0; h < Side; ++h) {
                    if (in.at(v, h) == 0) {
                        QCOMPARE(g.grid.at(v, h), 0.0);
                        continue;
                    }
                    double sum = 0, mass = 0;
                    for (int y = std::max(0, v - reach); y <= std::min(Side - 1, v + reach); ++y)
                        for (int x = std::max(0, h - reach); x <= std::min(Side - 1, h + reach); ++x)
                            if (in.at(y, x) != 0) {
                                // Weights are summed over readings only and the sum is divided by
                                // their total, so edges and gaps renormalise the mean.
                                const double w =
                                    std::exp(-double((y - v) * (y - v) + (x - h) * (x - h)) / (2 * sigma * sigma));
                                sum += w * in.at(y, x);
                                mass += w;
                            }
                    QVERIFY2(std::abs(g.grid.at(v, h) - sum / mass) <= 1e-12 * std::abs(sum / mass),
                             qPrintable(QStringLiteral("S %1 at V %2 H %3").arg(sigma).arg(v).arg(h)));
                }
        }
        // At a corner with one neighbour: the two readings weighted 1 and exp(-1/2).
        const Applied corner = apply(QStringLiteral("gaussian 1"), gridOf({"1 3"}));
        // At H 0 the reading 1 weighs 1 and its neighbour 3 weighs exp(-1/2); at H 1 the weights
        // swap.
        const double w = std::exp(-0.5);
        QVERIFY(std::abs(corner.grid.at(0, 0) - (1 + 3 * w) / (1 + w)) < 1e-15);
        QVERIFY(std::abs(corner.grid.at(0, 1) - (w + 3) / (1 + w)) < 1e-15);
    }

    // A step in a block works on the block as if it were the whole survey and leaves every
    // other position as it was.
    void worksOnABlock()
    {
        const SurveyGrid in = noisySurvey(4);
        // Row 17 across every H: only that row's readings move, and the report counts the 115
        // readings that seed 4 leaves in it.
        const Applied line = apply(QStringLiteral("add 0.5 in 17-17 0-127"), in);
        QVERIFY(line.ok);
        for (int v = 0; v < SurveyGrid::Size; ++v)
            for (int h = 0; h < SurveyGrid::Size; ++h)
                QCOMPARE(line.grid.at(v, h), v == 17 && h < Side && in.at(v, h) != 0 ? in.at(v, h) + 0.5 : in.at(v, h));
        QCOMPARE(line.report, QStringLiteral("add 0.5 in 17-17 0-127: 0.5 added to 115 readings"));

        const int v1 = 10, v2 = 40, h1 = 20, h2 = 90;
        // The block V 10 to 40, H 20 to 90 is copied into its own raster, 71 wide and 31 high; a
        // step applied there must give exactly what its block form gives inside the survey.
        Raster cut(h2 - h1 + 1, v2 - v1 + 1);
        for (int v = v1; v <= v2; ++v)
            for (int h = h1; h <= h2; ++h)
                cut.set(v - v1, h - h1, in.at(v, h));
        for (const QString &text : {"despike 2 1", "destripe rows median 10", "lowpass 3", "destagger rows 2",
                                    "deslope columns", "detrend plane", "gaussian 2", "notch rows 5 1",
                                    "clip-percentile 5"}) {
            const QString blockText = text + QStringLiteral(" in %1-%2 %3-%4").arg(v1).arg(v2).arg(h1).arg(h2);
            const Applied a = apply(blockText, in);
            QVERIFY2(a.ok, qPrintable(a.report));
            // The report of a block step starts with the full step text, block included.
            QVERIFY2(a.report.startsWith(blockText + QLatin1Char(':')), qPrintable(a.report));
            Raster expected;
            QVERIFY(step(text).apply(cut, expected, nullptr));
            for (int v = 0; v < SurveyGrid::Size; ++v)
                for (int h = 0; h < SurveyGrid::Size; ++h) {
                    const bool inside = v >= v1 && v <= v2 && h >= h1 && h <= h2;
                    // Inside the block the result must equal the cut raster's bit for bit; outside
                    // it the input is kept exactly.
                    QVERIFY2(a.grid.at(v, h) == (inside ? expected.at(v - v1, h - h1) : in.at(v, h)),
                             qPrintable(QStringLiteral("%1 at V %2 H %3").arg(blockText).arg(v).arg(h)));
                }
        }

        // A block beyond the survey's edge is cut there; one wholly beyond is refused.
        QVERIFY(apply(QStringLiteral("add 1 in 120-500 0-0"), in).ok);
        // V 128 is already outside the 128 positions, so the block holds no survey position and is
        // refused with a report.
        const Applied outside = apply(QStringLiteral("add 1 in 128-130 0-5"), in);
        QVERIFY(!outside.ok);
        QCOMPARE(outside.report, QStringLiteral("add 1 in 128-130 0-5: the block lies outside the 128 by 128 positions"));
        // With the block V 2 to 5, H 3 to 9 on a three-row grid, only V 2 H 3 holds a reading
        // inside it; 1e300 times 1e300 overflows there, and the report names it in survey
        // positions with the factor in canonical form.
        const Applied beyond = apply(QStringLiteral("multiply 1e300 in 2-5 3-9"), gridOf({"1 1 1 1", "1 1 1 1", "1 1 1 1e300"}));
        QCOMPARE(beyond.report, QStringLiteral("multiply 1E+300 in 2-5 3-9: a result is too large for a number (V 2, H 3)"));
    }

    void refusesResultsBeyondADouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("report");
        // 1e308 times 1e300 and 1e308 plus 1.7e308 both pass the largest double at V 2 H 3, while
        // the 5 at V 1 H 1 stays in range; the step fails and the report names the position.
        QTest::newRow("multiply") << "multiply 1e300"
                                  << "multiply 1E+300: a result is too large for a number (V 2, H 3)";
        QTest::newRow("add") << "add 1.7e308"
                             << "add 1.7E+308: a result is too large for a number (V 2, H 3)";
    }

    void refusesResultsBeyondADouble()
    {
        QFETCH(QString, text);
        QFETCH(QString, report);
        SurveyGrid in;
        in.set(1, 1, 5);
        in.set(2, 3, 1e308);
        const Applied a = apply(text, in);
        QVERIFY(!a.ok);
        QCOMPARE(a.report, report);
    }
};

QUORVANE_TEST_MAIN_CORE(tst_ProcessingStep)
#include "tst_processingstep.moc"
