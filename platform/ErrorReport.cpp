#include "platform/ErrorReport.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QtDebug>

#include <exception>
#include <new>

namespace
{

ErrorReporter &reporter()
{
    static ErrorReporter current;
    return current;
}

} // namespace

ErrorReporter SetErrorReporter(ErrorReporter newReporter)
{
    return std::exchange(reporter(), std::move(newReporter));
}

void ReportError(const QString &message)
{
    if (reporter())
        reporter()(message);
    else
        qWarning().noquote() << message;
}

QString CurrentExceptionMessage()
{
    try {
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
