/*
 * Delivers POSIX signals to the event loop through a self-pipe: the handler writes each signal's
 * number as one byte into a non-blocking pipe, and a QSocketNotifier on the read end calls
 * onSignal once per byte. The handler reaches the write end only through WatchPipe. The
 * constructor sets WatchPipe once the pipe exists. The destructor clears it after restoring the
 * old actions, and only then drops the notifier and closes both descriptors.
 */
#include "platform/SignalWatch.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// The only thing a handler may reach: the write end of the watch's pipe.
std::atomic<int> WatchPipe{-1};
// A handler may only touch lock-free atomics, so the build fails where int is not one.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnWatchedSignal(int signalNumber)
{
    const int fd = WatchPipe.load(std::memory_order_relaxed);
    if (fd < 0)
        return;
    // The write can change errno, which the interrupted code may be about to inspect.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    errno = saved;
}

} // namespace

TSignalWatch::TSignalWatch(std::initializer_list<int> signalNumbers, TSecond second,
                           std::function<void(int)> onSignal)
{
    Q_ASSERT(WatchPipe.load() < 0);
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    WatchPipe.store(m_pipe[1]);
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this, onSignal = std::move(onSignal)] {
                         unsigned char numbers[64];
                         ssize_t n;
                         // The pipe is non-blocking, so this loop drains every queued byte and
                         // stops when read fails instead of waiting.
                         while ((n = ::read(m_pipe[0], numbers, sizeof numbers)) > 0) {
                             for (ssize_t i = 0; i < n; ++i)
                                 onSignal(int(numbers[i]));
                         }
                     });
    struct sigaction action {
    };
    action.sa_handler = OnWatchedSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | (second == TSecond::EndAtOnce ? SA_RESETHAND : 0);
    for (const int number : signalNumbers) {
        struct sigaction old {
        };
        if (::sigaction(number, &action, &old) == 0)
            m_old.emplace_back(number, old);
    }
}

TSignalWatch::~TSignalWatch()
{
    for (const auto &[number, old] : m_old)
        ::sigaction(number, &old, nullptr);
    if (m_pipe[1] >= 0)
        WatchPipe.store(-1);
    m_notifier.reset();
    for (const int fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}
