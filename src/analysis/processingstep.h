#pragma once

#include "raster.h"
#include "surveygrid.h"

#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// A step never turns a reading into "no reading": a result of exactly 0 is stored as this.
constexpr double ZeroStandIn = 0.000001;

// One processing step, parsed from its text ("despike 1 3"):
//   clip LOW HIGH                      readings below LOW become LOW, above HIGH become HIGH
//   clip-percentile P                  clip to the P-th and (100 - P)-th percentiles, 0 < P < 50
//   despike R K                        a reading further than K x 1.4826 x MAD from its window's
//                                      median becomes that median
//   destripe rows|columns median|mean [T]  each line levelled to the median (mean) of all
//                                      readings, each level taken over the readings between the
//                                      T-th and (100 - T)-th percentiles (0 <= T <= 45, default 0)
//   zmt rows|columns median|mean [T]   the same, each line moved to 0
//   deslope rows|columns               each line's straight-line slope removed about its middle
//   detrend plane                      the least-squares plane removed, the mean kept
//   gaussian S                         Gaussian-weighted window mean (0.5 <= S <= 5)
//   notch rows|columns F [W]           frequency bins F - W .. F + W of each line removed
//   highpass R                         x - window mean + mean of all readings
//   lowpass R                          window mean
//   destagger rows|columns K           odd lines move K positions along themselves
//   multiply F, add C                  arithmetic on readings
// Any step may end with "in V1-V2 H1-H2": it then works on that block alone, as if the block
// were the whole survey, and every position outside it keeps its reading.
// A window is the (2R + 1) by (2R + 1) positions centred on the reading, cut at the edges of
// the 0..127 square, and takes the positions that hold a reading; R is 1..10.
// Applying a step reads only its input grid; positions V or H = 128 are copied unchanged.
class ProcessingStep
{
public:
    enum class Kind
    {
        Clip,
        ClipPercentile,
        Despike,
        Destripe,
        Highpass,
        Lowpass,
        Destagger,
        Multiply,
        Add,
        Zmt,
        Deslope,
        Detrend,
        Gaussian,
        Notch,
    };
    enum class Lines
    {
        Rows,
        Columns
    };
    enum class Level
    {
        Median,
        Mean
    };

    static constexpr int MinRadius = 1;
    static constexpr int MaxRadius = 10;
    static constexpr double MaxTrim = 45;
    static constexpr double MinSigma = 0.5;
    static constexpr double MaxSigma = 5;
    static constexpr int MaxFrequency = 63;
    static constexpr int MaxShift = 127; // destagger K from -127 to 127

    // Positions V1..V2, H1..H2, both ends included.
    struct Block
    {
        int firstV = 0, lastV = 0, firstH = 0, lastH = 0;
        bool operator==(const Block &o) const
        {
            return firstV == o.firstV && lastV == o.lastV && firstH == o.firstH && lastH == o.lastH;
        }
    };

    // The step of a text (words separated by blanks), or nothing with *error saying which
    // step and what is wrong with it, for example
    // "despike: R must be a whole number from 1 to 10, not "12"".
    static std::optional<ProcessingStep> parse(const QString &text, QString *error = nullptr);
    // The step names, in the order above.
    static QStringList names();
    // Each step's text form ("despike R K") and one line of help.
    static QList<QPair<QString, QString>> forms();

    Kind kind() const { return m_kind; }
    QString name() const;
    // The text of the step in the form parse() reads, numbers as number text; made from the
    // step table and values().
    QString text() const;
    // The parameters' values in the order of the step's text, a choice as its place in the
    // table's list of words ("rows" 0, "columns" 1).
    QList<double> values() const;

    // Parameters, by kind: clip LOW HIGH are first() and second(); clip-percentile P,
    // multiply F, add C, destripe and zmt T and gaussian S are first(); despike K is second();
    // destagger K is shift(); notch F and W are frequency() and halfWidth().
    int radius() const { return m_radius; }
    double first() const { return m_first; }
    double second() const { return m_second; }
    int shift() const { return m_shift; }
    Lines lines() const { return m_lines; }
    Level level() const { return m_level; }
    int frequency() const { return m_frequency; }
    int halfWidth() const { return m_halfWidth; }
    const std::optional<Block> &block() const { return m_block; }

    // Applies the step to input, writing every position of output. Returns false when a
    // result is beyond a double (the step is then refused); report says what changed, or
    // what went wrong.
    bool apply(const SurveyGrid &input, SurveyGrid &output, QString *report) const;
    // The same over a whole raster, such as a site: windows and lines run across tile
    // borders and are cut at the raster's edges; destagger moves the raster's odd lines.
    bool apply(const Raster &input, Raster &output, QString *report) const;

    bool operator==(const ProcessingStep &o) const;
    bool operator!=(const ProcessingStep &o) const { return !(*this == o); }

private:
    ProcessingStep() = default;
    template <typename In, typename Out>
    bool run(const In &input, Out &output, QString *report, int v0 = 0, int h0 = 0) const;
    bool applyToBlock(const Raster &input, Raster &output, int height, int width, QString *report) const;

    Kind m_kind = Kind::Add;
    int m_radius = 0;
    double m_first = 0;
    double m_second = 0;
    int m_shift = 0;
    Lines m_lines = Lines::Rows;
    Level m_level = Level::Median;
    int m_frequency = 0;
    int m_halfWidth = 0;
    std::optional<Block> m_block;
};
