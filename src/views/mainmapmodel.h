#pragma once

#include "valuechain.h"

#include <QRgb>
#include <QString>

#include <array>

class ColourTable;
struct SurveyGrid;

// What the main map's controls hold at the moment of a redraw.
struct MainMapInputs : ValueChain
{
    const SurveyGrid *grid = nullptr;
    const ColourTable *colours = nullptr;
    int h0 = 0;                                    // HScroll1
    int v0 = 0;                                    // VScroll1
    bool data = false;                             // DATA
    int scale = 2;                                 // mainScaleOption, 0..2
    QRgb greyText = qRgb(128, 128, 128);           // the desktop's grey text, for index 37
};

struct MainMapCell
{
    int index = 0; // 0..36, or 37 for "No Data"
    QRgb colour = 0;
    QString toolTip;
    QString caption;
};

struct MainMapOutput
{
    std::array<MainMapCell, 400> cells;
    double soilMin = 0;
    double soilMax = 0;
    double filterMin = 0;
    double filterMax = 0;
    QString label7;
    QString label12;
};

// The main map's value chain, without widgets: turns the 20 by 20 window of the survey at
// (h0, v0) into 400 coloured cells and the range captions.
class MainMapModel
{
public:
    static constexpr int Columns = 20;
    static constexpr int Rows = 20;
    static constexpr int CellCount = Columns * Rows;
    static constexpr int ScrollMax = 108;

    // Cell i shows column offset i div 20 and row offset i mod 20.
    static constexpr int column(int cell) { return cell / Rows; }
    static constexpr int row(int cell) { return cell % Rows; }

    // Fills out in place (the caller keeps one output, so a redraw allocates nothing).
    static void compute(const MainMapInputs &in, MainMapOutput &out);

    // "Survey location: Vert 0 to 19  Horiz 0 to 19"
    static QString locationCaption(int h0, int v0);
    // "H43,V12": the grid position under the mouse.
    static QString graphValueCaption(int h0, int v0, int cell);
};
