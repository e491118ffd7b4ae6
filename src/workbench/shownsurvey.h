#pragma once

#include "surveygrid.h"

#include <QObject>
#include <QString>

class WorkbenchHost;

// The survey the main window shows, as the Tools windows see it: a copy with a revision
// number that grows, and changed() sent, only when the readings, the file or the slot
// changed. The windows compare revisions instead of every reading.
class ShownSurvey final : public QObject
{
    Q_OBJECT

public:
    const SurveyGrid &grid() const { return m_grid; }
    QString path() const { return m_path; }
    int slot() const { return m_slot; }
    bool isEmpty() const { return m_path.isEmpty(); }
    quint64 revision() const { return m_revision; }

    // Takes the host's survey; true (and changed()) when it differs from the last one.
    bool follow(const WorkbenchHost &host);
    bool follow(const SurveyGrid &grid, const QString &path, int slot);

signals:
    void changed();

private:
    SurveyGrid m_grid;
    QString m_path;
    int m_slot = 1;
    quint64 m_revision = 0;
};
