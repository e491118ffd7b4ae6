#pragma once

#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

// A status bar of fixed-width panels, each addressed by a key and carrying a text and a
// picture, as the main window's port and clock panels need.
class PanelStatusBar final : public QWidget
{
    Q_OBJECT

public:
    explicit PanelStatusBar(QWidget *parent = nullptr);

    void addPanel(const QString &key, int width);
    QStringList keys() const;

    void setPanelText(const QString &key, const QString &text);
    QString panelText(const QString &key) const;
    void setPanelPicture(const QString &key, const QPixmap &picture);
    QPixmap panelPicture(const QString &key) const;
    QString panelToolTip(const QString &key) const;
    void setPanelToolTip(const QString &key, const QString &toolTip);

    // The panel's place in this widget; empty for an unknown key.
    QRect panelRect(const QString &key) const;
    QString panelAt(const QPoint &pos) const;

signals:
    void panelDoubleClicked(const QString &key);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    struct Panel
    {
        QString key;
        int width = 0;
        QString text;
        QPixmap picture;
        QString toolTip;
    };

    Panel *find(const QString &key);
    const Panel *find(const QString &key) const;
    QRect rectOf(int index) const;

    QVector<Panel> m_panels;
};
