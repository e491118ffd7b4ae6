/*
 * Checks the reading and writing of numbers as text. leadingNumber reads a number from the start
 * of a byte string. It skips blanks, tabs and line feeds even inside the number, accepts E or D
 * exponents and &H or &O integers, and reports overflow apart from the value. leadingNumberValue
 * gives the same value from a QString, or 0 on overflow. numberLiteral returns the characters such
 * a read takes, with the blanks dropped. numberText writes at most 15 significant digits, and
 * appendNumberText must append exactly the same bytes.
 */
#include "numberconv.h"
#include "testenv.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

namespace {
// Exact comparison that also tells -0 from 0.
bool sameDouble(double a, double b)
{
    // a == b alone treats -0 and 0 as equal, so the sign bits are compared as well.
    return a == b && std::signbit(a) == std::signbit(b);
}
} // namespace

class tst_NumberConv : public QObject
{
    Q_OBJECT

private slots:
    void leadingNumber_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("overflow");

        // Plain numbers and where they stop.
        QTest::newRow("empty") << QByteArray() << 0.0 << false;
        QTest::newRow("word") << QByteArray("Row 5") << 0.0 << false;
        QTest::newRow("integer") << QByteArray("12") << 12.0 << false;
        QTest::newRow("stops at letter") << QByteArray("3x7") << 3.0 << false;
        QTest::newRow("stops at comma") << QByteArray("12,34") << 12.0 << false;
        // A second point ends the number, so only "1.2" is read.
        QTest::newRow("second point") << QByteArray("1.2.3") << 1.2 << false;
        QTest::newRow("plus") << QByteArray("+7") << 7.0 << false;
        QTest::newRow("minus") << QByteArray("-5") << -5.0 << false;
        // A second sign cannot belong to a number, so nothing is read and the value is 0.
        QTest::newRow("two signs") << QByteArray("--5") << 0.0 << false;
        QTest::newRow("sign alone") << QByteArray("-") << 0.0 << false;
        QTest::newRow("point alone") << QByteArray(".") << 0.0 << false;
        QTest::newRow("fraction") << QByteArray("1.5") << 1.5 << false;
        QTest::newRow("leading point") << QByteArray("-.25") << -0.25 << false;
        QTest::newRow("trailing point") << QByteArray("5.") << 5.0 << false;
        QTest::newRow("15 digits") << QByteArray("999999999999999") << 999999999999999.0 << false;
        QTest::newRow("leading zeros") << QByteArray("000000000000000000000012") << 12.0 << false;
        // Unlike a line feed, a carriage return ends the number, so only the 1 is read.
        QTest::newRow("carriage return stops") << QByteArray("1\r2") << 1.0 << false;

        // Blanks, tabs and line feeds count for nothing, even inside the number.
        QTest::newRow("blanks inside") << QByteArray(" 1 2 3 ") << 123.0 << false;
        QTest::newRow("tab and lf inside") << QByteArray("\t-\n4 5.\t2") << -45.2 << false;
        QTest::newRow("blanks in exponent") << QByteArray("1 E - 2") << 0.01 << false;

        // Exponents, E or D, either case.
        QTest::newRow("E") << QByteArray("1E3") << 1000.0 << false;
        QTest::newRow("e") << QByteArray("1e3") << 1000.0 << false;
        QTest::newRow("D") << QByteArray("1D3") << 1000.0 << false;
        QTest::newRow("d negative") << QByteArray("2.5d-2") << 0.025 << false;
        // An exponent letter with no digits after it is left unread and the mantissa stands: "1E"
        // gives 1, and "7D+x" gives 7.
        QTest::newRow("exponent without digits") << QByteArray("1E") << 1.0 << false;
        QTest::newRow("exponent sign only") << QByteArray("7D+x") << 7.0 << false;
        QTest::newRow("letter alone") << QByteArray("E5") << 0.0 << false;

        // Correct rounding beyond the quick path.
        QTest::newRow("0.1") << QByteArray("0.1") << 0.1 << false;
        QTest::newRow("17 digits") << QByteArray("0.30000000000000004") << 0.30000000000000004 << false;
        // 2^53 + 1 lies halfway between the doubles 2^53 and 2^53 + 2, and the tie goes to the
        // even one, 2^53.
        QTest::newRow("2^53+1 to even") << QByteArray("9007199254740993") << 9007199254740992.0 << false;
        QTest::newRow("1e23") << QByteArray("1e23") << 1e23 << false;
        QTest::newRow("30 digits") << QByteArray("123456789012345678901234567890")
                                   << 123456789012345678901234567890.0 << false;
        QTest::newRow("smallest denormal") << QByteArray("4.9E-324") << 4.9E-324 << false;

        // Too small is 0; only too large is an overflow.
        QTest::newRow("underflow") << QByteArray("1E-400") << 0.0 << false;
        // A zero mantissa gives 0 whatever the exponent, and the huge exponent raises no overflow.
        QTest::newRow("zero huge exponent") << QByteArray("0E999999999999") << 0.0 << false;
        QTest::newRow("largest") << QByteArray("1.7976931348623157E308") << std::numeric_limits<double>::max()
                                 << false;
        // On overflow the test compares only the sign of the value, so these rows fix just that
        // sign.
        QTest::newRow("E309") << QByteArray("1E309") << HUGE_VAL << true;
        QTest::newRow("-D999") << QByteArray("-1D999") << -HUGE_VAL << true;
        QTest::newRow("400 digits") << QByteArray(400, '9') << HUGE_VAL << true;

        // "&H" and "&O": 16-bit up to 4 hex / 6 octal digits, 32-bit beyond.
        QTest::newRow("&H10") << QByteArray("&H10") << 16.0 << false;
        QTest::newRow("&hff") << QByteArray("&hff") << 255.0 << false;
        QTest::newRow("&H7FFF") << QByteArray("&H7FFF") << 32767.0 << false;
        // With at most 4 hex digits the value is read as 16-bit two's complement: 0x8000 is 32768
        // − 65536 = −32768.
        QTest::newRow("&H8000") << QByteArray("&H8000") << -32768.0 << false;
        QTest::newRow("&HFFFF") << QByteArray("&HFFFF") << -1.0 << false;
        // A fifth digit, even a leading zero, switches to 32 bits, so 0FFFF stays 65535.
        QTest::newRow("&H0FFFF five digits") << QByteArray("&H0FFFF") << 65535.0 << false;
        QTest::newRow("&HFFFFFFFF") << QByteArray("&HFFFFFFFF") << -1.0 << false;
        QTest::newRow("&H80000000") << QByteArray("&H80000000") << -2147483648.0 << false;
        QTest::newRow("&H nine digits fits") << QByteArray("&H000000001") << 1.0 << false;
        // A value needing 33 bits sets the overflow flag; nine digits whose value fits in 32 bits,
        // as in the row above, do not.
        QTest::newRow("&H beyond 32 bits") << QByteArray("&H100000000") << 4294967296.0 << true;
        QTest::newRow("&H blanks, stops at z") << QByteArray(" & H 1 Fz") << 31.0 << false;
        QTest::newRow("&O17") << QByteArray("&O17") << 15.0 << false;
        QTest::newRow("&O177777") << QByteArray("&O177777") << -1.0 << false;
        QTest::newRow("&O0177777 seven digits") << QByteArray("&O0177777") << 65535.0 << false;
        // Six octal digits can hold 17 bits; a value above 16 bits is kept as it is, so 200000
        // gives 65536 rather than wrapping.
        QTest::newRow("&O six digits above 16 bits") << QByteArray("&O200000") << 65536.0 << false;
        QTest::newRow("&O37777777777") << QByteArray("&o37777777777") << -1.0 << false;
        // 8 is no octal digit, so "&O" has no digits and the value is 0.
        QTest::newRow("&O8") << QByteArray("&O8") << 0.0 << false;
        QTest::newRow("&H alone") << QByteArray("&H") << 0.0 << false;
        QTest::newRow("&X") << QByteArray("&X1") << 0.0 << false;
        // A sign before the & form stops the read, and the value is 0.
        QTest::newRow("signed &H") << QByteArray("-&H10") << 0.0 << false;
    }

    void leadingNumber()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, value);
        QFETCH(bool, overflow);
        const LeadingNumber n = ::leadingNumber(text);
        QCOMPARE(n.overflow, overflow);
        // On overflow the value need only carry the right sign; otherwise it must be exactly the
        // expected double, -0 included.
        if (overflow)
            QCOMPARE(std::signbit(n.value), std::signbit(value));
        else
            QVERIFY2(sameDouble(n.value, value),
                     qPrintable(QStringLiteral("got %1").arg(n.value, 0, 'g', 17)));
        // The QString form reads the same Latin-1 text and gives 0 wherever leadingNumber reports
        // an overflow.
        QCOMPARE(leadingNumberValue(QString::fromLatin1(text)), overflow ? 0.0 : value);
    }

    void literalOfNumber_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("blanks dropped") << QByteArray(" 1 E 999 ,5") << QStringLiteral("1E999");
        QTest::newRow("D kept") << QByteArray("-2d999x") << QStringLiteral("-2d999");
        // The exponent letter and its sign are dropped when no digit follows them.
        QTest::newRow("exponent not taken") << QByteArray("12E+") << QStringLiteral("12");
        QTest::newRow("hex") << QByteArray("&H 1FFFFFFFFF,") << QStringLiteral("&H1FFFFFFFFF");
        // Text without a number gives a null QString.
        QTest::newRow("no number") << QByteArray("Row") << QString();
    }

    void literalOfNumber()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, literal);
        QCOMPARE(numberLiteral(text.constData(), text.constData() + text.size()), literal);
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << QStringLiteral("0");
        // Negative zero prints without a sign.
        QTest::newRow("-0") << -0.0 << QStringLiteral("0");
        QTest::newRow("12") << 12.0 << QStringLiteral("12");
        QTest::newRow("0.5") << 0.5 << QStringLiteral("0.5");
        QTest::newRow("-3.25") << -3.25 << QStringLiteral("-3.25");
        QTest::newRow("511") << 511.0 << QStringLiteral("511");
        QTest::newRow("20000000") << 20000000.0 << QStringLiteral("20000000");
        // Rounding to 15 significant digits hides the binary error of 0.1 + 0.2.
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("1/3") << 1.0 / 3 << QStringLiteral("0.333333333333333");
        QTest::newRow("-2/3") << -2.0 / 3 << QStringLiteral("-0.666666666666667");
        QTest::newRow("15 digits") << 123456789012345.0 << QStringLiteral("123456789012345");
        // Past 15 integer digits the text switches to exponent form, with a sign and at least two
        // exponent digits.
        QTest::newRow("16 digits") << 1234567890123456.0 << QStringLiteral("1.23456789012346E+15");
        QTest::newRow("1E+20") << 1e20 << QStringLiteral("1E+20");
        QTest::newRow("0.0001") << 0.0001 << QStringLiteral("0.0001");
        // 0.0001 is still written in fixed form, but 0.00001 switches to E-05.
        QTest::newRow("1E-05") << 0.00001 << QStringLiteral("1E-05");
        QTest::newRow("tiny negative") << -1e-300 << QStringLiteral("-1E-300");
    }

    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(::numberText(value), text);
    }

    // The read command's fast form must give numberText's bytes for every value: the table's
    // values, and short decimals, their neighbours one step away, and values of every size.
    void appendNumberTextMatchesNumberText()
    {
        // Besides the table's values, the list holds the edge cases: both zeros, the smallest
        // denormal, the largest double, infinity and NaN.
        QList<double> values = {0.0, -0.0, 12, 0.5, -3.25, 0.1 + 0.2, 1.0 / 3, 123456789012345.0,
                                1e20, 0.0001, 0.00001, -0.0001, -0.00005, 0.00015, 99999999999.9999,
                                1e11, -1e11 + 0.5, 1e15, 5e-324, std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(), std::nan("")};
        // A fixed seed gives the same million random values on every run, so a failure can be
        // repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 200000; ++i) {
            const int decimals = random.bounded(6);
            const double whole = double(random.bounded(2000000000)) - 1e9;
            // Dividing by 1, 10 or 100 shifts four random decimal places to as many as six: whole
            // 5, fraction 0.1234 and divisor 100 give 0.051234.
            const double decimal = (whole + random.bounded(10000) / 10000.0) / std::pow(10, decimals % 3);
            // A value from −0.5 to 0.5 scaled by 2^−60 up to 2^59 covers tiny to large magnitudes;
            // rounding it adds whole numbers of the same sizes.
            const double any = std::ldexp(random.generateDouble() - 0.5, random.bounded(-60, 60));
            // The neighbours one step above and below each decimal test the rounding at the 15th
            // digit.
            values << decimal << std::nextafter(decimal, 1e300) << std::nextafter(decimal, -1e300) << any
                   << std::round(any);
        }
        for (double value : values) {
            // The leading "x" checks that appendNumberText adds after the bytes already there and
            // keeps them.
            QByteArray out("x");
            appendNumberText(out, value);
            if (out.mid(1) != ::numberText(value).toLatin1())
                QFAIL(qPrintable(QStringLiteral("%1 gives %2, not %3")
                                     .arg(value, 0, 'g', 17)
                                     .arg(QString::fromLatin1(out.mid(1)), ::numberText(value))));
        }
    }
};

QUORVANE_TEST_MAIN_CORE(tst_NumberConv)
#include "tst_numberconv.moc"
