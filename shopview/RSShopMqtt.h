#pragma once

#include "shopview/RSShopFormat.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TShopState;

// Where the events go: mqtt://HOST[:PORT]/PREFIX, or mqtts:// with a CA file.
struct TShopMqttSettings {
    QString Host;
    quint16 Port = 1883;
    QString Prefix = QStringLiteral("vespira");
    bool Tls = false;
    QString CaFile;
    QString User;
    QByteArray Password;
    QString ClientId; // empty: made from the server's name
    // Events waiting for the broker beyond this bound are dropped, the oldest first.
    int QueueBound = 1000;
};

// Takes an MQTT address apart; false with why when it is none.
bool ParseMqttUrl(const QString &url, TShopMqttSettings &settings, QString &problem);

// The shop's events on an MQTT broker: each machine's state retained under
// PREFIX/SERVER/MACHINE/state, each event under PREFIX/SERVER/MACHINE/event, and the server's
// status under PREFIX/SERVER/status ("online", and "offline" as its last will). Publishing is
// queued with a bound and done by a thread of its own, with libmosquitto's network thread
// behind it, so that a broker that is down or slow never holds the server's thread: of each
// machine the newest state waits, of the events the oldest are dropped past the bound and
// counted. The client reconnects with a growing pause, and publishes every machine's state
// again once it is back.
class TShopMqtt : public QObject
{
    Q_OBJECT

public:
    TShopMqtt(const TShopState &state, TShopMqttSettings settings, QObject *parent = nullptr);
    // Publishes "offline" when it can, then lets the broker go.
    ~TShopMqtt() override;

    // Starts connecting; false with why when the client cannot be set up (a CA file that
    // cannot be read). A broker that cannot be reached now is tried again.
    bool Start(QString &problem);
    void Stop();

    // Fed from the state, in its thread: they only queue.
    void MachineChanged(const QString &machine);
    void EventAdded(const TShopEvent &event);

    bool Connected() const;
    QList<TExtraCounter> Counters() const;
    // The topic level of a name: characters other than letters, digits, '-' and '_' as '_'.
    static QString TopicLevel(const QString &name);

private:
    class TImpl;
    const TShopState &m_state;
    TShopMqttSettings m_settings;
    std::unique_ptr<TImpl> m_impl;
};
