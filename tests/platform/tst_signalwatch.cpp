#include "platform/SignalWatch.h"

#include <QFile>
#include <QTest>

#include <thread>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestSignalWatch : public QObject
{
    Q_OBJECT

private slots:
    void signalsArriveInTheLoopEachTime();
    void oldActionsComeBack();
    void secondSignalEndsAtOnce();
    void interruptedReadGoesOn();
};

void TestSignalWatch::signalsArriveInTheLoopEachTime()
{
    QList<int> received;
    const TSignalWatch watch({SIGUSR1, SIGUSR2}, TSignalWatch::TSecond::HandOn,
                             [&](int number) { received << number; });
    QVERIFY(watch.IsWatching());
    ::raise(SIGUSR1);
    ::raise(SIGUSR2);
    ::raise(SIGUSR1);
    // Nothing runs inside the handler: the calls come from the loop.
    QVERIFY(received.isEmpty());
    QTRY_COMPARE(received, (QList<int>{SIGUSR1, SIGUSR2, SIGUSR1}));
}

namespace
{
extern "C" void Ignored(int) {}

// The state letter of a thread (R running, S asleep) from its stat file.
char ThreadState(const QString &statFile)
{
    QFile file(statFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = file.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
}
} // namespace

void TestSignalWatch::oldActionsComeBack()
{
    struct sigaction mine {
    };
    mine.sa_handler = Ignored;
    sigemptyset(&mine.sa_mask);
    struct sigaction before {
    };
    QCOMPARE(::sigaction(SIGUSR1, &mine, &before), 0);
    {
        const TSignalWatch watch({SIGUSR1}, TSignalWatch::TSecond::EndAtOnce, [](int) {});
    }
    struct sigaction after {
    };
    QCOMPARE(::sigaction(SIGUSR1, &before, &after), 0);
    QVERIFY(after.sa_handler == &Ignored);
}

void TestSignalWatch::secondSignalEndsAtOnce()
{
    // A child that never runs its loop, as a program that no longer answers: the first signal
    // is only noted, the second ends it.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const TSignalWatch watch({SIGUSR1}, TSignalWatch::TSecond::EndAtOnce, [](int) {});
        ::raise(SIGUSR1);
        ::raise(SIGUSR1);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGUSR1);
}

void TestSignalWatch::interruptedReadGoesOn()
{
    // A machine's thread in a blocking read when the signal comes: the read waits on for its
    // data instead of failing with EINTR.
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    int received = 0;
    const TSignalWatch watch({SIGUSR1}, TSignalWatch::TSecond::HandOn, [&](int) { ++received; });
    std::atomic<pid_t> thread = 0;
    ssize_t result = 0;
    char byte = 0;
    std::thread reader([&] {
        thread = ::gettid();
        result = ::read(fds[0], &byte, 1);
    });
    // Asleep in the read.
    QTRY_VERIFY(thread.load() != 0);
    const QString stat = u"/proc/self/task/%1/stat"_s.arg(thread.load());
    QTRY_VERIFY(ThreadState(stat) == 'S');
    ::pthread_kill(reader.native_handle(), SIGUSR1);
    QTRY_COMPARE(received, 1);
    QCOMPARE(::write(fds[1], "x", 1), ssize_t(1));
    reader.join();
    ::close(fds[0]);
    ::close(fds[1]);
    QCOMPARE(result, ssize_t(1));
    QCOMPARE(byte, 'x');
}

QTEST_GUILESS_MAIN(TestSignalWatch)
#include "tst_signalwatch.moc"
