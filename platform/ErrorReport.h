#pragma once

#include <QString>

#include <functional>
#include <utility>

// The application's general error report: the one place where an error that ended an
// operation reaches the user. The window shows it in a message box, the command line prints it
// on standard error. Every command handler runs its work through Guarded(), so that no
// exception crosses the event loop and the program carries on.
//
// The reporter belongs to the thread of the application object, the window's thread: a report
// made in another thread (a transfer that runs in a thread of its own) is handed to that thread
// and reported there, while the reporting thread goes on. Without an application object it is
// reported at once, in the thread that makes it.
using ErrorReporter = std::function<void(const QString &message)>;

// Replaces the reporter and returns the previous one. Without a reporter, errors go to qWarning.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

void ReportError(const QString &message);

// The message of the current exception, as the report gives it; call it inside a catch block
// only.
QString CurrentExceptionMessage();

// Reports whatever the current exception is; call it inside a catch block only.
void ReportCurrentException();

// Runs f, reporting any exception it raises. Returns true when f finished without one.
template <typename F> bool Guarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}
