#pragma once

#include "surveyview.h"

#include <QGroupBox>

class QComboBox;
class QDoubleSpinBox;

// The mosaic window's choice of view: colour, relief, colour + relief or contours over the
// colours, the sun and the contour interval.
class SiteViewControls final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteViewControls)

public:
    explicit SiteViewControls(QWidget *parent = nullptr);

    ViewMode mode() const;
    ReliefSettings relief() const;
    // 0 for an interval that suits the readings.
    double interval() const;

    QComboBox *modeBox() const { return m_mode; }
    QDoubleSpinBox *intervalBox() const { return m_interval; }

signals:
    void changed();

private:
    void showFields();

    QComboBox *m_mode = nullptr;
    QDoubleSpinBox *m_azimuth = nullptr;
    QDoubleSpinBox *m_altitude = nullptr;
    QDoubleSpinBox *m_interval = nullptr;
};
