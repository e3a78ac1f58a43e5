#pragma once

// A hostile server on the loopback network for the tests and benchmarks of the network ports:
// it floods every connection from the start with one pattern and reads next to nothing. And
// the memory this process takes while something runs.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <unistd.h>

class TFloodingServer : public QObject
{
public:
    explicit TFloodingServer(QByteArray pattern) : m_chunk(std::move(pattern).repeated(4096))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *client = m_server.nextPendingConnection();
            client->setReadBufferSize(1024);
            auto *flood = new QTimer(client);
            connect(flood, &QTimer::timeout, client, [this, client] {
                if (client->bytesToWrite() < 4 * m_chunk.size())
                    client->write(m_chunk);
            });
            flood->start(0);
        });
    }
    QString PortName() const
    {
        return QStringLiteral("rfc2217://127.0.0.1:") + QString::number(m_server.serverPort());
    }

    // Telnet requests to take on each option, both ways, again and again.
    static QByteArray OptionRequests()
    {
        QByteArray requests;
        for (int option = 0; option < 256; ++option) {
            const char both[] = {char(255), char(251), char(option),
                                 char(255), char(253), char(option)};
            requests.append(both, sizeof both);
        }
        return requests;
    }

private:
    QByteArray m_chunk;
    QTcpServer m_server;
};

// The memory this process takes now, in bytes.
inline qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// How far the memory of this process grew above its start while run() ran, looked at every
// 10 ms of the event loop that run() pumps.
template <typename Run> qint64 ResidentGrowthDuring(Run run)
{
    const qint64 before = ResidentBytes();
    qint64 peak = before;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &sample,
                     [&] { peak = std::max(peak, ResidentBytes()); });
    sample.start(10);
    run();
    return std::max(peak, ResidentBytes()) - before;
}
