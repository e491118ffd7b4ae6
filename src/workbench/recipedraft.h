#pragma once

#include "processingstep.h"
#include "recipe.h"

#include <QString>

#include <vector>

// The recipe as the editor holds it: the steps in order, each of which can be switched off
// without losing it. Only the steps that are on make the recipe that is applied and saved.
// Every edit that changes the steps can be undone and redone.
class RecipeDraft
{
public:
    struct Entry
    {
        ProcessingStep step;
        bool on = true;
        bool operator==(const Entry &o) const { return step == o.step && on == o.on; }
    };

    RecipeDraft() = default;
    // Every step of the recipe, on.
    explicit RecipeDraft(const Recipe &recipe);

    const std::vector<Entry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }

    void append(const ProcessingStep &step);
    // Out-of-range rows are ignored, so a stale selection cannot hurt.
    void remove(int row);
    void setOn(int row, bool on);
    // Puts another step in the place of the one at row, keeping it on or off.
    void replace(int row, const ProcessingStep &step);
    // Moves the step at row one place up (delta -1) or down (+1); false when it cannot.
    bool move(int row, int delta);
    // Takes the steps of a recipe in place of all, as one edit.
    void load(const Recipe &recipe);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // Back to the steps before the last edit, or forward again; false when there is none.
    bool undo();
    bool redo();

    // The steps that are on, in order.
    Recipe recipe() const;

private:
    bool valid(int row) const { return row >= 0 && row < size(); }
    // Keeps the steps as they are before an edit; a new edit ends what could be redone.
    void record();

    std::vector<Entry> m_entries;
    std::vector<std::vector<Entry>> m_undo;
    std::vector<std::vector<Entry>> m_redo;
};
