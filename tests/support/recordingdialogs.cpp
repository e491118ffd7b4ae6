/*
 * Logs each box or modal window and answers it from the front of its scripted queue; when that
 * queue is empty, it counts the call as unexpected and returns a default answer.
 */
#include "recordingdialogs.h"

#include <QDialog>

int RecordingDialogs::message(QWidget *, const QString &title, const QString &text, Icon icon, int buttons)
{
    messages.append(Message{title, text, icon, buttons});
    if (!m_answers.empty()) {
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // The default is the most cancelling button offered: Cancel first, then No, else Ok.
    ++unexpected;
    if (buttons & Cancel)
        return Cancel;
    if (buttons & No)
        return No;
    return Ok;
}

int RecordingDialogs::exec(QDialog &dialog)
{
    execWindows.append(dialog.objectName());
    if (!m_execHandlers.empty()) {
        auto handler = std::move(m_execHandlers.front());
        m_execHandlers.pop_front();
        return handler(dialog);
    }
    ++unexpected;
    return QDialog::Rejected;
}

void RecordingDialogs::clear()
{
    messages.clear();
    execWindows.clear();
    beeps = 0;
    unexpected = 0;
    m_answers.clear();
    m_execHandlers.clear();
}
