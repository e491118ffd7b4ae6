#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// What every Tools window shares: its own window with the program's icon and the design
// font, a title that names the file shown, a note in place of the content while there is
// nothing to show, the failure box, and Esc and Enter (Enter presses the child named by
// mainButton).
class ToolWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolWindow)

public:
    ToolWindow(const QString &objectName, const QString &title, const QString &emptyText,
               const QString &mainButton, QWidget *parent);

    QLabel *emptyNote() const { return m_empty; }
    // The widget that holds the window's content; hidden while the window is empty.
    QWidget *content() const { return m_content; }

protected:
    // Shows the note or the content; the title names fileName when there is one.
    void showEmpty(bool empty, const QString &fileName = QString());
    // The failure box, titled as the window.
    void fail(const QString &what, const QString &why) const;
    void showEvent(QShowEvent *event) override;

private:
    QString m_title;
    QLabel *m_empty = nullptr;
    QWidget *m_content = nullptr;
};
