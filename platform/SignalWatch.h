#pragma once

#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// Signals (SIGTERM, SIGINT, ...) taken as calls in the event loop of the thread that made the
// watch. The handler only writes the signal's number into a pipe, which the loop reads: nothing
// else runs inside a handler. The handlers are installed with SA_RESTART, so that a read or
// write that a signal interrupts in any thread goes on instead of failing. A handler can reach
// no object, so one watch at a time serves the process; the old actions come back when it
// ends.
class TSignalWatch
{
public:
    // What a second signal of a kind does: it is handed on as the first was, or it ends the
    // process at once by the signal's default action (a Ctrl+C when the program no longer
    // answers the first).
    enum class TSecond { HandOn, EndAtOnce };

    TSignalWatch(std::initializer_list<int> signalNumbers, TSecond second,
                 std::function<void(int)> onSignal);
    ~TSignalWatch();
    TSignalWatch(const TSignalWatch &) = delete;
    TSignalWatch &operator=(const TSignalWatch &) = delete;

    // False when no pipe could be made (no descriptor left): no handler is installed then.
    bool IsWatching() const { return m_notifier != nullptr; }

private:
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::pair<int, struct sigaction>> m_old;
};
