#pragma once

#include <functional>

class QWidget;
class UserDialogs;
struct SessionState;

// What the main window supplies to a survey load: the owner of the boxes and the two
// window steps of a failed read.
struct SurveyLoadHooks
{
    QWidget *parent = nullptr;
    // Restores the normal pointer and hides the busy label; runs before every prompt of a
    // failure, so it may run more than once in one load.
    std::function<void()> beforeFailurePrompt;
    // Shows the error window modally; currentError and errorContext are set.
    std::function<void()> showErrorWindow;
};

// The reading part of InputSamples: clears the data extent and the grid, reads
// slotFilePath[activeSlot] (unpacking in slot 0) and, once the whole file is read, computes
// the extent. A failure gets the program's prompt through the dialog seam: the overflow
// box, the Retry/Cancel box of a drive that is not ready (Retry repeats the failed step), or
// the error window. Returns false when the read ended on a failure; the grid then holds the
// lines stored so far and the extent stays 0.
bool loadActiveSurvey(SessionState &state, UserDialogs &dialogs, const SurveyLoadHooks &hooks);
