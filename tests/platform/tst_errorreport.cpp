/*
 * Checks how ReportError and Guarded deliver messages to the reporter installed with
 * SetErrorReporter. From a worker thread the messages are not delivered at once but later in the
 * application thread, in the order they were made; in the application thread delivery is
 * immediate. Each test installs a capturing reporter and a scope guard puts the previous reporter
 * back, even when a check fails.
 */
#include "platform/Error.h"
#include "platform/ErrorReport.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <thread>

using namespace Qt::StringLiterals;

class TstErrorReport : public QObject
{
    Q_OBJECT
private slots:
    // A transfer in a thread of its own reports to the window's thread, never from its own.
    void reportOfAnotherThreadReachesTheApplicationThread()
    {
        QStringList messages;
        QList<QThread *> threads;
        // SetErrorReporter returns the reporter it replaces, which the guard below restores.
        const ErrorReporter previous = SetErrorReporter([&](const QString &m) {
            messages.append(m);
            threads.append(QThread::currentThread());
        });
        const auto restore = qScopeGuard([&previous] { SetErrorReporter(previous); });

        std::thread worker([] {
            ReportError(u"port gone"_s);
            Guarded([] { throw Error(u"file gone"_s); });
        });
        worker.join();
        // Right after join nothing has arrived yet: delivery waits for the application thread,
        // whose events QTRY_COMPARE processes while it polls.
        QVERIFY(messages.isEmpty());
        QTRY_COMPARE(messages, (QStringList{u"port gone"_s, u"file gone"_s}));
        QCOMPARE(threads, (QList<QThread *>{QCoreApplication::instance()->thread(),
                                            QCoreApplication::instance()->thread()}));
    }

    void reportInTheApplicationThreadIsImmediate()
    {
        QStringList messages;
        const ErrorReporter previous =
            SetErrorReporter([&](const QString &m) { messages.append(m); });
        const auto restore = qScopeGuard([&previous] { SetErrorReporter(previous); });
        // Guarded catches the thrown Error, reports its message and returns false.
        QVERIFY(!Guarded([] { throw Error(u"bad number"_s); }));
        QCOMPARE(messages, QStringList{u"bad number"_s});
    }
};

QTEST_GUILESS_MAIN(TstErrorReport)
#include "tst_errorreport.moc"
