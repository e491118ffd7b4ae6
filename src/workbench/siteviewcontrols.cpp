/*
 * Lets the user choose how the site is shown: a list of four view modes, plus number boxes for the
 * sun's direction, the sun's height and the contour interval. Any change of value or mode emits
 * changed, and listeners then read the current state through mode(), relief() and interval().
 * showFields enables only the boxes that the chosen mode uses. It runs once at construction and
 * again on each mode change.
 */
#include "siteviewcontrols.h"

#include "rangespinbox.h"

#include <QComboBox>
#include <QFormLayout>

namespace {
struct Choice
{
    const char *label;
    ViewMode mode;
};
// The array's order is the list's order. Each mode is stored as the item's data, so mode() reads
// it back without relying on the index.
const Choice kChoices[] = {{"Colour", ViewMode::Colour},
                           {"Relief", ViewMode::Relief},
                           {"Colour + relief", ViewMode::ColourRelief},
                           {"Contours over colour", ViewMode::Contours}};
} // namespace

SiteViewControls::SiteViewControls(QWidget *parent) : QGroupBox(QStringLiteral("View"), parent)
{
    setObjectName(QStringLiteral("siteViewBox"));
    auto *form = new QFormLayout(this);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("siteViewMode"));
    for (const Choice &c : kChoices)
        m_mode->addItem(QLatin1String(c.label), int(c.mode));
    // Keyboard tracking is off, so changed fires once an edit is committed rather than on every
    // keystroke.
    auto number = [this](const char *name, double low, double high, int decimals, double value) {
        auto *box = new RangeDoubleSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(low, high);
        box->setDecimals(decimals);
        box->setValue(value);
        box->setKeyboardTracking(false);
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &SiteViewControls::changed);
        return box;
    };
    // A default ReliefSettings supplies the starting sun direction and height.
    const ReliefSettings sun;
    m_azimuth = number("siteAzimuth", 0, 360, 0, sun.azimuth);
    m_altitude = number("siteAltitude", 0, 90, 0, sun.altitude);
    // At 0 the box shows the special text instead of a number.
    m_interval = number("siteInterval", 0, 1e9, 3, 0);
    m_interval->setSpecialValueText(QStringLiteral("Suited to the readings"));
    m_interval->setToolTip(QStringLiteral("The step between contour levels; 0 for about ten levels over "
                                          "the readings' 2nd to 98th percentile"));
    form->addRow(QStringLiteral("Show"), m_mode);
    form->addRow(QStringLiteral("Sun from (degrees)"), m_azimuth);
    form->addRow(QStringLiteral("Sun height (degrees)"), m_altitude);
    form->addRow(QStringLiteral("Contour interval"), m_interval);
    connect(m_mode, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // The fields are enabled for the new mode before listeners hear of the change.
        showFields();
        emit changed();
    });
    // The items were added before the mode signal was connected, so the first state has to be set
    // by this explicit call.
    showFields();
}

ViewMode SiteViewControls::mode() const
{
    return ViewMode(m_mode->currentData().toInt());
}

ReliefSettings SiteViewControls::relief() const
{
    ReliefSettings r;
    r.azimuth = m_azimuth->value();
    r.altitude = m_altitude->value();
    return r;
}

double SiteViewControls::interval() const
{
    return m_interval->value();
}

void SiteViewControls::showFields()
{
    // Only the fields of the chosen view can be changed.
    const ViewMode m = mode();
    const bool relief = m == ViewMode::Relief || m == ViewMode::ColourRelief;
    m_azimuth->setEnabled(relief);
    m_altitude->setEnabled(relief);
    // The interval matters only to the contour view, and the sun settings only to the two relief
    // views.
    m_interval->setEnabled(m == ViewMode::Contours);
}
