#pragma once

#include "georeference.h"
#include "surveypicture.h"

#include <QByteArray>
#include <QDate>
#include <QRectF>
#include <QString>

class QPainter;
struct SurveyGrid;

// What a one-page survey report shows.
struct ReportInput
{
    const SurveyGrid *grid = nullptr;
    QString fileName; // the survey's file name, the report's title
    int slot = 1;
    Georeference geo;
    QString recipe; // the steps of a processed survey, one a line, or empty
    PictureSettings picture;
    QDate date; // the report's date
};

// The one-page A4 report of a survey, as a PDF: the title with the file name and the date,
// the picture with its H and V axes and a scale bar, the colour bar with the readings its
// ends and middle stand for, the statistics, the histogram, the georeference and, for a
// processed survey, its recipe.
class SurveyReport
{
public:
    // The page in the painter's units: tenths of a millimetre.
    static constexpr int PageWidth = 2100;
    static constexpr int PageHeight = 2970;

    explicit SurveyReport(const ReportInput &input);

    // The PDF's bytes, or empty with error() (an EPSG code GDAL does not know).
    QByteArray pdf();
    // Writes the PDF in one piece; false with error(), and the file that was there is kept.
    bool write(const QString &path);
    QString error() const { return m_error; }

    // Paints the page onto a painter whose units are tenths of a millimetre.
    void paint(QPainter &painter) const;
    // Where the picture lies on the page: the survey to ground scale, fitted into a square.
    QRectF pictureArea() const;

private:
    ReportInput m_input;
    QString m_coordinateSystem; // the name of the EPSG code
    QString m_lengthUnit;       // of the cells and coordinates
    QString m_error;
};
