/*
 * Simulates a CNC on a pseudo-terminal. Create opens the master side, holds the slave (the device
 * the PC opens) as a gate handle, and watches the device's opens, closes and writes with inotify.
 * Run then loops on ppoll over the master, a wake pipe and the inotify handle. Bytes from the PC
 * pass through ReceiveByte, which models a buffer worked off at DrainRate and queues XOFF/XON at
 * the water marks. WriteToPc sends queued control bytes at once and the coded punch one frame per
 * character at Baud, while the PC's output is held and let go with tcflow on the gate handle.
 * Other threads call Send, Punch, Stop and the getters; they share state under m_mutex, nudge the
 * loop through the wake pipe, and Create must come before Run.
 */
#include "tools/vcnc/VirtualCnc.h"

#include "transfer/RSCoding.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// The handles of every process on Device, but for Own of this one; -1 when /proc cannot be read.
int OpenHandles(const std::string &device, int own)
{
    // Without /proc the caller cannot check its own tally, so -1 tells it to keep that tally as it
    // is.
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return -1;
    const long self = long(::getpid());
    int count = 0;
    while (const dirent *p = ::readdir(proc)) {
        char *end = nullptr;
        // Only all-digit names are processes; names such as self or net stop strtol before their
        // end and are skipped.
        const long pid = std::strtol(p->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        const std::string folder = std::string("/proc/") + p->d_name + "/fd/";
        DIR *fds = ::opendir(folder.c_str());
        if (!fds)
            continue; // gone meanwhile, or not ours to look at
        while (const dirent *f = ::readdir(fds)) {
            char target[512];
            // readlink adds no terminator, so exactly the n bytes it wrote are compared with the
            // device path.
            const ssize_t n = ::readlink((folder + f->d_name).c_str(), target, sizeof target);
            if (n <= 0 || std::string_view(target, std::size_t(n)) != device)
                continue;
            // Handles of other processes count whatever their number; in this process only the
            // handle numbered own (the gate) is left out, so a port opened on the device within
            // the same process still counts.
            if (pid != self || std::atoi(f->d_name) != own)
                ++count;
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return count;
}

// How long the line stays quiet after the PC let go before the CNC ends: the kernel hands on
// what the PC wrote a moment later.
constexpr double LeaveQuietSeconds = 0.05;

// The ASCII DC1 and DC3 codes, used both to pace the PC and to be paced by it.
constexpr unsigned char Xon = 17;
constexpr unsigned char Xoff = 19;

// Reads errno when called, so it must be built right after the failing call, before anything else
// can change errno.
std::runtime_error SystemError(const std::string &what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Raw mode, so that no echo, line editing or character translation touches the bytes; a handle
// whose attributes cannot be read is left as it is.
void MakeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
}

// Accepts only a whole decimal text: empty text, trailing characters or a value out of range of
// long fail, and value is left untouched on failure.
bool ParseLong(const std::string &text, long &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    value = v;
    return true;
}

// As ParseLong, for a rate: besides bad text, !(v >= 0) rejects negative values and NaN alike.
bool ParseDouble(const std::string &text, double &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(v >= 0))
        return false;
    value = v;
    return true;
}

} // namespace

// One key=value line per figure in a fixed order, the elapsed time rounded to whole milliseconds,
// e.g. 12.6 ms prints as elapsed_ms=13.
std::string TVcncStats::ToText() const
{
    std::ostringstream out;
    out << "rx_bytes=" << RxBytes << '\n'
        << "tx_bytes=" << TxBytes << '\n'
        << "bytes_after_xoff=" << BytesAfterXoff << '\n'
        << "max_bytes_after_xoff=" << MaxBytesAfterXoff << '\n'
        << "overflows=" << Overflows << '\n'
        << "xoff_sent=" << XoffSent << '\n'
        << "xon_sent=" << XonSent << '\n'
        << "xoff_received=" << XoffReceived << '\n'
        << "xon_received=" << XonReceived << '\n'
        << "punch_bytes=" << PunchBytes << '\n'
        << "punch_done=" << (PunchDone ? 1 : 0) << '\n'
        << "elapsed_ms=" << static_cast<long long>(std::llround(ElapsedMs)) << '\n';
    return out.str();
}

// Zero (or a non-positive frame size) means a default. E.g. BufferSize 100 with no marks gives
// HighWater 75 and LowWater 25; BufferSize 1 gives HighWater 1 and LowWater 0.
TVirtualCnc::TVirtualCnc(TVcncOptions options) : m_opt(std::move(options))
{
    if (m_opt.FrameBits <= 0)
        m_opt.FrameBits = 10;
    if (m_opt.BufferSize == 0)
        m_opt.BufferSize = 1;
    if (m_opt.HighWater == 0)
        m_opt.HighWater = std::max<std::size_t>(1, m_opt.BufferSize * 3 / 4);
    if (m_opt.LowWater == 0)
        m_opt.LowWater = m_opt.BufferSize / 4;
    // The clamps keep both marks within the buffer and LowWater below HighWater, so an XON can
    // follow an XOFF; HighWater is at least 1 here, so HighWater - 1 cannot wrap around.
    m_opt.HighWater = std::min(m_opt.HighWater, m_opt.BufferSize);
    m_opt.LowWater = std::min(m_opt.LowWater, m_opt.HighWater - 1);
}

TVirtualCnc::~TVirtualCnc()
{
    // Closes each handle Create got as far as opening; those still negative are skipped.
    for (int fd : {m_notify, m_gate, m_master, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
    if (!m_opt.LinkPath.empty() && !m_devicePath.empty())
        ::unlink(m_opt.LinkPath.c_str());
}

// Seconds on the monotonic clock, so wall-clock changes never bend the line's deadlines; only
// differences between two values mean anything.
double TVirtualCnc::Now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Builds everything Run needs and throws std::runtime_error at the first failure: the punch (the
// file, then any request program, each coded), the pseudo-terminal, the gate handle, the wake
// pipe, the inotify watch and the optional link.
void TVirtualCnc::Create()
{
    if (!m_opt.SendFile.empty()) {
        std::ifstream in(m_opt.SendFile, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + m_opt.SendFile);
        // Read whole and in binary, so the bytes reach Coded unchanged.
        const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        m_punch = Coded(raw);
    }
    if (!m_opt.Request.empty())
        m_punch += Coded(RequestProgram(m_opt.Request, m_opt.RequestNumber));
    // An empty punch counts as done from the start.
    m_stats.PunchBytes = m_punch.size();
    m_stats.PunchDone = m_punch.empty();

    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        throw SystemError("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        throw SystemError("grantpt/unlockpt");
    char name[256];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        throw SystemError("ptsname");
    // The name the PC opens; OpenHandles compares /proc links against it.
    m_devicePath = name;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Non-blocking, so a write to a full PC input returns at once and WriteToPc keeps the rest for
    // a later turn.
    MakeRaw(m_master);

    // Holding the device open keeps it from hanging up between two opens of the PC, and gives
    // the handle on which the PC's output is stopped and started to pace the line.
    m_gate = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_gate < 0)
        throw SystemError(std::string("open ") + name);
    MakeRaw(m_gate);

    // The wake pipe lets Stop, Wake and Send break Run's ppoll; non-blocking, so a full pipe never
    // blocks a caller and Run can read it empty.
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        throw SystemError("pipe");
    // Without inotify (m_notify ends up -1 here or after a failed watch) Run polls two handles
    // only and no open is ever counted, so no punch goes out.
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // IN_MODIFY comes in the writer's own write call, long before the kernel hands the bytes
    // to this side: it is what stops the PC's output in time when the line is paced.
    const std::uint32_t events = IN_OPEN | IN_CLOSE | (m_opt.Baud > 0 ? IN_MODIFY : 0);
    if (m_notify >= 0 && ::inotify_add_watch(m_notify, name, events) < 0) {
        ::close(m_notify);
        m_notify = -1;
    }

    if (!m_opt.LinkPath.empty()) {
        struct stat st {
        };
        // An existing link is replaced, but any other kind of file at the path makes Create throw
        // rather than delete it.
        if (::lstat(m_opt.LinkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                throw std::runtime_error(m_opt.LinkPath + " exists and is no symbolic link");
            ::unlink(m_opt.LinkPath.c_str());
        }
        if (::symlink(name, m_opt.LinkPath.c_str()) != 0)
            throw SystemError("symlink " + m_opt.LinkPath);
    }
}

void TVirtualCnc::Stop()
{
    // Only a write: callable from a signal handler.
    if (m_wake[1] >= 0) {
        // Run sets m_stop when an 's' is among the bytes it reads, so a stop is not lost among
        // wake bytes.
        const char c = 's';
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

void TVirtualCnc::Wake()
{
    if (m_wake[1] >= 0) {
        // A 'w' only wakes ppoll, so that Run works out its timeout and write interest again after
        // another thread changed shared state.
        const char c = 'w';
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

// Queued with the flow-control bytes, ahead of the punch, and sent unpaced at the next turn of
// Run.
void TVirtualCnc::Send(const std::string &bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_control += bytes;
    }
    Wake();
}

void TVirtualCnc::WriteFromPc(const std::string &bytes)
{
    // The device held open here shares the PC's output queue.
    std::size_t done = 0;
    // Loops until every byte is written, waiting in poll while the queue is full; EINTR retries
    // and any other error throws.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_gate, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{m_gate, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            throw SystemError("write");
        }
    }
}

// Calls EncodeStep with the chosen coding until the input is empty, so each call must take bytes
// off inBuffer or the loop would not end; then TrailingNuls NUL bytes are appended, none for a
// negative count.
std::string TVirtualCnc::Coded(const std::string &text) const
{
    QByteArray inBuffer(text.data(), qsizetype(text.size()));
    QByteArray outBuffer;
    while (!inBuffer.isEmpty())
        EncodeStep(m_opt.Coding, inBuffer, outBuffer);
    std::string coded(outBuffer.constData(), std::size_t(outBuffer.size()));
    coded.append(std::size_t(std::max(0, m_opt.TrailingNuls)), '\0');
    return coded;
}

std::string TVirtualCnc::RequestProgram(const std::string &request, int requestNumber)
{
    // E.g. request "LIST" with number 9999 gives the lines %, O9999, (LIST), M30 and %, each ended
    // by CR LF.
    return "%\r\nO" + std::to_string(requestNumber) + "\r\n(" + request + ")\r\nM30\r\n%\r\n";
}

// Adds coded text to the punch from any thread while Run may be sending; the coding runs outside
// the lock.
void TVirtualCnc::Punch(const std::string &text)
{
    const std::string coded = Coded(text);
    {
        std::lock_guard lock(m_mutex);
        // What has gone is not kept: a CNC that punches all day stays small.
        if (m_punchPos >= m_punch.size()) {
            m_punch.clear();
            m_punchPos = 0;
        }
        m_punch += coded;
        // PunchBytes counts all text ever queued, so after a clear it exceeds what m_punch holds.
        m_stats.PunchBytes += coded.size();
        m_stats.PunchDone = false;
    }
    Wake();
}

void TVirtualCnc::PunchRequest(const std::string &request, int requestNumber)
{
    Punch(RequestProgram(request, requestNumber));
}

void TVirtualCnc::ClearReceived()
{
    std::lock_guard lock(m_mutex);
    // Only the bytes go; the counts in the stats stay.
    m_received.clear();
}

// While Run is going (ElapsedMs still 0 after a start) the elapsed time is worked out up to now;
// after Run it is the figure Run stored.
TVcncStats TVirtualCnc::Stats() const
{
    std::lock_guard lock(m_mutex);
    TVcncStats s = m_stats;
    if (m_start > 0 && s.ElapsedMs == 0)
        s.ElapsedMs = (Now() - m_start) * 1000.0;
    return s;
}

std::string TVirtualCnc::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

int TVirtualCnc::PeerOpens() const
{
    std::lock_guard lock(m_mutex);
    // The opens still counted as held, as WatchPeers keeps the tally.
    return m_peers;
}

std::vector<double> TVirtualCnc::XoffTimes() const
{
    std::lock_guard lock(m_mutex);
    // Monotonic times (see Now) at which each XOFF was queued, in order.
    return m_xoffTimes;
}

// The CNC works its buffer off at the drain rate; once below the low-water mark after an XOFF
// it sends XON. Called with the mutex held.
void TVirtualCnc::Drain(double now)
{
    // A rate of zero means the CNC works everything off at once, so the level stays 0 and never
    // reaches HighWater. E.g. level 300, rate 1000 bytes/s, 0.1 s passed: level 200.
    if (m_opt.DrainRate <= 0)
        m_level = 0;
    else
        m_level = std::max(0.0, m_level - m_opt.DrainRate * (now - m_lastDrain));
    m_lastDrain = now;
    // One XON per XOFF; the peak of bytes after XOFF is taken here, before the next XOFF resets
    // the count.
    if (m_xoffSent && m_level <= double(m_opt.LowWater)) {
        m_xoffSent = false;
        m_control.push_back(char(Xon));
        ++m_stats.XonSent;
        m_stats.MaxBytesAfterXoff = std::max(m_stats.MaxBytesAfterXoff, m_afterXoff);
    }
}

// Called with the mutex held.
void TVirtualCnc::ReceiveByte(unsigned char c, bool afterXoff)
{
    // Every byte counts as received, a byte lost to overflow too.
    ++m_stats.RxBytes;
    // afterXoff is fixed per read by Run, so only bytes of reads after the XOFF count against the
    // PC's reaction to it.
    if (afterXoff && m_xoffSent) {
        ++m_afterXoff;
        ++m_stats.BytesAfterXoff;
        m_stats.MaxBytesAfterXoff = std::max(m_stats.MaxBytesAfterXoff, m_afterXoff);
    }
    // XOFF/XON from the PC pause or resume the punch, and still go on into the buffer and
    // m_received like any other byte.
    if (m_opt.FlowControl) {
        if (c == Xoff) {
            ++m_stats.XoffReceived;
            m_pausedByPc = true;
        } else if (c == Xon) {
            ++m_stats.XonReceived;
            m_pausedByPc = false;
        }
    }
    // A negative RequestCode means no wait; nothing here clears m_requestSeen once it is set.
    if (m_opt.RequestCode >= 0 && c == m_opt.RequestCode)
        m_requestSeen = true;

    // With a drain rate a byte that would pass BufferSize is lost and counted: e.g. buffer 4,
    // level 3.5, the next byte would make 4.5 and is dropped.
    if (m_opt.DrainRate > 0 && m_level + 1 > double(m_opt.BufferSize)) {
        ++m_stats.Overflows;
        return;
    }
    if (m_opt.DrainRate > 0)
        m_level += 1;
    m_received.push_back(char(c));
    // XOFF goes once when the level reaches HighWater; queued in m_control, it leaves ahead of any
    // punch at the next WriteToPc.
    if (m_opt.FlowControl && !m_xoffSent && m_level >= double(m_opt.HighWater)) {
        m_xoffSent = true;
        m_afterXoff = 0;
        m_control.push_back(char(Xoff));
        ++m_stats.XoffSent;
        m_xoffTimes.push_back(Now());
    }
}

double TVirtualCnc::LineStart(double lineFree, double now)
{
    // The line's clock runs on absolute deadlines: characters follow each other one frame
    // apart from where the line stood, however late this thread wakes, so that it keeps the
    // line's rate. It never lags real time by more than CatchUp: after a pause of the sender
    // the line starts afresh, and the catch-up cannot turn into a burst of any length.
    return std::max(lineFree, now - CatchUp);
}

// Takes the control bytes and a slice of the punch under the lock, writes them to the master
// without it, then under the lock again puts back whatever the PC's full input did not take.
void TVirtualCnc::WriteToPc(double now)
{
    // E.g. 10 frame bits at 115200 baud: about 86.8 microseconds a character; unpaced, frame is 0
    // and is not used.
    const double frame = m_opt.Baud > 0 ? double(m_opt.FrameBits) / double(m_opt.Baud) : 0;
    std::string control;
    std::string punch;
    {
        std::lock_guard lock(m_mutex);
        // Flow-control bytes go at once; the punch waits for its turn on the line.
        control.swap(m_control);
        // The punch goes only to an open PC that has not paused it with XOFF, after the request
        // byte if one is awaited, and StartDelayMs after the latest open.
        const bool ready = m_punchPos < m_punch.size() && m_peers > 0 && !m_pausedByPc &&
                           (m_opt.RequestCode < 0 || m_requestSeen) &&
                           now >= m_peerOpenedAt + m_opt.StartDelayMs / 1000.0;
        if (ready && (m_opt.Baud <= 0 || now >= m_txFree)) {
            // At most 64 bytes a turn, so that one turn does not hold the line for long; paced,
            // fewer still.
            std::size_t n = std::min<std::size_t>(64, m_punch.size() - m_punchPos);
            if (m_opt.Baud > 0) {
                // Every character whose time has come, counted from where the line stood: a
                // late wake-up of this thread is made up for, not lost.
                const double start = LineStart(m_txFree, now);
                // The +1 sends the character whose frame begins now. E.g. frame 0.125 s (80 baud
                // at 10 bits), m_txFree 1.0, now 1.5: n = 4 + 1 = 5 and m_txFree becomes 1.625, a
                // little ahead of now.
                n = std::min(n, std::size_t((now - start) / frame) + 1);
                m_txFree = start + double(n) * frame;
            }
            punch = m_punch.substr(m_punchPos, n);
            m_punchPos += n;
        }
    }
    // Writes until done or the master refuses; EAGAIN on the non-blocking master ends it early
    // with the count written so far.
    auto put = [this](const std::string &bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += std::size_t(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break; // the PC's input is full: the rest waits
        }
        return done;
    };
    const std::size_t controlDone = put(control);
    // No punch byte goes while control bytes are left over, so XON/XOFF are never overtaken by the
    // punch.
    const std::size_t punchDone = controlDone == control.size() ? put(punch) : 0;

    std::lock_guard lock(m_mutex);
    m_stats.TxBytes += controlDone + punchDone;
    // Unsent control bytes go back in front of any queued since, keeping their order; unsent punch
    // bytes are taken back by moving m_punchPos and the line clock back by their count.
    m_control.insert(0, control.substr(controlDone));
    m_punchPos -= punch.size() - punchDone;
    if (m_opt.Baud > 0)
        m_txFree -= double(punch.size() - punchDone) * frame;
    m_stats.PunchDone = m_punchPos >= m_punch.size();
}

// Reads the non-blocking inotify handle until it comes up empty and, for each event under the
// lock, updates the gate, the peer tally and the time the PC left.
void TVirtualCnc::WatchPeers()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_notify, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n;) {
            // Events differ in length: each header is followed by len bytes of name, which the
            // step at the end of the loop skips.
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + i);
            std::lock_guard lock(m_mutex);
            // A write by the PC stops its output through the gate handle, so its queue is held
            // while Run paces what reaches the master.
            if ((e->mask & IN_MODIFY) && m_opt.Baud > 0) {
                if (!m_gateStopped) {
                    ::tcflow(m_gate, TCOOFF);
                    m_gateStopped = true;
                }
                // Opened again only once the bytes written have come through (or, should they
                // have come before this notice, after a short while).
                m_awaitBytesUntil = Now() + 0.002;
            }
            // Each open raises the tally, restarts StartDelayMs from now and cancels a pending
            // end.
            if (e->mask & IN_OPEN) {
                ++m_peers;
                m_peerSeen = true;
                m_leftAt = -1;
                m_peerOpenedAt = Now();
            } else if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                // The kernel merges a close into the one before it while neither has been read
                // (the PC's port and its lock let go together) where it may not have merged
                // the opens: what is still open is counted.
                m_peers = std::max(0, m_peers - 1);
                // The /proc count caps the tally: e.g. two opens but a single merged close notice
                // leave a tally of 1, /proc finds 0 handles, so it falls to 0.
                if (const int open = OpenHandles(m_devicePath, m_gate); open >= 0)
                    m_peers = std::min(m_peers, open);
                // With no PC left, its XOFF no longer holds the punch, the gate is opened, and
                // with ExitOnClose the quiet wait before Run ends begins.
                if (m_peers == 0) {
                    m_pausedByPc = false;
                    if (m_gateStopped) {
                        ::tcflow(m_gate, TCOON);
                        m_gateStopped = false;
                    }
                    if (m_opt.ExitOnClose && m_peerSeen)
                        m_leftAt = Now();
                }
            }
            i += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
}

// Runs until Stop, a ppoll failure or, with ExitOnClose, a quiet line after the PC left; each turn
// works out under the lock the earliest deadline and whether to write, waits in ppoll, then
// handles wake bytes, inotify events and PC input before WriteToPc.
void TVirtualCnc::Run()
{
    std::FILE *output = nullptr;
    if (!m_opt.OutputFile.empty()) {
        output = std::fopen(m_opt.OutputFile.c_str(), "wb");
        if (!output)
            throw SystemError("cannot write " + m_opt.OutputFile);
    }
    if (m_opt.Realtime) {
        sched_param param{};
        // The lowest FIFO priority already runs ahead of normal threads; max keeps the priority at
        // 1 or more.
        param.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO));
        // Refused without the right to it: the loop then runs at normal priority.
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }
    const bool paced = m_opt.Baud > 0;
    const double frame = paced ? double(m_opt.FrameBits) / double(m_opt.Baud) : 0;
    {
        std::lock_guard lock(m_mutex);
        // All clocks start together, so the first character may go at once and the drain counts
        // from the start.
        m_start = Now();
        m_lastDrain = m_start;
        m_rxFree = m_start;
        m_txFree = m_start;
        m_stats.ElapsedMs = 0;
    }

    for (;;) {
        const double now = Now();
        double timeout = -1; // seconds
        // timeout stays -1 (wait without limit) until some deadline sets it; each later one can
        // only shorten it, and one already past gives zero.
        auto within = [&timeout](double t) {
            t = std::max(0.0, t);
            timeout = timeout < 0 ? t : std::min(timeout, t);
        };
        bool wantWrite = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                break;
            // After the PC left, Run ends once the line has been quiet since both the leaving and
            // the last read, and never while the gate holds the PC's output.
            if (m_leftAt >= 0) {
                const double quietUntil = std::max(m_leftAt, m_lastRead) + LeaveQuietSeconds;
                if (!m_gateStopped && now >= quietUntil)
                    break;
                within(quietUntil - now);
            }
            Drain(now);
            // The gate opens once the line has carried the last read (m_rxFree) and the short wait
            // set on a write notice is over.
            if (paced && m_gateStopped) {
                const double open = std::max(m_rxFree, m_awaitBytesUntil);
                if (now >= open) {
                    ::tcflow(m_gate, TCOON);
                    m_gateStopped = false;
                } else {
                    within(open - now);
                }
            }
            // Wakes when the drain should reach LowWater, so the XON is not late: e.g. level 3000,
            // LowWater 1024, 9600 bytes/s gives about 0.206 s.
            if (m_xoffSent && m_opt.DrainRate > 0)
                within((m_level - double(m_opt.LowWater)) / m_opt.DrainRate + 1e-4);
            wantWrite = !m_control.empty();
            if (m_punchPos < m_punch.size() && m_peers > 0 && !m_pausedByPc &&
                (m_opt.RequestCode < 0 || m_requestSeen)) {
                const double start = m_peerOpenedAt + m_opt.StartDelayMs / 1000.0;
                // The same conditions as in WriteToPc, so POLLOUT is asked for only when a write
                // would send something; paced, the line must also be free.
                const double at = std::max(start, paced ? m_txFree : start);
                if (now >= at)
                    wantWrite = true;
                else
                    within(at - now);
            }
        }

        // POLLIN on the master is always watched; POLLOUT only when there is something to send, as
        // a writable master would end ppoll at once.
        pollfd fds[3] = {{m_master, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                         {m_wake[0], POLLIN, 0},
                         {m_notify, POLLIN, 0}};
        const int count = m_notify >= 0 ? 3 : 2;
        // Microseconds, not milliseconds: a character of a 115200 baud line lasts 87 us.
        timespec ts{};
        // E.g. 0.0025 s gives 0 s and 2500000 ns.
        if (timeout >= 0) {
            ts.tv_sec = time_t(timeout);
            ts.tv_nsec = long((timeout - double(ts.tv_sec)) * 1e9);
        }
        const int ready = ::ppoll(fds, nfds_t(count), timeout < 0 ? nullptr : &ts, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const double then = Now();

        // The pipe is read empty, so one return of ppoll takes in every pending wake; a 'w' only
        // brings the loop round again.
        if (fds[1].revents & POLLIN) {
            char buf[64];
            ssize_t n;
            while ((n = ::read(m_wake[0], buf, sizeof buf)) > 0) {
                if (std::memchr(buf, 's', std::size_t(n))) {
                    std::lock_guard lock(m_mutex);
                    m_stop = true;
                }
            }
        }
        if (count == 3 && (fds[2].revents & POLLIN))
            WatchPeers();

        if (fds[0].revents & POLLIN) {
            // Stop the PC's output first: the line carries one character per frame.
            if (paced && !m_gateStopped) {
                ::tcflow(m_gate, TCOOFF);
                m_gateStopped = true;
            }
            unsigned char buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_lastRead = then;
                Drain(then);
                // Bytes that come in the same read as the one that fills the buffer up to the
                // XOFF mark were there before the XOFF left: only later reads count after it.
                const bool afterXoff = m_xoffSent;
                for (ssize_t i = 0; i < n; ++i)
                    ReceiveByte(buf[i], afterXoff);
                if (output) {
                    // Kept current, so that the file can be watched while the line runs.
                    std::fwrite(buf, 1, std::size_t(n), output);
                    std::fflush(output);
                }
                if (paced) {
                    // The line is busy n frames past where it stood: e.g. 4 bytes at 0.125 s a
                    // frame from 2.0 give 2.5. The bytes a write notice waited for have come, so
                    // only m_rxFree keeps the gate shut now.
                    m_rxFree = LineStart(m_rxFree, then) + frame * double(n);
                    m_awaitBytesUntil = 0;
                }
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Nobody holds the device (our own handle is gone): wait without spinning.
            ::usleep(20000);
        }
        // Also right after a read, so that an XOFF leaves without waiting for another turn.
        WriteToPc(then);
    }

    // A held gate is opened on the way out, so the PC's output is not left stopped.
    if (m_gateStopped) {
        ::tcflow(m_gate, TCOON);
        m_gateStopped = false;
    }
    if (output)
        std::fclose(output);
    std::lock_guard lock(m_mutex);
    // The final elapsed time, and the peak of bytes after XOFF including an XOFF still unanswered.
    m_stats.ElapsedMs = (Now() - m_start) * 1000.0;
    m_stats.MaxBytesAfterXoff = std::max(m_stats.MaxBytesAfterXoff, m_afterXoff);
    m_stop = false; // Run may be called again
    m_leftAt = -1;
}

std::string VcncUsage()
{
    // Lists each option that ParseVcncArguments accepts.
    return "Usage: vespira-vcnc [options]\n"
           "A virtual CNC on a pseudo-terminal. Prints device=PATH; open that path as the serial\n"
           "port. On exit prints its figures as key=value lines.\n"
           "\n"
           "  --link PATH          also make the symbolic link PATH to the device\n"
           "  --baud N             pace the line at N baud (0: unpaced; default 0)\n"
           "  --frame-bits N       bits per character on the wire (default 10, 8N1)\n"
           "  --realtime           run at a real-time priority where allowed (keeps a paced\n"
           "                       line accurate on a busy machine)\n"
           "Receiving:\n"
           "  --buffer N           receive buffer size in bytes (default 4096)\n"
           "  --drain RATE         bytes per second the CNC works off (default 0: at once)\n"
           "  --high N             send XOFF at N bytes waiting (default 3/4 of the buffer)\n"
           "  --low N              send XON at N bytes waiting (default 1/4 of the buffer)\n"
           "  --no-flow            no XON/XOFF in either direction\n"
           "  --output FILE        store what was received\n"
           "Sending (punch):\n"
           "  --send FILE          punch this file\n"
           "  --coding C           none, iso or eia (default none)\n"
           "  --request-code N     wait for byte N from the PC before punching\n"
           "  --delay MS           start punching MS ms after the PC opened the line\n"
           "  --trailing-nuls N    NUL characters after the file\n"
           "  --request TEXT       instead of a file, punch a request program for a served\n"
           "                       machine, its comment TEXT (\"O1234\", \"O1234 N500\",\n"
           "                       \"LIST\"); the answer is received (see --output)\n"
           "  --request-number N   the program number of the request (default 9999)\n"
           "Ending:\n"
           "  --stay               keep serving after the PC closes the line (end with a signal)\n"
           "  --stats FILE         write the figures to FILE instead of standard output\n"
           "  --help               this text\n";
}

// Reads args in order into options, statsFile and help; at the first bad argument it puts the
// reason in message and returns false. A later option overrides an earlier one, and options not
// given keep what the caller passed in.
bool ParseVcncArguments(const std::vector<std::string> &args, TVcncOptions &options,
                        std::string &statsFile, bool &help, std::string &message)
{
    help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Takes the next argument and advances i past it, so an option's value is never read as an
        // option.
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                message = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // Also enforces a lower bound: e.g. --buffer 0 fails as not a valid number.
        auto number = [&](long &out, long min) {
            std::string text;
            if (!value(text))
                return false;
            if (!ParseLong(text, out) || out < min) {
                message = a + ": not a valid number: " + text;
                return false;
            }
            return true;
        };
        long n = 0;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--link") {
            if (!value(options.LinkPath))
                return false;
        } else if (a == "--baud") {
            if (!number(n, 0))
                return false;
            options.Baud = n;
        } else if (a == "--frame-bits") {
            if (!number(n, 1))
                return false;
            options.FrameBits = int(n);
        } else if (a == "--buffer") {
            if (!number(n, 1))
                return false;
            options.BufferSize = std::size_t(n);
        } else if (a == "--drain") {
            std::string text;
            if (!value(text))
                return false;
            if (!ParseDouble(text, options.DrainRate)) {
                message = a + ": not a valid rate: " + text;
                return false;
            }
        } else if (a == "--high") {
            if (!number(n, 1))
                return false;
            options.HighWater = std::size_t(n);
        } else if (a == "--low") {
            if (!number(n, 0))
                return false;
            options.LowWater = std::size_t(n);
        } else if (a == "--no-flow") {
            options.FlowControl = false;
        } else if (a == "--output") {
            if (!value(options.OutputFile))
                return false;
        } else if (a == "--send") {
            if (!value(options.SendFile))
                return false;
        } else if (a == "--coding") {
            std::string text;
            if (!value(text))
                return false;
            if (text == "none" || text == "0")
                options.Coding = 0;
            else if (text == "iso" || text == "1")
                options.Coding = 1;
            else if (text == "eia" || text == "2")
                options.Coding = 2;
            else {
                message = "--coding: none, iso or eia";
                return false;
            }
        } else if (a == "--request-code") {
            if (!number(n, 0))
                return false;
            if (n > 255) {
                message = "--request-code: a byte, 0 to 255";
                return false;
            }
            options.RequestCode = int(n);
        } else if (a == "--delay") {
            if (!number(n, 0))
                return false;
            options.StartDelayMs = int(n);
        } else if (a == "--trailing-nuls") {
            if (!number(n, 0))
                return false;
            options.TrailingNuls = int(n);
        } else if (a == "--request") {
            if (!value(options.Request))
                return false;
            // The text goes between the parentheses of the request program, so parentheses or line
            // ends in it would break the program's lines.
            if (options.Request.empty() ||
                options.Request.find_first_of("()\r\n") != std::string::npos) {
                message = "--request: the words of a comment, without parentheses";
                return false;
            }
        } else if (a == "--request-number") {
            if (!number(n, 1))
                return false;
            if (n > 99999999) {
                message = "--request-number: a program number, 1 to 99999999";
                return false;
            }
            options.RequestNumber = int(n);
        } else if (a == "--realtime") {
            options.Realtime = true;
        } else if (a == "--stay") {
            options.ExitOnClose = false;
        } else if (a == "--stats") {
            if (!value(statsFile))
                return false;
        } else {
            message = "unknown option " + a;
            return false;
        }
    }
    if (!options.SendFile.empty() && !options.Request.empty()) {
        // Punched in one go they would reach the PC as one program.
        message = "--send and --request: one punch at a time";
        return false;
    }
    // Checked only when --high was given, as zero means a default: e.g. --buffer 100 --low 90
    // passes here and the constructor lowers LowWater to 74.
    if (options.HighWater > 0 && options.LowWater >= options.HighWater) {
        message = "--low must be below --high";
        return false;
    }
    return true;
}
