// The leading-number conversion on any text.
//
// Besides crashes it checks that a decimal number's value is the correctly rounded value of
// the number text it took (the quick paths must agree with a full conversion), that the
// Latin-1 text gives the same as the bytes, and that the number's text reads back as itself.
#include "fuzzsupport.h"
#include "numberconv.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool same(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

// The value of a decimal number's literal by the C library, for comparison.
void checkDecimal(const QString &literal, const LeadingNumber &n)
{
    std::string text;
    for (const QChar ch : literal) {
        const char c = char(ch.unicode());
        if (c == '+')
            continue;
        text.push_back(c == 'D' || c == 'd' ? 'e' : c);
    }
    errno = 0;
    char *end = nullptr;
    const double reference = std::strtod(text.c_str(), &end);
    Fuzz::check(end == text.c_str() + text.size(), "the number's literal is not all number");
    const bool tooLarge = errno == ERANGE && std::isinf(reference);
    Fuzz::check(n.overflow == tooLarge, "overflow differs from the C library's");
    if (tooLarge)
        return;
    // Below the smallest normal double the value may be flushed to zero.
    if (std::fabs(reference) < DBL_MIN && n.value == 0)
        return;
    Fuzz::check(same(n.value, reference) || (n.value == 0 && reference == 0),
                "the value is not the correctly rounded value of its literal");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *begin = reinterpret_cast<const char *>(data);
    const char *end = begin + size;
    const LeadingNumber n = leadingNumber(begin, end);
    Fuzz::check(n.length >= 0 && std::size_t(n.length) <= size, "the number's length is outside the text");
    Fuzz::check(!std::isnan(n.value), "a number worth NaN");
    Fuzz::check(n.overflow || std::isfinite(n.value), "an infinite value without overflow");

    const QString literal = numberLiteral(begin, end);
    if (n.length == 0) {
        Fuzz::check(literal.isEmpty() && same(n.value, 0.0) && !n.overflow, "no number, yet a value");
    } else if (literal.startsWith(QLatin1Char('&'))) {
        Fuzz::check(n.overflow ||
                        (n.value == std::trunc(n.value) && n.value >= INT32_MIN && n.value <= INT32_MAX),
                    "an &H/&O number that is no 32-bit whole number");
    } else {
        checkDecimal(literal, n);
    }

    const LeadingNumber latin1 = leadingNumber(QString::fromLatin1(begin, qsizetype(size)));
    Fuzz::check(same(latin1.value, n.value) && latin1.overflow == n.overflow && latin1.length == n.length,
                "the Latin-1 text reads differently from its bytes");

    if (!n.overflow) {
        const QString text = numberText(n.value);
        Fuzz::check(text != QLatin1String("-0"), "a number written as -0");
        const LeadingNumber back = leadingNumber(text);
        Fuzz::check(back.length == text.size(), "a number's text does not read back whole");
        // Rounding to 15 digits can carry the very largest doubles past the top of the range.
        if (back.overflow)
            Fuzz::check(std::fabs(n.value) > 1.79769313486231e308,
                        "a number's text reads back as an overflow");
        else
            Fuzz::check(numberText(back.value) == text, "a number's text reads back as another number");
    }
    return 0;
}
