#pragma once

#include "reportpage.h"
#include "site.h"
#include "sitepicture.h"

#include <QDate>

#include <optional>

class Raster;

// What a site report shows: the assembled readings and the site they come from (its name,
// header fields, unit and tiles).
struct SiteReportInput
{
    const Raster *raster = nullptr; // carries the site's geotransform and EPSG code
    Site site;
    SitePictureSettings picture;
    QDate date; // the report's date
    // A second view beside the map: relief or traces, or none.
    std::optional<ViewMode> view;
};

// The one-page A4 report of a site, as a PDF: the report page (ReportPage) with the site's
// name for its title, the site coloured as the mosaic window draws it and its tiles.
class SiteReport
{
public:
    explicit SiteReport(const SiteReportInput &input);

    QByteArray pdf() { return m_page.pdf(); }
    // Writes the PDF in one piece; false with error(), and the file that was there is kept.
    bool write(const QString &path) { return m_page.write(path); }
    QString error() const { return m_page.error(); }
    QRectF pictureArea() const { return m_page.pictureArea(); }

    static ReportContent content(const SiteReportInput &input);

private:
    ReportPage m_page;
};
