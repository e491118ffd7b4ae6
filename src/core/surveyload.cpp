/*
 * Loads the active slot's survey file into the session grid, driving SurveyReader with open and
 * then one readNextLine per line until it reports Finished. Each failure leads to one prompt: the
 * overflow box, a Retry/Cancel box for a drive that is not ready, or the error window through the
 * hooks. The extent is computed only after a complete read.
 */
#include "surveyload.h"

#include "sessionstate.h"
#include "surveyreader.h"
#include "userdialogs.h"

bool loadActiveSurvey(SessionState &state, UserDialogs &dialogs, const SurveyLoadHooks &hooks)
{
    // Cleared first, so a failed read leaves a zero extent and only the lines stored before the
    // failure.
    state.dataExtent = DataExtent{};
    state.surveyGrid.clear();
    const int slot = state.activeSlot;
    if (slot < 0 || slot >= SessionState::SlotCount) {
        // A damaged settings file can name a slot that does not exist.
        if (hooks.beforeFailurePrompt)
            hooks.beforeFailurePrompt();
        state.currentError = makeError(SubscriptOutOfRange);
        if (hooks.showErrorWindow)
            hooks.showErrorWindow();
        return false;
    }
    const QString path = state.slotFilePath[std::size_t(slot)];
    state.errorContext = path;

    SurveyReader reader(state.surveyGrid, slot);
    bool opened = false;
    SurveyReader::Status status = reader.open(path);
    // opened records whether open ever succeeded, so Retry repeats open before any line was read
    // and readNextLine after that.
    for (;;) {
        if (status == SurveyReader::Status::Ok) {
            opened = true;
            status = reader.readNextLine();
            continue;
        }
        if (status == SurveyReader::Status::Finished)
            break;

        if (hooks.beforeFailurePrompt)
            hooks.beforeFailurePrompt();
        if (status == SurveyReader::Status::Overflow) {
            dialogs.beep();
            dialogs.message(hooks.parent, kProgramTitle, reader.overflowMessage(),
                            UserDialogs::Icon::Critical, UserDialogs::Ok);
            return false;
        }
        if (isDriveNotReady(reader.error().code)) {
            state.errorAdvice =
                QStringLiteral("Drive not ready for") + QLatin1Char('\r') + state.errorContext;
            const int answer =
                dialogs.message(hooks.parent, kProgramTitle, state.errorAdvice, UserDialogs::Icon::Warning,
                                UserDialogs::Retry | UserDialogs::Cancel);
            if (answer == UserDialogs::Retry) {
                status = opened ? reader.readNextLine() : reader.open(path);
                continue;
            }
            // On Cancel, the slot's folder falls back to the current drive, which also becomes the
            // error context.
            state.slotFolder[std::size_t(slot)] = state.currentDrive;
            state.errorContext = state.currentDrive;
            return false;
        }
        state.currentError = reader.error();
        if (hooks.showErrorWindow)
            hooks.showErrorWindow();
        return false;
    }
    state.dataExtent = computeExtent(state.surveyGrid);
    return true;
}
