#pragma once

#include "georeference.h"

#include <QGroupBox>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QSpinBox;

// Where readings lie on the ground, as fields: the corner's easting and northing, the cell
// sizes, the bearing, the coordinate system and the unit of the readings. The Export window
// edits a survey's (the corner at V 0, H 0, lengths in the coordinate system's unit); the site
// mosaic window a site's (the outer corner of tile (0, 0)), each in its own words.
class GeoreferenceEditor final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeoreferenceEditor)

public:
    enum class Kind
    {
        Survey,
        Site
    };

    explicit GeoreferenceEditor(Kind kind, QWidget *parent = nullptr);

    Georeference georeference() const;
    // Shows geo; edited() is not emitted for it.
    void setGeoreference(const Georeference &geo);
    // A line under the fields that spans them.
    void addNote(QWidget *note);

signals:
    // A field was changed by the user.
    void edited();

private:
    // Names the coordinate system's linear unit beside the survey's lengths.
    void showLengthUnit();

    Kind m_kind;
    QFormLayout *m_form = nullptr;
    QDoubleSpinBox *m_easting = nullptr;
    QDoubleSpinBox *m_northing = nullptr;
    QDoubleSpinBox *m_cellH = nullptr;
    QDoubleSpinBox *m_cellV = nullptr;
    QDoubleSpinBox *m_bearing = nullptr;
    QSpinBox *m_epsg = nullptr;
    QComboBox *m_unit = nullptr;
    QList<QLabel *> m_lengthLabels;
};
