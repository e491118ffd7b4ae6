#pragma once

#include "georeference.h"
#include "reportheader.h"
#include "reportpage.h"
#include "surveypicture.h"

#include <QByteArray>
#include <QDate>
#include <QRectF>
#include <QString>

#include <optional>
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
    ReportHeader header;
    // A second view beside the map: relief or traces, or none.
    std::optional<ViewMode> view;
};

// The one-page A4 report of a survey, as a PDF: the report page (ReportPage) with the file
// name for its title, the survey's picture coloured as the main map colours it, the colour
// bar with the readings its ends and middle stand for and, for a processed survey, its recipe.
class SurveyReport
{
public:
    // The page in the painter's units: tenths of a millimetre.
    static constexpr int PageWidth = ReportPage::PageWidth;
    static constexpr int PageHeight = ReportPage::PageHeight;

    explicit SurveyReport(const ReportInput &input);

    // The PDF's bytes, or empty with error() (an EPSG code GDAL does not know).
    QByteArray pdf() { return m_page.pdf(); }
    // Writes the PDF in one piece; false with error(), and the file that was there is kept.
    bool write(const QString &path) { return m_page.write(path); }
    QString error() const { return m_page.error(); }

    // Paints the page onto a painter whose units are tenths of a millimetre.
    void paint(QPainter &painter) const { m_page.paint(painter); }
    // Where the picture lies on the page: the survey to ground scale, fitted into a square.
    QRectF pictureArea() const { return m_page.pictureArea(); }

    // What the page shows of the survey.
    static ReportContent content(const ReportInput &input);

private:
    ReportPage m_page;
};
