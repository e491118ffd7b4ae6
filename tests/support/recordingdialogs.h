#pragma once

#include "userdialogs.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>

// Test double of the dialog seam: records every box, beep and modal window and answers
// from a script. A box with no scripted answer is recorded as unexpected and answered with
// its cancelling button, so a forgotten box fails the test instead of hanging it.
class RecordingDialogs final : public UserDialogs
{
public:
    struct Message
    {
        QString title;
        QString text;
        Icon icon;
        int buttons;
    };

    int message(QWidget *parent, const QString &title, const QString &text, Icon icon,
                int buttons) override;
    void beep() override { ++beeps; }
    int exec(QDialog &dialog) override;

    // Answers the next boxes in order.
    void answer(int button) { m_answers.push_back(button); }
    // Handles the next modal windows in order: the function may click inside the dialog
    // and returns the exec() result.
    void onExec(std::function<int(QDialog &)> handler) { m_execHandlers.push_back(std::move(handler)); }

    void clear();

    QList<Message> messages;
    QList<QString> execWindows; // object names of the modal windows run
    int beeps = 0;
    int unexpected = 0;

private:
    std::deque<int> m_answers;
    std::deque<std::function<int(QDialog &)>> m_execHandlers;
};
