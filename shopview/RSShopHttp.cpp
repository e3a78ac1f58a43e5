/*
 * Serves the shop's state over HTTP with cpp-httplib: a page at "/", JSON at /api/machines,
 * /api/machines/NAME and /api/events, and metrics at /metrics. Every route is read-only and, when
 * a token is set, behind a bearer token. TShopHttp owns a TImpl that Start creates and Stop
 * destroys. TImpl configures the server, binds, and runs two threads: the listener, which hands
 * each accepted connection to a TBoundedQueue of workers, and the watch, which each second shuts
 * down connections older than their limit. Handlers run on the workers and count each result in
 * TShopHttp's counters, which /metrics reports alongside the state's metrics.
 */
#include "shopview/RSShopHttp.h"

#include "serve/RSShopState.h"

#include <QDir>
#include <QJsonDocument>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace
{

// The connections cpp-httplib accepts, answered by a fixed number of workers. The accepting
// thread waits while every worker is busy and one connection waits, so that what a flood of
// clients holds is bounded: the connections of the workers, one waiting, and the listening
// socket's backlog, which the system keeps.
class TBoundedQueue final : public httplib::TaskQueue
{
public:
    // The workers start at once and run Work until shutdown; Start makes sure there is at least
    // one.
    explicit TBoundedQueue(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { Work(); });
    }
    ~TBoundedQueue() override = default;

    // Blocks the listener while a job is already waiting, so at most one connection waits for a
    // worker. After shutdown it no longer blocks, so the listener can finish.
    void enqueue(std::function<void()> fn) override
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_jobs.empty() || m_shutdown; });
        m_jobs.push_back(std::move(fn));
        m_work.notify_one();
    }

    // Sets the flag under the lock, wakes both waits, then joins every worker. Workers empty the
    // queue before returning, so this ends only after queued jobs have run.
    void shutdown() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_shutdown = true;
        }
        m_work.notify_all();
        m_room.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
                // Connections taken before the stop are still answered and closed.
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // The queue has room again once a job is taken, so a listener blocked in enqueue can
            // go on.
            m_room.notify_one();
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_shutdown = false;
};

// The peer of a connected socket, or empty when it is none.
std::string PeerOf(int fd)
{
    // The peer address's raw bytes become the string, so two peers compare equal only when their
    // address bytes match. getpeername fails for a socket that is not connected, which gives the
    // empty string.
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return {};
    return std::string(reinterpret_cast<const char *>(&peer), size);
}

bool SameAddress(const sockaddr_storage &a, socklen_t sizeA, const sockaddr_storage &b,
                 socklen_t sizeB)
{
    // Byte comparison of the whole stored address, port included. Addresses of different sizes
    // never match.
    return sizeA == sizeB && std::memcmp(&a, &b, sizeA) == 0;
}

} // namespace

// A length mismatch sets diff on its own, and the shorter side counts as zero bytes beyond its
// end. For example, "abc" against "abcd" differs both by size and at the fourth byte. An empty
// expected token never matches, even an empty given one.
bool SameToken(const QByteArray &given, const QByteArray &expected)
{
    // Every byte of the longer one is looked at, whatever agrees.
    const qsizetype n = std::max(given.size(), expected.size());
    unsigned diff = given.size() == expected.size() ? 0 : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const auto a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0u;
        const auto b = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0u;
        diff |= a ^ b;
    }
    return diff == 0 && !expected.isEmpty();
}

// cpp-httplib's server and its threads. cpp-httplib bounds a head's line and a body's length but
// not the time a client takes to send them: connections are cut by the watch, which every
// second looks at the process's sockets that are connections to the listening address, and
// shuts those down that have lived longer than their time. A connection serves one request.
class TShopHttp::TImpl
{
public:
    explicit TImpl(TShopHttp &front) : m_front(front) {}

    bool Start(QString &problem);
    void Stop();

private:
    void Routes();
    bool Authorized(const httplib::Request &req, httplib::Response &res);
    void Json(httplib::Response &res, const QByteArray &body, const char *type);
    void Watch();
    void CutOldConnections();

    TShopHttp &m_front;
    httplib::Server m_server;
    std::thread m_listener;
    std::thread m_watch;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_stopping = false;
    int m_listenFd = -1;
    sockaddr_storage m_local{};
    socklen_t m_localSize = 0;
    // Connections seen by the watch: descriptor and peer, and since when.
    std::map<std::pair<int, std::string>, std::chrono::steady_clock::time_point> m_seen;
};

bool TShopHttp::TImpl::Start(QString &problem)
{
    const TShopHttpSettings &s = m_front.m_settings;
    const int workers = std::max(1, s.Workers);
    // cpp-httplib calls this to make its task queue, so every accepted connection goes through
    // TBoundedQueue.
    m_server.new_task_queue = [workers] { return new TBoundedQueue(workers); };
    m_server.set_read_timeout(s.ReadSeconds, 0);
    m_server.set_write_timeout(s.ReadSeconds, 0);
    // One request per connection, so the watch's age limit bounds the whole life of a request.
    m_server.set_keep_alive_max_count(1);
    m_server.set_payload_max_length(size_t(s.MaxBodyBytes));
    // Called for the listening socket while cpp-httplib creates it. This is how m_listenFd learns
    // the descriptor that CutOldConnections skips and getsockname reads.
    m_server.set_socket_options([this](int fd) {
        m_listenFd = fd;
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    m_server.set_address_family(s.Address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6
                                                                                      : AF_INET);
    Routes();
    const std::string host = s.Address.toString().toStdString();
    int port = s.Port;
    // Port 0 asks the system for a free port, which bind_to_any_port returns. A failed bind to a
    // given port becomes -1, so both paths share the check below.
    if (port == 0)
        port = m_server.bind_to_any_port(host);
    else if (!m_server.bind_to_port(host, port))
        port = -1;
    if (port <= 0) {
        // errno is read right after the failed bind. The message shows the port that was asked
        // for, which is 0 when any port was asked.
        problem = TShopHttp::tr("The web page cannot listen on %1 port %2: %3")
                      .arg(s.Address.toString())
                      .arg(s.Port)
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The actual port, which differs from the settings when 0 was asked.
    m_front.m_port = quint16(port);
    m_localSize = sizeof m_local;
    // Without the local address the watch cannot match connections, so a zero size makes
    // CutOldConnections do nothing.
    if (m_listenFd < 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&m_local), &m_localSize) != 0)
        m_localSize = 0;
    // The watch is started only after binding succeeded.
    m_listener = std::thread([this] { m_server.listen_after_bind(); });
    m_watch = std::thread([this] { Watch(); });
    return true;
}

// The watch is stopped only after the listener thread has ended, so it goes on cutting old
// connections for as long as that takes.
void TShopHttp::TImpl::Stop()
{
    if (m_listener.joinable()) {
        m_server.stop();
        m_listener.join();
    }
    {
        const std::lock_guard lock(m_watchMutex);
        m_stopping = true;
    }
    m_watchWake.notify_all();
    if (m_watch.joinable())
        m_watch.join();
}

// Wakes every second, or at once when Stop sets m_stopping; wait_for returns true only for the
// stop, which ends the loop. The lock is held while CutOldConnections runs, so Stop waits for a
// scan in progress.
void TShopHttp::TImpl::Watch()
{
    std::unique_lock lock(m_watchMutex);
    while (!m_watchWake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopping; }))
        CutOldConnections();
}

// Lists the process's descriptors under /proc/self/fd, a Linux directory, and keeps those whose
// local address is the listening one and that have a peer. Each is keyed by descriptor and peer
// bytes. A key seen in the previous scan keeps its first time, and a new one starts now. Keys not
// seen again drop out when the new map replaces the old. Example: with a 30-second limit, a
// connection first seen at t is shut down by the first scan at or after t+30.
void TShopHttp::TImpl::CutOldConnections()
{
    if (m_localSize == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::seconds(m_front.m_settings.ConnectionSeconds);
    std::map<std::pair<int, std::string>, std::chrono::steady_clock::time_point> seen;
    const QStringList fds = QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System);
    for (const QString &name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok || fd == m_listenFd)
            continue;
        sockaddr_storage local{};
        socklen_t size = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &size) != 0 ||
            !SameAddress(local, size, m_local, m_localSize))
            continue;
        std::string peer = PeerOf(fd);
        if (peer.empty())
            continue;
        auto key = std::make_pair(fd, std::move(peer));
        const auto it = m_seen.find(key);
        const auto since = it == m_seen.end() ? now : it->second;
        // A connection cut here is not carried into the new map. If its descriptor is still open
        // at the next scan, it is seen as new.
        if (now - since >= limit) {
            // The same connection still: a descriptor taken by a new one has another peer.
            if (PeerOf(fd) == key.second) {
                ::shutdown(fd, SHUT_RDWR);
                // Reported as timed_out by Counters.
                ++m_front.m_dropped;
            }
            continue;
        }
        seen.emplace(std::move(key), since);
    }
    m_seen.swap(seen);
}

// With no token set, every request passes. Otherwise the header must start with "Bearer " and the
// trimmed rest must match the token. On failure the response is filled with 401 and a challenge,
// and the caller writes nothing more.
bool TShopHttp::TImpl::Authorized(const httplib::Request &req, httplib::Response &res)
{
    const QByteArray &token = m_front.m_settings.Token;
    if (token.isEmpty())
        return true;
    const QByteArray header = QByteArray::fromStdString(req.get_header_value("Authorization"));
    const QByteArray prefix = "Bearer "_ba;
    const bool given = header.startsWith(prefix);
    if (given && SameToken(header.mid(prefix.size()).trimmed(), token))
        return true;
    ++m_front.m_unauthorized;
    res.status = 401;
    res.set_header("WWW-Authenticate", "Bearer");
    res.set_content("Unauthorized\n", "text/plain; charset=utf-8");
    // A page that has no token yet asks for it; only a wrong one is told.
    if (given)
        emit m_front.Refused(QString::fromStdString(req.remote_addr));
    return false;
}

void TShopHttp::TImpl::Json(httplib::Response &res, const QByteArray &body, const char *type)
{
    ++m_front.m_ok;
    res.set_header("Cache-Control", "no-store");
    // Also used for the metrics text. Counts the request as ok and forbids caching of the answer.
    res.set_content(body.constData(), size_t(body.size()), type);
}

void TShopHttp::TImpl::Routes()
{
    const TShopState &state = m_front.m_state;
    // Sent with every answer, the error answers included.
    m_server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                  {"Referrer-Policy", "no-referrer"},
                                  {"X-Frame-Options", "DENY"}});
    m_server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        // Runs before any route. More header fields than the settings allow gets 431, and any
        // method but GET or HEAD gets 405; both count as refused.
        if (req.headers.size() > size_t(m_front.m_settings.MaxHeaders)) {
            ++m_front.m_refused;
            res.status = 431;
            res.set_content("Too many header fields\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Read-only: nothing but reading is taken.
        if (req.method != "GET" && req.method != "HEAD") {
            ++m_front.m_refused;
            res.status = 405;
            res.set_header("Allow", "GET, HEAD");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Counts the error answers by status: 404 as not found, and 400, 413 and 414 as refused.
    m_server.set_error_handler([this](const httplib::Request &, httplib::Response &res) {
        if (res.status == 404)
            ++m_front.m_notFound;
        else if (res.status == 413 || res.status == 400 || res.status == 414)
            ++m_front.m_refused;
    });
    // The page holds no data of the shop: it asks for the token when the interface wants one.
    m_server.Get("/", [this](const httplib::Request &, httplib::Response &res) {
        ++m_front.m_ok;
        res.set_header("Cache-Control", "no-store");
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'unsafe-inline'; style-src "
                       "'unsafe-inline'; connect-src 'self'; img-src data:");
        res.set_content(m_front.m_page.constData(), size_t(m_front.m_page.size()),
                        "text/html; charset=utf-8");
    });
    m_server.Get("/api/machines",
                 [this, &state](const httplib::Request &req, httplib::Response &res) {
                     if (Authorized(req, res))
                         Json(res, MachinesDocument(state), "application/json");
                 });
    m_server.Get(R"(/api/machines/(.+))", [this, &state](const httplib::Request &req,
                                                         httplib::Response &res) {
        if (!Authorized(req, res))
            return;
        const auto machine = state.Machine(QString::fromStdString(req.matches[1].str()));
        if (!machine) {
            ++m_front.m_notFound;
            res.status = 404;
            res.set_content("{\"error\":\"no such machine\"}", "application/json");
            return;
        }
        Json(res, QJsonDocument(MachineJson(*machine)).toJson(QJsonDocument::Compact),
             "application/json");
    });
    m_server.Get(
        "/api/events", [this, &state](const httplib::Request &req, httplib::Response &res) {
            if (!Authorized(req, res))
                return;
            bool ok = true;
            qint64 since = 0;
            // A missing since means 0, which gives every event held. A value that is not a whole
            // number, or is negative, gets 400.
            if (req.has_param("since"))
                since = QString::fromStdString(req.get_param_value("since")).toLongLong(&ok);
            if (!ok || since < 0) {
                ++m_front.m_refused;
                res.status = 400;
                res.set_content("{\"error\":\"since takes an event number\"}", "application/json");
                return;
            }
            Json(res, EventsDocument(state, since), "application/json");
        });
    // The state's metrics, then this server's request counters, then the counters m_extra returns
    // when it is set.
    m_server.Get("/metrics", [this, &state](const httplib::Request &req, httplib::Response &res) {
        if (Authorized(req, res))
            Json(res,
                 MetricsText(state,
                             m_front.Counters() +
                                 (m_front.m_extra ? m_front.m_extra() : QList<TExtraCounter>())),
                 "text/plain; version=0.0.4; charset=utf-8");
    });
}

TShopHttp::TShopHttp(const TShopState &state, TShopHttpSettings settings, QByteArray page,
                     QObject *parent)
    : QObject(parent), m_state(state), m_settings(std::move(settings)), m_page(std::move(page))
{
}

TShopHttp::~TShopHttp()
{
    Stop();
}

// Starting twice keeps the running server. A failed start drops the TImpl, so Start can be called
// again.
bool TShopHttp::Start(QString &problem)
{
    if (m_impl)
        return true;
    m_impl = std::make_unique<TImpl>(*this);
    if (!m_impl->Start(problem)) {
        m_impl.reset();
        return false;
    }
    return true;
}

// Also run by the destructor, so the threads are joined before the members they use go away.
void TShopHttp::Stop()
{
    if (m_impl) {
        m_impl->Stop();
        m_impl.reset();
    }
}

QList<TExtraCounter> TShopHttp::Counters() const
{
    const char *name = "vespira_http_requests_total";
    const char *help = "Requests to the web page, the JSON interface and the metrics, by result.";
    // Five rows of one name in a row, so MetricsText writes a single header for them. m_dropped,
    // the count of connections the watch cut, is reported as timed_out.
    return {{name, help, "result=\"ok\""_ba, m_ok.load()},
            {name, help, "result=\"unauthorized\""_ba, m_unauthorized.load()},
            {name, help, "result=\"not_found\""_ba, m_notFound.load()},
            {name, help, "result=\"refused\""_ba, m_refused.load()},
            {name, help, "result=\"timed_out\""_ba, m_dropped.load()}};
}
