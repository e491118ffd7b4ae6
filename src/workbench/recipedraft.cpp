/*
 * Holds the editor's steps, each with an on flag, plus full copies of the list for undo and redo.
 * Every editing method calls record() before it changes m_entries, so undo() restores exactly the
 * list from before that edit. remove(), setOn(), replace() and move() ignore rows out of range,
 * and setOn(), replace() and load() skip edits that would change nothing, so these leave no empty
 * undo step. undo() and redo() move the current list onto the opposite stack without calling
 * record(), so the redo stack survives an undo.
 */
#include "recipedraft.h"

#include <utility>

RecipeDraft::RecipeDraft(const Recipe &recipe)
{
    for (const ProcessingStep &step : recipe.steps())
        m_entries.push_back({step, true});
}

void RecipeDraft::record()
{
    // Stores a copy of the whole list, so an undo needs no knowledge of which edit was made.
    m_undo.push_back(m_entries);
    m_redo.clear();
}

void RecipeDraft::append(const ProcessingStep &step)
{
    record();
    m_entries.push_back({step, true});
}

void RecipeDraft::remove(int row)
{
    if (!valid(row))
        return;
    record();
    m_entries.erase(m_entries.begin() + row);
}

void RecipeDraft::setOn(int row, bool on)
{
    if (!valid(row) || m_entries[std::size_t(row)].on == on)
        return;
    record();
    m_entries[std::size_t(row)].on = on;
}

void RecipeDraft::replace(int row, const ProcessingStep &step)
{
    if (!valid(row) || m_entries[std::size_t(row)].step == step)
        return;
    record();
    m_entries[std::size_t(row)].step = step;
}

bool RecipeDraft::move(int row, int delta)
{
    const int to = row + delta;
    // Only single-place moves are allowed: at row 0, delta -1 gives to = -1, which is invalid, so
    // the method returns false and records nothing.
    if ((delta != -1 && delta != 1) || !valid(row) || !valid(to))
        return false;
    record();
    std::swap(m_entries[std::size_t(row)], m_entries[std::size_t(to)]);
    return true;
}

void RecipeDraft::load(const Recipe &recipe)
{
    const RecipeDraft loaded(recipe);
    // Loading the same steps, all on, leaves no undo step.
    if (loaded.m_entries == m_entries)
        return;
    record();
    m_entries = loaded.m_entries;
}

bool RecipeDraft::undo()
{
    if (m_undo.empty())
        return false;
    m_redo.push_back(std::move(m_entries));
    m_entries = std::move(m_undo.back());
    m_undo.pop_back();
    return true;
}

bool RecipeDraft::redo()
{
    if (m_redo.empty())
        return false;
    m_undo.push_back(std::move(m_entries));
    m_entries = std::move(m_redo.back());
    m_redo.pop_back();
    return true;
}

Recipe RecipeDraft::recipe() const
{
    std::vector<ProcessingStep> steps;
    // Steps that are off are left out of the recipe but stay in the draft.
    for (const Entry &e : m_entries)
        if (e.on)
            steps.push_back(e.step);
    return Recipe(std::move(steps));
}
