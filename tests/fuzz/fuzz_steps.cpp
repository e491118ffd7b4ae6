// Every processing step, with and without a block, on small rasters of any shape whose
// readings run from subnormal numbers to 1E+300.
//
// Checks what always holds (a position without a reading stays without one, a reading stays a
// reading, nothing finite turns into NaN or infinity; destagger alone moves readings) and,
// for the steps that have one, that each result equals a plain slow computation.
#include "processingstep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

struct Bytes
{
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    std::uint64_t next64()
    {
        std::uint64_t x = 0;
        for (int i = 0; i < 8; ++i)
            x = x << 8 | next();
        return x;
    }
};

void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "fuzz_steps: %s: %s\n", what, qPrintable(text));
    std::abort();
}

// A reading of any size from 4.9E-324 to about 1E+300, either sign; 0 (no reading) often.
double readingOf(Bytes &b)
{
    const std::uint8_t kind = b.next();
    if (kind < 40)
        return 0;
    const std::uint64_t bits = b.next64();
    const std::uint64_t exponent = (bits >> 52 & 0x7ff) % (1023 + 997); // up to 2^997, about 1E+300
    const double x =
        std::ldexp(double((bits & ((std::uint64_t(1) << 52) - 1)) | (exponent ? std::uint64_t(1) << 52 : 0)),
                   int(exponent ? exponent : 1) - 1075);
    if (kind < 200) // readings of one size, as a survey's
        return (kind & 1 ? -1 : 1) * (30 + double(bits % 4000) / 100);
    return kind & 1 ? -x : x;
}

QString stepTextOf(Bytes &b, int width, int height)
{
    const QStringList names = ProcessingStep::names();
    const QString name = names.at(b.next() % names.size());
    const QString lines = b.next() & 1 ? QStringLiteral("rows") : QStringLiteral("columns");
    const QString level = b.next() & 1 ? QStringLiteral("median") : QStringLiteral("mean");
    const int r = 1 + b.next() % 10;
    auto number = [&] { return QString::number(double(std::int8_t(b.next())) / 4); };
    QString text = name;
    if (name == QLatin1String("clip"))
        text += QStringLiteral(" -10 %1").arg(std::abs(double(std::int8_t(b.next()))));
    else if (name == QLatin1String("clip-percentile"))
        text += QStringLiteral(" %1").arg(0.5 + b.next() % 49);
    else if (name == QLatin1String("despike"))
        text += QStringLiteral(" %1 %2").arg(r).arg(0.25 + b.next() % 16 / 4.0);
    else if (name == QLatin1String("destripe") || name == QLatin1String("zmt"))
        text += QStringLiteral(" %1 %2 %3").arg(lines, level).arg(b.next() % 46);
    else if (name == QLatin1String("highpass") || name == QLatin1String("lowpass"))
        text += QStringLiteral(" %1").arg(r);
    else if (name == QLatin1String("destagger"))
        text += QStringLiteral(" %1 %2").arg(lines).arg(int(std::int8_t(b.next())) % 40);
    else if (name == QLatin1String("multiply") || name == QLatin1String("add"))
        text += QLatin1Char(' ') + number();
    else if (name == QLatin1String("deslope"))
        text += QLatin1Char(' ') + lines;
    else if (name == QLatin1String("detrend"))
        text += QStringLiteral(" plane");
    else if (name == QLatin1String("gaussian"))
        text += QStringLiteral(" %1").arg(0.5 + b.next() % 10 / 2.0);
    else if (name == QLatin1String("notch"))
        text += QStringLiteral(" %1 %2 %3").arg(lines).arg(1 + b.next() % 63).arg(b.next() % 4);
    if (b.next() & 1) {
        const int v1 = b.next() % height, h1 = b.next() % width;
        text += QStringLiteral(" in %1-%2 %3-%4")
                    .arg(v1)
                    .arg(v1 + b.next() % (height + 2))
                    .arg(h1)
                    .arg(h1 + b.next() % (width + 2));
    }
    return text;
}

// The plain window of a position, cut at the raster's edges.
template <typename Each> void eachInWindow(const Raster &in, int v, int h, int r, Each each)
{
    for (int y = std::max(0, v - r); y <= std::min(in.height() - 1, v + r); ++y)
        for (int x = std::max(0, h - r); x <= std::min(in.width() - 1, h + r); ++x)
            if (in.at(y, x) != 0)
                each(y, x, in.at(y, x));
}

// Halfway between a and b, rounded once: halves are exact above twice the smallest normal
// number, and the sum of two smaller numbers is exact.
double midpoint(double a, double b)
{
    const double tiny = 2 * std::numeric_limits<double>::min();
    return std::abs(a) < tiny || std::abs(b) < tiny ? (a + b) / 2 : 0.5 * a + 0.5 * b;
}

double plainMedian(std::vector<double> w)
{
    std::sort(w.begin(), w.end());
    const std::size_t n = w.size();
    return n % 2 ? w[n / 2] : midpoint(w[n / 2 - 1], w[n / 2]);
}

// What the step should give at (v, h) of in, by plain computation, when the step has such an
// oracle here; *slack is the room rounding may take.
bool oracle(const ProcessingStep &step, const Raster &in, int v, int h, double *expected, double *slack)
{
    const double x = in.at(v, h);
    *slack = 0;
    switch (step.kind()) {
    case ProcessingStep::Kind::Multiply:
        *expected = x * step.value(0);
        break;
    case ProcessingStep::Kind::Add:
        *expected = x + step.value(0);
        break;
    case ProcessingStep::Kind::Clip:
        *expected = std::clamp(x, step.value(0), step.value(1));
        break;
    case ProcessingStep::Kind::Lowpass:
    case ProcessingStep::Kind::Highpass: {
        if (step.kind() == ProcessingStep::Kind::Highpass)
            return false; // its overall mean is a sum of every reading: no tighter than the step
        long double sum = 0, magnitude = 0;
        int n = 0;
        eachInWindow(in, v, h, int(step.value(0)), [&](int, int, double y) {
            sum += y;
            magnitude += std::abs(y);
            ++n;
        });
        *expected = double(sum / n);
        *slack = double(1e-9L * magnitude / n);
        break;
    }
    case ProcessingStep::Kind::Gaussian: {
        const double s = step.value(0);
        const int reach = int(std::ceil(3 * s));
        long double sum = 0, mass = 0, magnitude = 0;
        int n = 0;
        eachInWindow(in, v, h, reach, [&](int y, int x2, double z) {
            const double w = std::exp(-double((y - v) * (y - v) + (x2 - h) * (x2 - h)) / (2 * s * s));
            sum += w * (long double)z;
            mass += w;
            magnitude += w * std::abs((long double)z);
            ++n;
        });
        *expected = double(sum / mass);
        // Below the smallest normal number a weighted reading keeps only whole steps of the
        // smallest subnormal: each of the n products may be off by one, whatever their order.
        *slack = std::max(double(1e-9L * magnitude / mass), n * std::numeric_limits<double>::denorm_min());
        break;
    }
    case ProcessingStep::Kind::Despike: {
        std::vector<double> w;
        eachInWindow(in, v, h, int(step.value(0)), [&](int, int, double y) { w.push_back(y); });
        const double m = plainMedian(w);
        std::vector<double> dev;
        for (double y : w)
            dev.push_back(std::abs(y - m));
        const double spread = 1.4826 * plainMedian(dev);
        *expected = spread > 0 && std::abs(x - m) > step.value(1) * spread ? m : x;
        break;
    }
    default:
        return false;
    }
    // An exact result of 0 is stored as the stand-in; a mean within rounding of 0 may be
    // either (see the check).
    if (*expected == 0 && *slack == 0)
        *expected = ZeroStandIn;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Bytes b{data, size};
    const int width = 1 + b.next() % 24, height = 1 + b.next() % 24;
    const QString text = stepTextOf(b, width, height);
    Raster in(width, height);
    for (double &x : in.values())
        x = readingOf(b);

    QString error;
    const std::optional<ProcessingStep> parsed = ProcessingStep::parse(text, &error);
    if (!parsed)
        fail("a step made from the forms is refused", text + QStringLiteral(": ") + error);
    const std::optional<ProcessingStep> again = ProcessingStep::parse(parsed->text());
    if (!again || !(*again == *parsed))
        fail("a step's own text reads back as another step", text);

    Raster out;
    QString report;
    if (!parsed->apply(in, out, &report)) {
        if (report.isEmpty())
            fail("a refused step says nothing", text);
        return 0;
    }
    if (out.width() != width || out.height() != height)
        fail("the raster changed its shape", text);

    const ProcessingStep::Block whole{0, height - 1, 0, width - 1};
    const ProcessingStep::Block block = parsed->block().value_or(whole);
    Raster cut(std::min(block.lastH, width - 1) - block.firstH + 1,
               std::min(block.lastV, height - 1) - block.firstV + 1);
    for (int v = 0; v < cut.height(); ++v)
        for (int h = 0; h < cut.width(); ++h)
            cut.set(v, h, in.at(v + block.firstV, h + block.firstH));
    const bool moves = parsed->kind() == ProcessingStep::Kind::Destagger;
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h) {
            const double x = in.at(v, h), y = out.at(v, h);
            const bool inside =
                v >= block.firstV && v <= block.lastV && h >= block.firstH && h <= block.lastH;
            if (!inside) {
                if (!(x == y || (std::isnan(x) && std::isnan(y))))
                    fail("a position outside the block changed", text);
                continue;
            }
            if (!std::isfinite(y))
                fail("a finite reading turned into NaN or infinity", text);
            if (!moves && (x == 0) != (y == 0))
                fail("a reading turned into none, or none into a reading", text);
            double expected = 0, slack = 0;
            // A mean that rounding may put at exactly 0 is stored as the stand-in for 0.
            if (x != 0 && oracle(*parsed, cut, v - block.firstV, h - block.firstH, &expected, &slack) &&
                std::isfinite(expected) && !(std::abs(y - expected) <= slack) &&
                !(y == ZeroStandIn && std::abs(expected) <= slack))
                fail("a result differs from the plain computation",
                     text + QStringLiteral(" at V %1 H %2: %3, plain %4")
                                .arg(v)
                                .arg(h)
                                .arg(y, 0, 'g', 17)
                                .arg(expected, 0, 'g', 17));
        }
    return 0;
}
