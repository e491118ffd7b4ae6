/*
 * Builds the chart widget: a bold, larger title and a subtitle label, both hidden until they have
 * text, stacked above either the OpenGL surface or a notice. When no chart is passed in, the view
 * makes and owns one; otherwise it uses the caller's chart and only borrows its graph and adapter.
 * apply turns settings into a ChartState, sets the labels and passes the state to the adapter.
 * renderImage draws the chart off screen, with the title painted above it.
 */
#include "chartview.h"

#include "chartadapter.h"
#include "surfacechart.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <QtDataVisualization/Q3DSurface>

ChartView::ChartView(SurfaceChart *chart, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_subtitle(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_title->hide();
    m_subtitle->hide();
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);

    if (!chart) {
        m_ownChart = std::make_unique<SurfaceChart>();
        chart = m_ownChart.get();
    }
    // prepare decides between the two layouts; when it fails, m_graph and m_adapter stay null,
    // which is what hasChart and renderImage test.
    if (chart->prepare()) {
        m_graph = chart->graph();
        m_adapter = chart->adapter();
        m_adapter->resetView();
        // The Q3DSurface is a window, not a widget, so it is wrapped in a container to sit in the
        // layout; the container takes the graph as its embedded window, which is why the
        // destructor detaches it again.
        m_container = QWidget::createWindowContainer(m_graph, this);
        m_container->setObjectName(QStringLiteral("chartContainer"));
        m_container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_container->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(m_container, 1);
    } else {
        m_notice = new QLabel(noOpenGLText(), this);
        m_notice->setObjectName(QStringLiteral("noOpenGLNotice"));
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
        layout->addWidget(m_notice, 1);
    }
}

ChartView::~ChartView()
{
    // Hand the graph back before the container would take it down with it.
    if (m_graph) {
        m_graph->hide();
        m_graph->setParent(nullptr);
    }
}

QString ChartView::noOpenGLText()
{
    return QStringLiteral("The 3-D plot cannot be drawn: this display offers no OpenGL.");
}

void ChartView::apply(const QList<ChartSetting> &settings)
{
    m_state = ChartState::fromSettings(settings);
    m_title->setText(m_state.title);
    m_title->setVisible(!m_state.title.isEmpty());
    m_subtitle->setText(m_state.subtitle);
    m_subtitle->setVisible(!m_state.subtitle.isEmpty());
    if (m_adapter)
        m_adapter->apply(m_state);
}

QImage ChartView::renderImage(const QSize &size) const
{
    if (!m_graph || size.isEmpty())
        return QImage();
    QFont titleFont = m_title->font();
    // Title text scales with the image height and never goes below 12 pixels: a 900-pixel-tall
    // image gets 30-pixel text, and the title band is one and a half lines of that font.
    titleFont.setPixelSize(qMax(12, size.height() / 30));
    const int titleHeight = m_state.title.isEmpty() ? 0 : QFontMetrics(titleFont).height() * 3 / 2;
    // The graph is drawn with no multisampling into the space under the title band; the subtitle
    // does not appear in the image.
    const QImage chart = m_graph->renderToImage(0, QSize(size.width(), size.height() - titleHeight));
    if (chart.isNull())
        return QImage();

    QImage image(size, QImage::Format_RGB32);
    // The white fill is what shows behind the title band.
    image.fill(Qt::white);
    QPainter painter(&image);
    if (titleHeight > 0) {
        painter.setFont(titleFont);
        painter.drawText(QRect(0, 0, size.width(), titleHeight), Qt::AlignCenter, m_state.title);
    }
    painter.drawImage(0, titleHeight, chart);
    return image;
}
