/*
 * Turns an ordered list of chart settings into a ChartState by replaying them from first to last,
 * so a later setting overwrites an earlier one. Each setting is routed by its kind and number into
 * the grid arrays, an axis, a title, the border switch or the colour table; anything not
 * recognised is kept in withoutEffect. A NewChart method step wipes everything gathered so far, so
 * only the steps after the last such step count. hasSurface then checks that the grid size agrees
 * with the arrays before a surface is drawn.
 */
#include "chartstate.h"

#include "surfaceplot.h"

#include <QMap>

bool ChartState::hasSurface() const
{
    // The product is taken in 64 bits so that large rows and columns cannot overflow int before
    // the comparison; for example, 3 rows by 4 columns needs exactly 12 values in each of x, y and
    // z.
    const qint64 n = qint64(rows) * columns;
    // Zero or negative dimensions fail even when all three arrays are empty and the product is 0.
    return rows > 0 && columns > 0 && x.size() == n && y.size() == n && z.size() == n;
}

ChartState ChartState::fromSettings(const QList<ChartSetting> &settings)
{
    using namespace ChartNumber;
    // Colour entries from this index on are not part of the surface's table.
    constexpr int kFirstSpecialColour = 32000;

    ChartState state;
    // Colours are first gathered in a map sorted by index, because settings may give them in any
    // order or repeat an index (the last value wins). Only the unbroken run from index 0 is copied
    // out at the end, so with indexes 0, 1 and 3 set the table holds two colours, and without an
    // index 0 it is empty.
    QMap<int, quint32> colours;
    for (const ChartSetting &s : settings) {
        switch (s.kind) {
        case ChartSetting::Kind::Method:
            if (s.number == ChartCommands::NewChart) {
                // Resets both the state (withoutEffect included) and the pending colours, so steps
                // before a NewChart leave no trace.
                state = ChartState();
                colours.clear();
            } else {
                state.withoutEffect.append(s);
            }
            break;
        case ChartSetting::Kind::Array:
            if (s.number == XData)
                state.x = s.data;
            else if (s.number == YData)
                state.y = s.data;
            else if (s.number == ZData)
                state.z = s.data;
            else
                state.withoutEffect.append(s);
            break;
        case ChartSetting::Kind::Indexed:
            // Indexes below 0 or from kFirstSpecialColour up are kept as unused steps rather than
            // entering the table.
            if (s.number == SurfaceColours && s.index >= 0 && s.index < kFirstSpecialColour)
                colours.insert(s.index, s.value.toUInt());
            else
                state.withoutEffect.append(s);
            break;
        case ChartSetting::Kind::Value:
            switch (s.number) {
            case Rows:
                state.rows = s.value.toInt();
                break;
            case Columns:
                state.columns = s.value.toInt();
                break;
            case MissingPoint:
                state.missingValue = s.value.toDouble();
                break;
            case VAxisMin:
                state.vAxis.min = s.value.toDouble();
                break;
            case VAxisMax:
                state.vAxis.max = s.value.toDouble();
                break;
            case ReadingAxisMin:
                state.readingAxis.min = s.value.toDouble();
                break;
            case ReadingAxisMax:
                state.readingAxis.max = s.value.toDouble();
                break;
            case HAxisMin:
                state.hAxis.min = s.value.toDouble();
                break;
            case HAxisMax:
                state.hAxis.max = s.value.toDouble();
                break;
            case Title:
                state.title = s.value.toString();
                break;
            case Subtitle:
                state.subtitle = s.value.toString();
                break;
            case VAxisTitle:
                state.vAxis.title = s.value.toString();
                break;
            case ReadingAxisTitle:
                state.readingAxis.title = s.value.toString();
                break;
            case HAxisTitle:
                state.hAxis.title = s.value.toString();
                break;
            case NoPolygonBorders:
                // The setting switches borders off, so its truth is inverted: true gives
                // polygonBorders false.
                state.polygonBorders = !s.value.toBool();
                break;
            default:
                state.withoutEffect.append(s);
                break;
            }
            break;
        }
    }
    // The table is the unbroken run of entries from 0.
    for (int i = 0; colours.contains(i); ++i)
        state.colours.append(colours.value(i));
    return state;
}
