#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Runs Act on the dialog of type T once it is shown modally, as a user would answer it. Act
// closes the dialog; one that Act left open (a check inside it failed) is rejected, so that the
// test fails instead of hanging.
template <typename T> void WhenModal(std::function<void(T *)> act, int attempts = 200)
{
    QTimer::singleShot(5, qApp, [act = std::move(act), attempts]() mutable {
        auto *dialog = qobject_cast<T *>(qApp->activeModalWidget());
        if (!dialog) {
            if (attempts > 0)
                WhenModal<T>(std::move(act), attempts - 1);
            return;
        }
        act(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}
