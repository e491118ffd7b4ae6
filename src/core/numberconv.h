#pragma once

#include <QByteArray>
#include <QString>

// Result of reading the leading number of a text.
struct LeadingNumber
{
    double value = 0.0;
    bool overflow = false; // too large for a double, or an "&H"/"&O" number beyond 32 bits
    int length = 0;        // characters of the text taken by the number, blanks included
};

// Leading-number value: blanks, tabs and line feeds are ignored anywhere; sign, digits,
// point, exponent "E" or "D"; "&H"/"&O" whole numbers (16-bit when at most 4 hex / 6 octal
// digits, else 32-bit). A text that does not begin with a number is worth 0.
LeadingNumber leadingNumber(const char *begin, const char *end);
LeadingNumber leadingNumber(const QByteArray &text);
LeadingNumber leadingNumber(const QString &text); // Latin-1 view of the text

// The number at the start of the text as written, without its blanks ("1 E 999" gives
// "1E999"); used to name a number that has no value of its own.
QString numberLiteral(const char *begin, const char *end);

// Convenience: the value, with an overflow read as 0.
double leadingNumberValue(const QString &text);

// Shortest decimal text with at most 15 significant digits; never "-0".
QString numberText(double value);

// numberText(value) in Latin-1, appended to out. Readings with at most four decimals (nearly all)
// are written from their integer form, without numberText's three allocations: a whole survey
// printed this way takes a tenth of the time.
void appendNumberText(QByteArray &out, double value);
