#include "recipedraft.h"

#include <utility>

RecipeDraft::RecipeDraft(const Recipe &recipe)
{
    for (const ProcessingStep &step : recipe.steps())
        append(step);
}

void RecipeDraft::append(const ProcessingStep &step)
{
    m_entries.push_back({step, true});
}

void RecipeDraft::remove(int row)
{
    if (valid(row))
        m_entries.erase(m_entries.begin() + row);
}

void RecipeDraft::setOn(int row, bool on)
{
    if (valid(row))
        m_entries[std::size_t(row)].on = on;
}

void RecipeDraft::replace(int row, const ProcessingStep &step)
{
    if (valid(row))
        m_entries[std::size_t(row)].step = step;
}

bool RecipeDraft::move(int row, int delta)
{
    const int to = row + delta;
    if ((delta != -1 && delta != 1) || !valid(row) || !valid(to))
        return false;
    std::swap(m_entries[std::size_t(row)], m_entries[std::size_t(to)]);
    return true;
}

Recipe RecipeDraft::recipe() const
{
    std::vector<ProcessingStep> steps;
    for (const Entry &e : m_entries)
        if (e.on)
            steps.push_back(e.step);
    return Recipe(std::move(steps));
}
