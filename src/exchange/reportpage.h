#pragma once

#include "reportheader.h"
#include "surveystatistics.h"
#include "surveyview.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QPainter;
class Raster;

// What one report page shows, whether of a survey or of a site; ReportPage lays it out.
struct ReportContent
{
    QString kind;     // the word at the head of the page: "SURVEY REPORT", "SITE REPORT"
    QString title;    // the survey's file name, the site's name
    QString subtitle; // under the title: where the readings come from
    QString footer;   // after "Quorvane " at the foot of the page
    QDate date;       // the report's date
    ReportHeader header;
    QString unit; // the readings' unit, or empty

    // The readings as coloured, a whole number of pixels a position, positions without
    // reading transparent; columns positions along H (east), rows along V (south).
    QImage picture;
    int columns = 128;
    int rows = 128;
    double cellH = 1; // metres
    double cellV = 1;
    double originEasting = 0; // outer corner of V 0, H 0
    double originNorthing = 0;
    double bearing = 0; // degrees clockwise from grid north of the rows' up direction
    int epsg = 0;

    // The colour bar: its bands from low readings to high, and the readings at its bottom,
    // middle and top; colourNote says how the colours were made.
    std::vector<QRgb> bar;
    std::array<double, 3> barReadings{};
    QString colourNote;
    // The colours of readings, for the histogram's bars (transparent: none).
    std::function<std::vector<QRgb>(const std::vector<double> &)> colours;

    SurveyStatistics stats;

    // The last section: a processed survey's recipe, a site's tiles; listEmpty without lines.
    QString listTitle;
    QStringList list;
    QString listEmpty;
    QString listNoun; // what the lines are, for "... and 3 more steps"
    bool listMonospace = false;

    // A second view beside the picture and the same size (relief, traces), with its caption
    // and the settings it was drawn with; none when view.width is 0.
    ViewLayers view;
    QString viewTitle;
    QString viewNote;
    // Why the page cannot be made (the second view failed), or empty.
    QString problem;
};

// The one-page A4 report of a survey or a site, as a PDF: the title, the date and the
// header fields, the picture with its H and V axes and a scale bar, the colour bar, the
// statistics, the histogram, the georeference and a closing list.
class ReportPage
{
public:
    // The page in the painter's units: tenths of a millimetre.
    static constexpr int PageWidth = 2100;
    static constexpr int PageHeight = 2970;

    explicit ReportPage(ReportContent content);

    // The PDF's bytes, or empty with error() (an EPSG code GDAL does not know).
    QByteArray pdf();
    // Writes the PDF in one piece; false with error(), and the file that was there is kept.
    bool write(const QString &path);
    QString error() const { return m_error; }

    // Paints the page onto a painter whose units are tenths of a millimetre.
    void paint(QPainter &painter) const;
    // Where the picture lies on the page: the readings to ground scale, fitted into a square.
    QRectF pictureArea() const;
    // Where the second view lies: beside the picture and the same size; empty without one.
    QRectF viewArea() const;

    // Adds the second view of raster (relief or traces, with the settings that suit its
    // readings) to content; false with content.problem when GDAL fails.
    static bool addView(ReportContent &content, const Raster &raster, ViewMode mode);

    const ReportContent &content() const { return m_content; }

    // "1st", "2nd", "23rd", "98th", "2.5th".
    static QString ordinal(double n);
    // A date as the page writes it: "13 December 2026".
    static QString dateText(const QDate &date);
    // "1 reading", "1 234 readings".
    static QString readingsText(int n);
    // The name of a colour table.
    static QString scaleName(int scale);

private:
    double headerHeight() const;

    ReportContent m_content;
    QString m_coordinateSystem; // the name of the EPSG code
    QString m_lengthUnit;       // of the cells and coordinates
    QString m_error;
};
