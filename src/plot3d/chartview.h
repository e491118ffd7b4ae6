#pragma once

#include "chartcommands.h"
#include "chartstate.h"

#include <QWidget>

#include <memory>

class ChartAdapter;
class QLabel;
class Q3DSurface;
class SurfaceChart;

// The 3-D chart as a widget: the titles above a Q3DSurface in a window container, or, where
// no OpenGL context can be had, a plain notice in its place. The graph is borrowed from a
// SurfaceChart kept elsewhere and handed back when the view goes, or owned when none is given.
class ChartView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartView)

public:
    explicit ChartView(SurfaceChart *chart = nullptr, QWidget *parent = nullptr);
    ~ChartView() override;

    // False when the display gives no OpenGL: the view then only shows noOpenGLText().
    bool hasChart() const { return m_graph != nullptr; }
    static QString noOpenGLText();

    // Rebuilds the chart from a list of steps.
    void apply(const QList<ChartSetting> &settings);
    const ChartState &state() const { return m_state; }

    // The chart drawn at the given size, titles included; a null image without OpenGL.
    QImage renderImage(const QSize &size) const;

    Q3DSurface *graph() const { return m_graph; }
    ChartAdapter *adapter() const { return m_adapter; }
    QWidget *container() const { return m_container; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    std::unique_ptr<SurfaceChart> m_ownChart;
    Q3DSurface *m_graph = nullptr;     // lent by the chart
    ChartAdapter *m_adapter = nullptr; // lent by the chart
    QWidget *m_container = nullptr;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_notice = nullptr;
    ChartState m_state;
};
