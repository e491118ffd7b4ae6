/*
 * Checks the texts of the four 3-D range boxes and turns them into a point-count caption plus a
 * flag that allows plotting. It also gives the minimum/maximum texts that follow the map window.
 */
#include "rangepanelmodel.h"

namespace RangePanelModel {

bool IsDigitKey(int keyCode)
{
    return (keyCode >= '0' && keyCode <= '9') || keyCode == 8;
}

std::optional<short> boxValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return short(0);
    // With at most 3 digits the largest value is 999, so the short never overflows; "1000" has no
    // value.
    if (t.size() > BoxLength)
        return std::nullopt;
    short value = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = short(value * 10 + (c.unicode() - '0'));
    }
    return value;
}

RangeCount countRange(const RangeBoxes &boxes)
{
    const auto minV = boxValue(boxes.minVt);
    const auto maxV = boxValue(boxes.maxVt);
    const auto minH = boxValue(boxes.minHz);
    const auto maxH = boxValue(boxes.maxHz);
    if (!minV || !maxV || !minH || !maxH)
        return RangeCount{QStringLiteral(" error"), false};

    // Rows and columns are counted in 32 bits and include both ends, e.g. H 0..19 and V 0..19 give
    // 20 × 20 = 400.
    const qint32 count = (qint32(*maxH) - *minH + 1) * (qint32(*maxV) - *minV + 1);
    RangeCount result;
    // Only a non-negative count gets a leading blank, so a minus sign takes its place.
    result.caption = count < 0 ? QString::number(count) : QLatin1Char(' ') + QString::number(count);
    result.good = true;
    if (count <= 0) {
        result.caption += QLatin1String(" error");
        result.good = false;
    }
    // "too many" wins over the index check, so a count above 8000 never also shows " (>127)".
    if (count > MaxPoints) {
        result.caption += QLatin1String(" too many");
        result.good = false;
    } else if (*minH > MaxIndex || *maxH > MaxIndex || *minV > MaxIndex || *maxV > MaxIndex) {
        result.caption += QLatin1String(" (>127)");
        result.good = false;
    }
    return result;
}

std::pair<QString, QString> autoRangePair(int scrollValue)
{
    // A scroll value of 10 gives "10" and "29".
    return {QString::number(scrollValue), QString::number(scrollValue + WindowSpan)};
}

} // namespace RangePanelModel
