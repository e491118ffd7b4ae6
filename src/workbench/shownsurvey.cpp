/*
 * Takes a survey only when path, slot or any cell differs, checking cell by cell until the first
 * difference; only then do the revision and changed() follow.
 */
#include "shownsurvey.h"

#include "workbenchhost.h"

bool ShownSurvey::follow(const WorkbenchHost &host)
{
    return follow(host.shownSurvey(), host.shownSurveyPath(), host.shownSurveySlot());
}

bool ShownSurvey::follow(const SurveyGrid &grid, const QString &path, int slot)
{
    bool same = path == m_path && slot == m_slot;
    for (int v = 0; same && v < SurveyGrid::Size; ++v)
        for (int h = 0; same && h < SurveyGrid::Size; ++h)
            same = grid.at(v, h) == m_grid.at(v, h);
    if (same)
        return false;
    m_grid = grid;
    m_path = path;
    m_slot = slot;
    ++m_revision;
    emit changed();
    return true;
}
