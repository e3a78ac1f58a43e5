#pragma once

// A serial device server on the loopback network in front of a device (the virtual CNC's
// pseudo-terminal), for the tests and benchmarks of the network ports: socat joins a TCP port
// to the device as raw TCP, ser2net serves it with Telnet and the COM port option (RFC 2217),
// or with plain Telnet, which knows no COM port option.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

class TSerialServer
{
public:
    enum TKind { Socat, Ser2net, Ser2netPlainTelnet };

    // With once, socat serves one connection and ends; otherwise it serves one after another.
    TSerialServer(TKind kind, const QString &device, bool once = false)
        : m_kind(kind), m_device(device), m_once(once)
    {
    }
    ~TSerialServer() { Stop(); }
    TSerialServer(const TSerialServer &) = delete;
    TSerialServer &operator=(const TSerialServer &) = delete;

    // Starts the server and waits until it listens; false with the reason otherwise.
    bool Start(QString &error)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (m_kind == Socat ? StartSocat(error) : StartSer2net(error))
                return true;
            Stop();
        }
        return false;
    }

    quint16 Port() const { return m_port; }
    QString PortName() const
    {
        return (m_kind == Socat ? QStringLiteral("tcp://") : QStringLiteral("rfc2217://")) +
               QStringLiteral("127.0.0.1:") + QString::number(m_port);
    }
    QString Output() const { return m_output; }

    // Ends the server at once (SIGKILL): its connections drop as when a server loses power
    // or its cable.
    void Kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            Kill();
    }

    // A TCP port of the loopback address on which nothing listens (just now).
    static quint16 FreePort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        return probe.serverPort();
    }

private:
    bool StartSocat(QString &error)
    {
        const QString listen = QStringLiteral("TCP-LISTEN:0,bind=127.0.0.1,reuseaddr") +
                               (m_once ? QString() : QStringLiteral(",fork"));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("socat"),
                        {QStringLiteral("-d"), QStringLiteral("-d"), listen,
                         QStringLiteral("OPEN:") + m_device + QStringLiteral(",rawer")});
        if (!m_process.waitForStarted(5000)) {
            error = QStringLiteral("socat does not start: ") + m_process.errorString();
            return false;
        }
        static const QRegularExpression listening(QStringLiteral("listening on .*:(\\d+)"));
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            m_process.waitForReadyRead(100);
            m_output += QString::fromLocal8Bit(m_process.readAll());
            const QRegularExpressionMatch m = listening.match(m_output);
            if (m.hasMatch()) {
                m_port = quint16(m.captured(1).toUInt());
                return m_port != 0;
            }
            if (m_process.state() == QProcess::NotRunning)
                break;
        }
        error = QStringLiteral("socat does not listen: ") + m_output;
        return false;
    }

    bool StartSer2net(QString &error)
    {
        m_port = FreePort();
        const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile f(config);
        if (!m_dir.isValid() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = QStringLiteral("cannot write the ser2net configuration");
            return false;
        }
        const QString accepter =
            m_kind == Ser2net ? QStringLiteral("telnet(rfc2217)") : QStringLiteral("telnet");
        f.write(QStringLiteral("connection: &vcnc\n"
                               "  accepter: %1,tcp,127.0.0.1,%2\n"
                               "  connector: serialdev,%3,9600n81,local\n"
                               "  options:\n"
                               "    kickolduser: true\n")
                    .arg(accepter)
                    .arg(m_port)
                    .arg(m_device)
                    .toLocal8Bit());
        f.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("ser2net"),
                        {QStringLiteral("-n"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                         m_dir.filePath(QStringLiteral("ser2net.pid"))});
        if (!m_process.waitForStarted(5000)) {
            error = QStringLiteral("ser2net does not start: ") + m_process.errorString();
            return false;
        }
        // ser2net tells nothing when it listens: the system's table of sockets does.
        const QString local = QStringLiteral("0100007F:%1").arg(m_port, 4, 16, QLatin1Char('0'));
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            QFile table(QStringLiteral("/proc/net/tcp"));
            if (table.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : table.readAll().split('\n')) {
                    const QList<QByteArray> f = line.simplified().split(' ');
                    if (f.size() > 3 &&
                        QString::fromLatin1(f.at(1)).compare(local, Qt::CaseInsensitive) == 0 &&
                        f.at(3) == "0A")
                        return true;
                }
            }
            QThread::msleep(20);
        }
        m_output += QString::fromLocal8Bit(m_process.readAll());
        error = QStringLiteral("ser2net does not listen: ") + m_output;
        return false;
    }

    TKind m_kind;
    QString m_device;
    bool m_once;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_output;
    quint16 m_port = 0;
};
