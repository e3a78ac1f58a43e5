#pragma once

// What the tests of the shop view talk to: HTTP requests, Prometheus' checker, an MQTT broker
// of its own on a free loopback port and a subscriber of it.
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <mosquitto.h>

#include <mutex>

using namespace Qt::StringLiterals;

// A JSON document's object.
inline QJsonObject Object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

struct THttpAnswer {
    int Status = 0;
    QByteArray Body;
    QByteArray ContentType;
    QList<QNetworkReply::RawHeaderPair> Headers;
};

// A GET of the loopback port, with a bearer token when given.
inline THttpAnswer HttpGet(quint16 port, const QString &path, const QByteArray &token = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1%2"_s.arg(port).arg(path)));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    THttpAnswer answer;
    answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.Body = reply->readAll();
    answer.ContentType = reply->rawHeader("Content-Type");
    answer.Headers = reply->rawHeaderPairs();
    delete reply;
    return answer;
}

// A free TCP port of the loopback.
inline quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A program of the system, or empty.
inline QString Tool(const QString &name)
{
    return QStandardPaths::findExecutable(name, {u"/usr/bin"_s, u"/usr/sbin"_s, u"/bin"_s});
}

// Prometheus' own check of a metrics text: empty when it finds nothing, else what it says.
inline QByteArray PromtoolProblems(const QByteArray &metrics)
{
    QProcess p;
    p.start(Tool(u"promtool"_s), {u"check"_s, u"metrics"_s});
    p.waitForStarted();
    p.write(metrics);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QByteArray said = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitCode() == 0 && said.trimmed().isEmpty()
               ? QByteArray()
               : said + " (status " + QByteArray::number(p.exitCode()) + ')';
}

// A mosquitto broker on a loopback port of its own, started and stopped by the test.
class TBroker
{
public:
    TBroker() : Port(FreePort()) {}
    ~TBroker() { Stop(); }

    static bool Available() { return !Tool(u"mosquitto"_s).isEmpty(); }

    bool Start()
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(Tool(u"mosquitto"_s), {u"-p"_s, QString::number(Port)});
        if (!m_process.waitForStarted())
            return false;
        // Taken once it accepts a connection.
        return QTest::qWaitFor(
            [this] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, Port);
                return s.waitForConnected(200);
            },
            20000);
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

    const quint16 Port;

private:
    QProcess m_process;
};

// A subscriber of the broker that keeps what comes under a topic filter; it reconnects after
// the broker comes back.
class TSubscriber
{
public:
    struct TMessage {
        QByteArray Topic;
        QByteArray Payload;
        bool Retained = false;
    };

    TSubscriber(quint16 port, QByteArray filter) : m_filter(std::move(filter))
    {
        mosquitto_lib_init();
        m_mosq = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(m_mosq, [](mosquitto *m, void *self, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, static_cast<TSubscriber *>(self)->m_filter, 1);
        });
        mosquitto_message_callback_set(
            m_mosq, [](mosquitto *, void *self, const mosquitto_message *m) {
                auto *sub = static_cast<TSubscriber *>(self);
                const std::lock_guard lock(sub->m_mutex);
                sub->m_messages.append(
                    {QByteArray(m->topic),
                     QByteArray(static_cast<const char *>(m->payload), m->payloadlen), m->retain});
            });
        mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
        mosquitto_connect_async(m_mosq, "127.0.0.1", port, 10);
        mosquitto_loop_start(m_mosq);
    }
    ~TSubscriber()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, true);
        mosquitto_destroy(m_mosq);
    }

    QList<TMessage> Messages() const
    {
        const std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // The payloads that came under a topic, in order.
    QList<QByteArray> On(const QByteArray &topic) const
    {
        QList<QByteArray> payloads;
        for (const TMessage &m : Messages()) {
            if (m.Topic == topic)
                payloads << m.Payload;
        }
        return payloads;
    }

private:
    QByteArray m_filter;
    mosquitto *m_mosq = nullptr;
    mutable std::mutex m_mutex;
    QList<TMessage> m_messages;
};
