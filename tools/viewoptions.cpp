/*
 * Parses the view options of plot and contour one at a time and turns them into ViewSettings. Each
 * option is stored as it is read, so a repeated option keeps its last value. settingsFor starts
 * from SurveyView's defaults for the raster. It then overrides them with the mode, the relief
 * values, and each trace or contour option that was set.
 */
#include "viewoptions.h"

#include "raster.h"

#include <cmath>

namespace {
bool numberAt(const QStringList &args, int i, double &into)
{
    bool ok = false;
    into = i < args.size() ? args[i].toDouble(&ok) : 0;
    return ok && std::isfinite(into);
}
} // namespace

// Returns true when args[i] is one of its options, leaving i on the last word consumed and setting
// error when a value is bad; false leaves i alone for the caller's other parsers.
bool ViewOptions::take(const QStringList &args, int &i, QString &error)
{
    const QString &a = args[i];
    // one reads the word after the option and checks it against lo to hi, with openLow excluding
    // lo itself; it always steps over that word, whether or not it was there.
    auto one = [&](double lo, double hi, bool openLow, const QString &what, double &into) {
        double x = 0;
        if (!numberAt(args, i + 1, x) || x < lo || x > hi || (openLow && x == lo))
            error = QStringLiteral("%1 takes %2").arg(a, what);
        else
            into = x;
        ++i;
        return true;
    };
    if (a == QLatin1String("--view")) {
        // A missing or unknown name leaves mode empty; Traces is refused unless the options were
        // made with traces allowed.
        mode = i + 1 < args.size() ? SurveyView::modeNamed(args[i + 1]) : std::nullopt;
        const bool allowed = mode && (m_traces || (*mode != ViewMode::Traces));
        if (!allowed)
            error = m_traces
                        ? QStringLiteral("--view takes colour, relief, colour-relief, traces or contours")
                        : QStringLiteral("--view takes colour, relief, colour-relief or contours");
        ++i;
        return true;
    }
    if (a == QLatin1String("--azimuth"))
        return one(-360, 360, false, QStringLiteral("degrees from -360 to 360"), m_relief.azimuth);
    if (a == QLatin1String("--altitude"))
        return one(0, 90, false, QStringLiteral("degrees from 0 to 90"), m_relief.altitude);
    // openLow refuses 0, so the exaggeration lies above 0 and at most 1e6.
    if (a == QLatin1String("--exaggeration"))
        return one(0, 1e6, true, QStringLiteral("a number above 0"), m_relief.exaggeration);
    if (a == QLatin1String("--interval")) {
        double x = 1;
        // For example '--interval 0' or '--interval -2' sets error, and the caller stops on it.
        one(0, HUGE_VAL, true, QStringLiteral("a number above 0"), x);
        m_interval = x;
        return true;
    }
    if (a == QLatin1String("--base")) {
        double x = 0;
        one(-HUGE_VAL, HUGE_VAL, false, QStringLiteral("a number"), x);
        m_base = x;
        return true;
    }
    // Without traces, the options below are not recognised and fall through to the caller's other
    // parsers.
    if (!m_traces)
        return false;
    if (a == QLatin1String("--direction")) {
        const QString d = i + 1 < args.size() ? args[i + 1] : QString();
        if (d == QLatin1String("rows") || d == QLatin1String("columns"))
            m_columns = d == QLatin1String("columns");
        else
            error = QStringLiteral("--direction takes rows or columns");
        ++i;
        return true;
    }
    if (a == QLatin1String("--every")) {
        double x = 1;
        one(1, 128, false, QStringLiteral("a whole number from 1 to 128"), x);
        // one checks only the range, so a value such as 2.5 passes it and is caught by this
        // whole-number test.
        if (x != std::floor(x))
            error = QStringLiteral("--every takes a whole number from 1 to 128");
        m_every = int(x);
        return true;
    }
    if (a == QLatin1String("--units-per-trace")) {
        double x = 1;
        one(0, HUGE_VAL, true, QStringLiteral("a number above 0"), x);
        m_units = x;
        return true;
    }
    if (a == QLatin1String("--clip")) {
        double low = 0, high = 0;
        if (!numberAt(args, i + 1, low) || !numberAt(args, i + 2, high) || !(low < high))
            error = QStringLiteral("--clip takes two readings, LOW below HIGH");
        // Both numbers are read before i moves on by two; for example '--clip 5 5' fails because
        // LOW must lie strictly below HIGH.
        m_clip = std::make_pair(low, high);
        i += 2;
        return true;
    }
    if (a == QLatin1String("--hidden")) {
        m_hidden = true;
        return true;
    }
    return false;
}

ViewSettings ViewOptions::settingsFor(const Raster &raster) const
{
    ViewSettings s = SurveyView::defaults(raster);
    s.mode = mode.value_or(ViewMode::Colour);
    s.relief = m_relief;
    if (m_clip) {
        s.traces.clipLow = m_clip->first;
        s.traces.clipHigh = m_clip->second;
        // A clip range also sets the units per trace from its width; an explicit
        // --units-per-trace, applied next, overrides that value.
        s.traces.unitsPerTrace = SurveyView::roundInterval(m_clip->second - m_clip->first, 2);
    }
    if (m_units)
        s.traces.unitsPerTrace = *m_units;
    // Unset trace options fall back to rows, every row or column, and no hiding.
    s.traces.columns = m_columns.value_or(false);
    s.traces.every = m_every.value_or(1);
    s.traces.hidden = m_hidden;
    if (m_interval)
        s.contours.interval = *m_interval;
    if (m_base)
        s.contours.base = *m_base;
    return s;
}
