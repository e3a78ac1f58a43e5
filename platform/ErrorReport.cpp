/*
 * Keeps one process-wide reporter in a mutex-guarded static and routes every error text to it.
 * ReportError reposts itself to the application object's thread when it is called elsewhere. It
 * then runs a copy of the reporter, or qWarning when none is set. CurrentExceptionMessage rethrows
 * the active exception to turn it into text.
 */
#include "platform/ErrorReport.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QtDebug>

#include <exception>
#include <new>

namespace
{

// Set at start-up (and by tests); the lock lets a report of another thread read it safely.
struct TReporter {
    QMutex Mutex;
    ErrorReporter Current;
};

TReporter &reporter()
{
    static TReporter r;
    return r;
}

} // namespace

ErrorReporter SetErrorReporter(ErrorReporter newReporter)
{
    TReporter &r = reporter();
    const QMutexLocker lock(&r.Mutex);
    return std::exchange(r.Current, std::move(newReporter));
}

void ReportError(const QString &message)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [message] { ReportError(message); }, Qt::QueuedConnection);
        return;
    }
    // The reporter is copied under the lock and called outside it, so a reporter that opens a
    // dialog or replaces itself does not hold the mutex meanwhile.
    ErrorReporter current;
    {
        TReporter &r = reporter();
        const QMutexLocker lock(&r.Mutex);
        current = r.Current;
    }
    if (current)
        current(message);
    else
        qWarning().noquote() << message;
}

QString CurrentExceptionMessage()
{
    try {
        // Rethrows the active exception. Error and bad_alloc are caught before std::exception,
        // which both derive from, so that each keeps its own text.
        throw;
    } catch (const Error &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QCoreApplication::translate("TErrorReport", "Out of memory.");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QCoreApplication::translate("TErrorReport", "Unknown error.");
    }
}

void ReportCurrentException()
{
    ReportError(CurrentExceptionMessage());
}
