#pragma once

#include "shopview/RSShopFormat.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TShopState;

// Where the HTTP front listens and the token it asks for.
struct TShopHttpSettings {
    QHostAddress Address = QHostAddress::LocalHost;
    quint16 Port = 0; // 0: any free port
    QByteArray Token; // empty: none asked for (loopback only)
    // Bounds: workers answering at once (also the connections taken at once), a connection's
    // whole life, the bytes of a request's body and the lines of its head.
    int Workers = 8;
    int ConnectionSeconds = 10;
    int ReadSeconds = 3;
    int MaxBodyBytes = 4096;
    int MaxHeaders = 64;
};

// The shop's HTTP front: the live page at "/", the JSON interface under "/api/" and the
// metrics at "/metrics", read-only. It answers in threads of its own (cpp-httplib's server with
// a bounded pool), so that a slow client never holds the server's thread, and reads the state
// under the state's lock. A request past the bounds is answered with an error or dropped; one
// whose token is missing or wrong gets 401 and nothing else.
class TShopHttp : public QObject
{
    Q_OBJECT

public:
    // Page: the page served at "/", made in the server's thread with its texts translated.
    TShopHttp(const TShopState &state, TShopHttpSettings settings, QByteArray page,
              QObject *parent = nullptr);
    ~TShopHttp() override;

    // Binds and starts answering; false with why when the address cannot be taken.
    bool Start(QString &problem);
    void Stop();
    quint16 Port() const { return m_port; }

    // The counters of the requests answered, by result.
    QList<TExtraCounter> Counters() const;
    // Counters of others that the metrics show too (set before Start, read from the workers).
    void SetExtraCounters(std::function<QList<TExtraCounter>()> extra)
    {
        m_extra = std::move(extra);
    }

signals:
    // A request came with a token that is not the one (from a worker thread: connect queued).
    void Refused(const QString &address);

private:
    class TImpl;
    friend class TImpl;

    const TShopState &m_state;
    TShopHttpSettings m_settings;
    QByteArray m_page;
    std::function<QList<TExtraCounter>()> m_extra;
    quint16 m_port = 0;
    std::atomic<qint64> m_ok{0};
    std::atomic<qint64> m_unauthorized{0};
    std::atomic<qint64> m_notFound{0};
    std::atomic<qint64> m_refused{0}; // too large, too many headers
    std::atomic<qint64> m_dropped{0}; // connections cut after their time
    std::unique_ptr<TImpl> m_impl;
};

// Whether the two tokens are the same, in a time that does not tell how much of them agrees.
bool SameToken(const QByteArray &given, const QByteArray &expected);
