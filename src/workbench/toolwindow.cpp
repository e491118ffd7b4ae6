#include "toolwindow.h"

#include "appicons.h"
#include "designfont.h"
#include "failurebox.h"
#include "windowkeys.h"

#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

ToolWindow::ToolWindow(const QString &objectName, const QString &title, const QString &emptyText,
                       const QString &mainButton, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_title(title)
{
    setObjectName(objectName);
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    setWindowIcon(QIcon(AppIcons::program()));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_empty = new QLabel(emptyText, this);
    m_empty->setObjectName(QStringLiteral("emptyNote"));
    m_empty->setWordWrap(true);
    layout->addWidget(m_empty);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    layout->addWidget(m_content, 1);
    installWindowKeys(*this, mainButton);
}

void ToolWindow::showEmpty(bool empty, const QString &fileName)
{
    m_empty->setVisible(empty);
    m_content->setVisible(!empty);
    setWindowTitle(empty || fileName.isEmpty() ? m_title : m_title + QStringLiteral(" - ") + fileName);
}

void ToolWindow::fail(const QString &what, const QString &why) const
{
    showFailure(const_cast<ToolWindow *>(this), m_title, what, why);
}

void ToolWindow::showEvent(QShowEvent *event)
{
    // A text set while the window was hidden reaches the window's size only through a chain of
    // posted events, one per nested layout; take it all now, so that the window never shows
    // with a note cut short.
    for (QLayout *nested : findChildren<QLayout *>())
        nested->invalidate();
    layout()->activate();
    QWidget::showEvent(event);
}
