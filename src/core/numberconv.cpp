#include "numberconv.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

int digitValue(char c, int base)
{
    int d;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    else
        return -1;
    return d < base ? d : -1;
}

// Walks a text while skipping blanks, remembering where the number read so far ends.
struct Cursor
{
    const char *p;
    const char *end;

    void skipBlanks()
    {
        while (p < end && isBlank(*p))
            ++p;
    }
    // The next non-blank character, or 0 at the end.
    char peek()
    {
        skipBlanks();
        return p < end ? *p : '\0';
    }
};

LeadingNumber basedNumber(const char *begin, Cursor c)
{
    // c.p is on the '&'.
    ++c.p;
    const char kind = c.peek();
    int base;
    int shortDigits;
    if (kind == 'H' || kind == 'h') {
        base = 16;
        shortDigits = 4;
    } else if (kind == 'O' || kind == 'o') {
        base = 8;
        shortDigits = 6;
    } else {
        return {};
    }
    ++c.p;
    std::uint64_t value = 0;
    int digits = 0;
    const char *stop = c.p;
    for (;;) {
        const int d = digitValue(c.peek(), base);
        if (d < 0)
            break;
        if (value <= 0xFFFFFFFFull)
            value = value * std::uint64_t(base) + std::uint64_t(d);
        ++digits;
        stop = ++c.p;
    }
    if (digits == 0)
        return {};
    const int length = int(stop - begin);
    if (value > 0xFFFFFFFFull)
        return {double(value), true, length};
    // Six octal digits can exceed 16 bits; such a number is taken as a 32-bit one.
    if (digits <= shortDigits && value <= 0xFFFF)
        return {double(std::int16_t(std::uint16_t(value))), false, length};
    return {double(std::int32_t(std::uint32_t(value))), false, length};
}

constexpr double kPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Exact conversion of the cleaned number text, for what the quick path cannot do exactly.
// Returns false when the value is too large for a double.
bool convertText(const char *begin, const char *end, bool negative, int magnitudeExponent, double &out)
{
    std::string text;
    text.reserve(std::size_t(end - begin));
    for (const char *p = begin; p < end; ++p) {
        const char ch = *p;
        if (isBlank(ch) || ch == '+')
            continue;
        if (ch == '-' && text.empty())
            continue; // the sign is applied below
        text.push_back(ch == 'D' || ch == 'd' ? 'e' : ch);
    }
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Either far too large or far too small; only the first is a failure.
        if (magnitudeExponent > 0)
            return false;
        v = 0.0;
    } else if (ec != std::errc()) {
        v = 0.0;
    }
    out = negative ? -v : v;
    return true;
}

} // namespace

LeadingNumber leadingNumber(const char *begin, const char *end)
{
    // Quick path for the usual field: nothing but up to 15 digits.
    if (end > begin && end - begin <= 15) {
        std::uint64_t whole = 0;
        const char *q = begin;
        while (q < end && unsigned(*q - '0') < 10u)
            whole = whole * 10 + unsigned(*q++ - '0');
        if (q == end)
            return {double(whole), false, int(end - begin)};
    }

    Cursor c{begin, end};
    const char first = c.peek();
    if (first == '&')
        return basedNumber(begin, c);

    const char *numberStart = c.p;
    bool negative = false;
    if (first == '+' || first == '-') {
        negative = first == '-';
        ++c.p;
    }

    // Up to 19 significant digits are gathered for the quick path; later ones only move
    // the decimal exponent and make the quick path inexact.
    std::uint64_t mantissa = 0;
    int significant = 0;
    int exponent10 = 0;
    bool exact = true;
    bool anyDigit = false;
    const char *stop = begin;
    auto takeDigit = [&](int d, bool fraction) {
        anyDigit = true;
        if (mantissa == 0 && d == 0) {
            if (fraction)
                --exponent10;
        } else if (significant < 19) {
            mantissa = mantissa * 10 + std::uint64_t(d);
            ++significant;
            if (fraction)
                --exponent10;
        } else {
            if (d != 0)
                exact = false;
            if (!fraction)
                ++exponent10;
        }
        stop = ++c.p;
    };

    for (char ch = c.peek(); ch >= '0' && ch <= '9'; ch = c.peek())
        takeDigit(ch - '0', false);
    if (c.peek() == '.') {
        ++c.p;
        if (anyDigit)
            stop = c.p;
        for (char ch = c.peek(); ch >= '0' && ch <= '9'; ch = c.peek())
            takeDigit(ch - '0', true);
    }
    if (!anyDigit)
        return {};

    // The exponent belongs to the number only when at least one digit follows its letter.
    int exponentValue = 0;
    const char letter = c.peek();
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        Cursor e = c;
        ++e.p;
        bool negativeExponent = false;
        const char sign = e.peek();
        if (sign == '+' || sign == '-') {
            negativeExponent = sign == '-';
            ++e.p;
        }
        bool any = false;
        for (char ch = e.peek(); ch >= '0' && ch <= '9'; ch = e.peek()) {
            any = true;
            if (exponentValue < 100000000)
                exponentValue = exponentValue * 10 + (ch - '0');
            stop = ++e.p;
        }
        if (any && negativeExponent)
            exponentValue = -exponentValue;
        if (!any)
            exponentValue = 0;
    }

    const int length = int(stop - begin);
    if (mantissa == 0)
        return {0.0, false, length};

    const int total = exponent10 + exponentValue;
    if (exact && significant <= 15 && total >= -22 && total <= 22) {
        // Both operands are exact, so one multiplication or division rounds correctly.
        double v = double(mantissa);
        v = total >= 0 ? v * kPowersOf10[total] : v / kPowersOf10[-total];
        return {negative ? -v : v, false, length};
    }

    double v = 0.0;
    if (!convertText(numberStart, stop, negative, total + significant, v))
        return {negative ? -HUGE_VAL : HUGE_VAL, true, length};
    return {v, false, length};
}

LeadingNumber leadingNumber(const QByteArray &text)
{
    return leadingNumber(text.constData(), text.constData() + text.size());
}

LeadingNumber leadingNumber(const QString &text)
{
    return leadingNumber(text.toLatin1());
}

QString numberLiteral(const char *begin, const char *end)
{
    const LeadingNumber n = leadingNumber(begin, end);
    QString text;
    for (const char *p = begin; p < begin + n.length; ++p)
        if (!isBlank(*p))
            text.append(QLatin1Char(*p));
    return text;
}

double leadingNumberValue(const QString &text)
{
    const LeadingNumber n = leadingNumber(text);
    return n.overflow ? 0.0 : n.value;
}

QString numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // 'g' keeps at most 15 significant digits and drops trailing zeros; exponents are
    // written the way the program always showed them ("1E+20", "1E-05").
    return QString::number(value, 'g', 15).toUpper();
}

void appendNumberText(QByteArray &out, double value)
{
    // A double that is the nearest one to n / 10^d, with n of at most 15 digits, prints with 15
    // significant digits as exactly that decimal; below 1E+11 n has at most 15 digits, and with
    // four decimals or fewer no exponent form is used.
    static constexpr double Scale[] = {1, 10, 100, 1000, 10000};
    if (value != 0 && std::abs(value) < 1e11) {
        for (int decimals = 0; decimals < 5; ++decimals) {
            const double n = std::nearbyint(value * Scale[decimals]);
            if (n / Scale[decimals] != value)
                continue;
            char digits[24];
            const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::int64_t(std::abs(n)));
            int length = int(end - digits);
            if (value < 0)
                out += '-';
            if (length <= decimals) {
                out += "0.";
                out.append(decimals - length, '0');
                out.append(digits, length);
            } else if (decimals > 0) {
                out.append(digits, length - decimals);
                out += '.';
                out.append(digits + length - decimals, decimals);
            } else {
                out.append(digits, length);
            }
            return;
        }
    }
    out += numberText(value).toLatin1();
}
