#pragma once

#include "exportcontroller.h"
#include "georeference.h"
#include "shownsurvey.h"
#include "toolwindow.h"

class GeoreferenceEditor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class WorkbenchHost;

// Tools > Export: the shown survey written in one of the exchange formats, where it lies
// on the ground taken from its georeference side file (and kept there), a picture coloured
// as the main map shows it.
class ExportWindow final : public ToolWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportWindow)

public:
    // shown: the survey the Tools windows share; without one the window follows the host alone.
    explicit ExportWindow(WorkbenchHost &host, QWidget *parent = nullptr, ShownSurvey *shown = nullptr);

    // Reads the survey, its side file and the main map's controls again.
    void refresh();
    // Writes the export; the georeference goes back to the side file when it was edited.
    void exportSurvey();
    void browse();

    ExportFormat format() const;
    void setFormat(ExportFormat format);
    Georeference georeference() const;
    void setGeoreference(const Georeference &geo);

    QLineEdit *fileName() const { return m_fileName; }
    QSpinBox *pixelsPerCell() const { return m_pixels; }
    QLabel *pictureNote() const { return m_pictureNote; }
    QLabel *statusNote() const { return m_status; }

private:
    void setSurvey();
    void formatChanged();
    void showPictureNote();
    // Fits origin, bearing and cells to the control points' table.
    void placeByControlPoints();
    QString targetPath() const;

    WorkbenchHost &m_host;
    ShownSurvey m_ownShown;
    ShownSurvey &m_shown;
    quint64 m_revision = 0; // of the shown survey this window last took
    ExportController m_controller;

    QComboBox *m_format = nullptr;
    QLineEdit *m_fileName = nullptr;
    GeoreferenceEditor *m_geo = nullptr;
    class QTableWidget *m_points = nullptr;
    QLabel *m_pointsNote = nullptr;
    QLabel *m_geoNote = nullptr;
    QSpinBox *m_pixels = nullptr;
    QLabel *m_pictureNote = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_export = nullptr;
};
