/*
 * Shows a Georeference as editable fields, in one of two layouts: one for a survey and one for a
 * site. The constructor makes one double spin box for each kFields entry, then the EPSG spin box
 * and the unit combo box. Each field's change is passed on as edited(). georeference() reads the
 * fields back, and setGeoreference() fills them while this object's own signals are blocked. For a
 * survey, the four length captions are rewritten from the EPSG code's unit every time that code
 * changes.
 */
#include "georeferenceeditor.h"

#include "georeferencecheck.h"
#include "rangespinbox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace {
// One of the five double fields, with its object name for each kind. A coordinate takes the kind's
// reach as its range; any other field takes its own minimum and maximum.
struct Field
{
    const char *surveyName;
    const char *siteName;
    bool coordinate; // an easting or a northing: the range is the kind's reach
    // Read only when coordinate is false; the two coordinate rows carry 0, 0 here, and those
    // values are never used.
    double minimum;
    double maximum;
};
// The order must match boxes[] in the constructor: entry i is stored through boxes[i], so the
// sequence is easting, northing, cellH, cellV, bearing.
const Field kFields[] = {
    {"originEasting", "eastingField", true, 0, 0}, {"originNorthing", "northingField", true, 0, 0},
    {"cellH", "cellHField", false, 0.001, 1000},   {"cellV", "cellVField", false, 0.001, 1000},
    {"bearing", "bearingField", false, -360, 360},
};
} // namespace

GeoreferenceEditor::GeoreferenceEditor(Kind kind, QWidget *parent)
    : QGroupBox(QStringLiteral("Georeference"), parent), m_kind(kind)
{
    // Site decides each difference below: object names, reach, keyboard tracking, widths,
    // tooltips, captions and row order.
    const bool site = kind == Kind::Site;
    // A site spans more ground than a survey.
    const double reach = site ? 1e9 : 1e8;
    m_form = new QFormLayout(this);
    // Addresses of the member pointers, so that the loop can store each new box in its member in
    // step with kFields.
    QDoubleSpinBox **boxes[] = {&m_easting, &m_northing, &m_cellH, &m_cellV, &m_bearing};
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const Field &f = kFields[i];
        auto *box = new RangeDoubleSpinBox(this);
        box->setObjectName(QLatin1String(site ? f.siteName : f.surveyName));
        box->setDecimals(3);
        // For example, a site easting spans -1e9 to 1e9, a cell size 0.001 to 1000, and the
        // bearing -360 to 360.
        box->setRange(f.coordinate ? -reach : f.minimum, f.coordinate ? reach : f.maximum);
        // With keyboard tracking off, a site box emits valueChanged only when the entry is
        // finished, not on each keystroke. A survey box is instead made wide enough for
        // "-100000000.000" (its reach at three decimals) plus 30 pixels.
        if (site)
            box->setKeyboardTracking(false);
        else
            box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-100000000.000")) + 30);
        // Signal to signal: any value change is re-emitted as this editor's edited().
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &GeoreferenceEditor::edited);
        *boxes[i] = box;
    }
    // Each kind gets its own box type, object name and text for the special value.
    if (site) {
        m_epsg = new QSpinBox(this);
        m_epsg->setObjectName(QStringLiteral("epsgField"));
        m_epsg->setSpecialValueText(QStringLiteral("none"));
        m_epsg->setKeyboardTracking(false);
    } else {
        m_epsg = new RangeSpinBox(this);
        m_epsg->setObjectName(QStringLiteral("epsg"));
        m_epsg->setSpecialValueText(QStringLiteral("none (local grid)"));
        m_epsg->setMinimumWidth(m_epsg->fontMetrics().horizontalAdvance(QStringLiteral("none (local grid)")) +
                                30);
    }
    // With the minimum at 0, the special value text shows at 0, so 0 reads as no coordinate
    // system.
    m_epsg->setRange(0, 999999);
    connect(m_epsg, qOverload<int>(&QSpinBox::valueChanged), this, &GeoreferenceEditor::edited);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("unitBox"));
    // Index 0 is the "none" choice: georeference() turns it into an empty unit, and
    // setGeoreference() falls back to it.
    m_unit->addItem(QStringLiteral("none"));
    m_unit->addItems(Georeference::units());
    connect(m_unit, qOverload<int>(&QComboBox::currentIndexChanged), this, &GeoreferenceEditor::edited);

    // The site layout puts the two cell sizes side by side on one row. The unit row is added last
    // for both kinds.
    if (site) {
        setToolTip(QStringLiteral("Where the site lies: the outer corner of tile (0, 0), the cell size "
                                  "and the coordinate system; exports and reports are placed by it"));
        m_bearing->setToolTip(QStringLiteral("Degrees clockwise from grid north of the rows' up direction, "
                                             "about the outer corner of tile (0, 0)"));
        m_unit->setToolTip(QStringLiteral("Kept in the site file; the read-out, the report and the exports "
                                          "name it"));
        m_form->addRow(QStringLiteral("Easting"), m_easting);
        m_form->addRow(QStringLiteral("Northing"), m_northing);
        auto *cells = new QHBoxLayout;
        cells->addWidget(m_cellH);
        cells->addWidget(m_cellV);
        m_form->addRow(QStringLiteral("Cell H, V (m)"), cells);
        m_form->addRow(QStringLiteral("EPSG"), m_epsg);
        m_form->addRow(QStringLiteral("Bearing (\u00b0)"), m_bearing);
    } else {
        m_bearing->setToolTip(QStringLiteral("Degrees clockwise from grid north of the survey's V-up "
                                             "direction, about the corner at V 0, H 0; 0 puts H east and V "
                                             "south"));
        m_unit->setToolTip(QStringLiteral("Kept with the georeference beside the survey; the report, the "
                                          "Statistics window and the exports' descriptions show it"));
        // The four survey length rows get blank labels, kept in m_lengthLabels in the same order
        // as the captions in showLengthUnit().
        for (QDoubleSpinBox *box : {m_easting, m_northing, m_cellH, m_cellV}) {
            auto *label = new QLabel(this);
            m_lengthLabels.append(label);
            m_form->addRow(label, box);
        }
        m_form->addRow(QStringLiteral("Grid bearing (degrees)"), m_bearing);
        m_form->addRow(QStringLiteral("EPSG code"), m_epsg);
        // The captions are set once now, then again after every EPSG change through the connection
        // below.
        showLengthUnit();
        connect(m_epsg, qOverload<int>(&QSpinBox::valueChanged), this, &GeoreferenceEditor::showLengthUnit);
    }
    m_form->addRow(QStringLiteral("Unit of readings"), m_unit);
}

// Since the constructor has already added every field row, a note lands below the unit row.
void GeoreferenceEditor::addNote(QWidget *note)
{
    m_form->addRow(note);
}

Georeference GeoreferenceEditor::georeference() const
{
    Georeference g;
    g.originEasting = m_easting->value();
    g.originNorthing = m_northing->value();
    g.cellH = m_cellH->value();
    g.cellV = m_cellV->value();
    g.bearing = m_bearing->value();
    g.epsg = m_epsg->value();
    // The "none" entry at index 0 gives an empty unit rather than the text "none".
    g.unit = m_unit->currentIndex() > 0 ? m_unit->currentText() : QString();
    return g;
}

void GeoreferenceEditor::setGeoreference(const Georeference &geo)
{
    // Only this object's signals are blocked, so the re-emitted edited() is suppressed. The boxes
    // themselves still signal, so showLengthUnit() still follows a new EPSG code.
    const QSignalBlocker block(this);
    m_easting->setValue(geo.originEasting);
    m_northing->setValue(geo.originNorthing);
    m_cellH->setValue(geo.cellH);
    m_cellV->setValue(geo.cellV);
    m_bearing->setValue(geo.bearing);
    m_epsg->setValue(geo.epsg);
    // findText returns -1 for a unit that is not listed, and max turns that into index 0, "none".
    m_unit->setCurrentIndex(std::max(0, m_unit->findText(geo.unit)));
}

void GeoreferenceEditor::showLengthUnit()
{
    // Site editors have no length labels to caption.
    if (m_kind != Kind::Survey)
        return;
    // The cells are in the coordinate system's own unit; a code GDAL does not know keeps metres
    // here and is refused, with GDAL's words, by the export.
    Georeference g;
    // Only the EPSG code is filled in, because only the unit is asked of the check.
    g.epsg = m_epsg->value();
    const QString unit = GeoreferenceCheck(g).unit();
    const QString captions[] = {QStringLiteral("Easting of the corner at V 0, H 0 (%1)"),
                                QStringLiteral("Northing of that corner (%1)"),
                                QStringLiteral("Cell size along H (%1)"),
                                QStringLiteral("Cell size along V (%1)")};
    // Bounded by the labels, which number four for a survey, matching the four captions.
    for (int i = 0; i < m_lengthLabels.size(); ++i)
        m_lengthLabels[i]->setText(captions[i].arg(unit));
}
