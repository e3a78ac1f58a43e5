#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

// Driving modal windows as a user would: the test queues what the user does in the next modal
// window, then opens it.

// Runs act on the next modal window once it is up; act returns false to wait for another.
// A window that never gets its answer is rejected, so that the test fails instead of hanging.
inline void WhenModal(std::function<bool(QWidget *)> act, int attempts = 500)
{
    QTimer::singleShot(10, qApp, [act = std::move(act), attempts] {
        QWidget *modal = qApp->activeModalWidget();
        if (modal && act(modal))
            return;
        if (attempts > 0)
            WhenModal(act, attempts - 1);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
}

// Runs act on the dialog of type T once it is shown modally. Act closes the dialog; one that act
// left open (a check inside it failed) is rejected, so that the test fails instead of hanging.
template <typename T> void WhenModal(std::function<void(T *)> act, int attempts = 500)
{
    WhenModal(
        [act = std::move(act)](QWidget *modal) {
            auto *dialog = qobject_cast<T *>(modal);
            if (!dialog)
                return false;
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
            return true;
        },
        attempts);
}

// Runs command; act is handed the modal windows that show meanwhile, as with WhenModal, until it
// returns true. Whether it did: the watch ends with the command, so a window that is rightly
// never shown leaves nothing waiting behind to answer a later one.
inline bool AnswerDuring(std::function<bool(QWidget *)> act, const std::function<void()> &command)
{
    const auto watching = std::make_shared<bool>(true);
    const auto answered = std::make_shared<bool>(false);
    WhenModal([act = std::move(act), watching, answered](QWidget *modal) {
        if (!*watching)
            return true;
        *answered = act(modal);
        return *answered;
    });
    command();
    *watching = false;
    return *answered;
}
