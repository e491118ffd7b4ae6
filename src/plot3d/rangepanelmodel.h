#pragma once

#include <QString>

#include <optional>
#include <utility>

// Texts of the four 3-D range boxes.
struct RangeBoxes
{
    QString minVt;
    QString maxVt;
    QString minHz;
    QString maxHz;
};

// Result of recounting the range: the caption of lblPoints and whether PLOT may be used.
struct RangeCount
{
    QString caption;
    bool good = false;
};

// The 3-D range panel's rules, free of widgets.
namespace RangePanelModel {
constexpr int MaxPoints = 8000;
constexpr int MaxIndex = 127;
constexpr int BoxLength = 3;
constexpr int WindowSpan = 19; // the map window is 20 positions wide

// True for "0" to "9" and backspace.
bool IsDigitKey(int keyCode);

// Value of a box: blanks trimmed, empty is 0, otherwise digits only (0..999). Anything else,
// such as pasted text or a damaged stored value, has no value.
std::optional<short> boxValue(const QString &text);

// The recount behind CheckPlotRange. A box without a value marks the range bad.
RangeCount countRange(const RangeBoxes &boxes);

// Texts of a minimum/maximum pair that follows the map window starting at scrollValue.
std::pair<QString, QString> autoRangePair(int scrollValue);
} // namespace RangePanelModel
