/*
 * Publishes the shop's machine states and events to an MQTT broker through libmosquitto. TShopMqtt
 * builds each topic from the prefix, the server's name and the machine's name, and hands messages
 * to TImpl::Queue. Queue keeps only the newest state of each machine and a bounded deque of
 * events, both under one mutex. A pump thread waits on a condition variable until the broker is
 * connected, fewer than MaxInFlight messages are unacknowledged and something is waiting; it then
 * publishes the catch-up status, then the waiting states, then the events. libmosquitto's network
 * thread calls OnConnect, OnDisconnect and OnPublish, which change the same shared fields and wake
 * the pump.
 */
#include "shopview/RSShopMqtt.h"

#include "serve/RSServer.h"
#include "serve/RSShopState.h"

#include <QJsonDocument>
#include <QUrl>

#include <mosquitto.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace
{

// Messages handed to libmosquitto and not yet acknowledged by the broker: what a slow broker
// can hold of ours beyond the queue.
constexpr int MaxInFlight = 32;
// Every publish, the will and the closing "offline" use QoS 1, so OnPublish fires only once the
// broker acknowledges; that acknowledgement is what frees a slot in m_inFlight.
constexpr int Qos = 1;

// One message ready for mosquitto_publish, with its topic and payload as raw bytes; Retain is set
// for states and the status, and Pump also uses it to decide whether a failed publish counts as a
// drop.
struct TMessage {
    QByteArray Topic;
    QByteArray Payload;
    bool Retain = false;
};

} // namespace

// Fields the URL does not carry (CaFile, Password, QueueBound, ClientId) keep what the caller set.
// When the prefix check fails, Tls, Host and Port have already been written.
bool ParseMqttUrl(const QString &text, TShopMqttSettings &settings, QString &problem)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != "mqtt"_L1 && scheme != "mqtts"_L1) || url.host().isEmpty()) {
        problem =
            u"\"%1\" is no MQTT address: mqtt://HOST[:PORT]/PREFIX or mqtts://..."_s.arg(text);
        return false;
    }
    settings.Tls = scheme == "mqtts"_L1;
    settings.Host = url.host();
    settings.Port = quint16(url.port(settings.Tls ? 8883 : 1883));
    QString prefix = url.path();
    while (prefix.startsWith(u'/'))
        prefix.remove(0, 1);
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    // A '#' starts the address's fragment: it is no part of the path, yet meant for it.
    if (prefix.contains(u'+') || url.hasFragment() || url.hasQuery()) {
        problem = u"the MQTT prefix \"%1\" holds a wildcard"_s.arg(prefix);
        return false;
    }
    // An empty path falls back to "vespira". User is overwritten only when the URL names one, so
    // an earlier value is otherwise kept.
    settings.Prefix = prefix.isEmpty() ? u"vespira"_s : prefix;
    if (!url.userName().isEmpty())
        settings.User = url.userName();
    return true;
}

// Delegates to ServeSafeName, and every topic built in this file passes the server's and machines'
// names through it.
QString TShopMqtt::TopicLevel(const QString &name)
{
    return ServeSafeName(name);
}

// Owns the libmosquitto handle and the state shared by the caller's thread, the pump thread and
// libmosquitto's thread. m_stopping through m_connections are touched only under m_mutex; m_all is
// read by the pump without the lock, so it is set before Start.
class TShopMqtt::TImpl
{
public:
    TImpl(const TShopMqttSettings &settings, QString base) : m_settings(settings), m_base(base) {}
    // Stop joins the pump and stops libmosquitto's loop before the members go, so no callback or
    // pump turn outlives the object.
    ~TImpl() { Stop(); }

    bool Start(QString &problem);
    void Stop();
    void Queue(const QString &machine, TMessage message, bool isState);
    bool Connected() const
    {
        const std::lock_guard lock(m_mutex);
        return m_connected;
    }
    // Messages the broker acknowledged, events dropped, connections made.
    std::array<qint64, 3> Counts() const
    {
        const std::lock_guard lock(m_mutex);
        // The order of these three matches the indexes TShopMqtt::Counters reads.
        return {m_published, m_dropped, m_connections};
    }
    // Every machine's newest state, published again once the broker is back.
    void SetRepublish(std::function<QList<std::pair<QString, TMessage>>()> all)
    {
        m_all = std::move(all);
    }

private:
    static void OnConnect(mosquitto *, void *self, int rc);
    static void OnDisconnect(mosquitto *, void *self, int rc);
    static void OnPublish(mosquitto *, void *self, int mid);
    void Pump();
    QByteArray StatusTopic() const { return (m_base + u"/status"_s).toUtf8(); }

    const TShopMqttSettings m_settings;
    const QString m_base; // PREFIX/SERVER
    mosquitto *m_mosq = nullptr;
    std::thread m_pump;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_connected = false;
    // Set by OnConnect. It makes the pump's next turn publish the status and every machine's
    // current state before anything else that waits.
    bool m_catchUp = false;
    // Ids handed to libmosquitto and not yet acknowledged. OnConnect clears it, so ids of a
    // dropped session never keep a slot taken.
    std::set<int> m_inFlight;
    QStringList m_stateOrder; // machines whose newest state waits, in order
    // Newest message of each machine not yet sent: a later state replaces an earlier one, and
    // m_stateOrder keeps the order in which machines first started waiting.
    QHash<QString, TMessage> m_states;
    std::deque<TMessage> m_events;
    qint64 m_published = 0;
    qint64 m_dropped = 0;
    qint64 m_connections = 0;
    std::function<QList<std::pair<QString, TMessage>>()> m_all;
};

bool TShopMqtt::TImpl::Start(QString &problem)
{
    // libmosquitto's global setup runs once per process, however many clients are started.
    static std::once_flag libraryReady;
    std::call_once(libraryReady, [] { mosquitto_lib_init(); });
    const QByteArray id = m_settings.ClientId.toUtf8();
    // Clean session is on, and this is passed as the user data that the static callbacks cast back
    // to TImpl.
    m_mosq = mosquitto_new(id.constData(), true, this);
    if (!m_mosq) {
        problem = TShopMqtt::tr("The MQTT client cannot be set up.");
        return false;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_mosq, &TImpl::OnConnect);
    mosquitto_disconnect_callback_set(m_mosq, &TImpl::OnDisconnect);
    mosquitto_publish_callback_set(m_mosq, &TImpl::OnPublish);
    // A broker that is gone is called again after 1, 2, 4 ... up to 30 seconds.
    mosquitto_reconnect_delay_set(m_mosq, 1, 30, true);
    const QByteArray status = StatusTopic();
    // Registered before any connection: if the client vanishes without a clean disconnect, the
    // broker publishes the retained 7-byte "offline" on the status topic.
    mosquitto_will_set(m_mosq, status.constData(), 7, "offline", Qos, true);
    if (!m_settings.User.isEmpty()) {
        const QByteArray user = m_settings.User.toUtf8();
        // An empty password is passed as null, so the broker gets a user name alone.
        mosquitto_username_pw_set(m_mosq, user.constData(),
                                  m_settings.Password.isEmpty() ? nullptr
                                                                : m_settings.Password.constData());
    }
    if (m_settings.Tls) {
        const QByteArray ca = m_settings.CaFile.toLocal8Bit();
        // Without a CA file, the system certificate directory is used; no client certificate or
        // key is set.
        const int rc =
            mosquitto_tls_set(m_mosq, ca.isEmpty() ? nullptr : ca.constData(),
                              ca.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            problem = TShopMqtt::tr("The MQTT CA file %1 cannot be used: %2")
                          .arg(m_settings.CaFile, QString::fromUtf8(mosquitto_strerror(rc)));
            // The handle is freed and nulled here, so a later Stop returns at once.
            mosquitto_destroy(std::exchange(m_mosq, nullptr));
            return false;
        }
    }
    // The first connection is made by the pump's thread (the broker's name may take time to
    // look up); libmosquitto's own thread keeps it and calls again once it drops.
    m_pump = std::thread([this] {
        const QByteArray host = m_settings.Host.toUtf8();
        // Keepalive is 30 seconds. The return value is not looked at; the pump simply waits until
        // OnConnect reports a connection.
        mosquitto_connect_async(m_mosq, host.constData(), m_settings.Port, 30);
        // Starts libmosquitto's network thread, which delivers the three callbacks.
        mosquitto_loop_start(m_mosq);
        Pump();
    });
    return true;
}

void TShopMqtt::TImpl::Stop()
{
    // Returns at once when Start never succeeded or Stop has already run, since both leave m_mosq
    // null.
    if (!m_mosq)
        return;
    {
        // The pump is joined first, so none of its publishes can race the closing "offline". Only
        // then is the status sent and awaited, and afterwards the handle is torn down.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_pump.joinable())
        m_pump.join();
    // The will is for a server that dies: one that ends says so itself, when it can.
    int mid = 0;
    if (Connected() && mosquitto_publish(m_mosq, &mid, StatusTopic().constData(), 7, "offline", Qos,
                                         true) == MOSQ_ERR_SUCCESS) {
        std::unique_lock lock(m_mutex);
        m_inFlight.insert(mid);
        // Waits at most one second, woken either by OnPublish erasing mid or by OnDisconnect
        // clearing m_connected.
        m_wake.wait_for(lock, std::chrono::seconds(1),
                        [this, mid] { return !m_inFlight.contains(mid) || !m_connected; });
    }
    // Disconnecting first lets loop_stop without force end libmosquitto's thread; the handle is
    // destroyed only after that thread is gone.
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(std::exchange(m_mosq, nullptr));
}

// Runs in the state's thread. It holds the lock only briefly and never talks to the broker.
void TShopMqtt::TImpl::Queue(const QString &machine, TMessage message, bool isState)
{
    {
        const std::lock_guard lock(m_mutex);
        if (isState) {
            // A machine that is already waiting keeps its place and only its message is replaced;
            // queuing states of A, B and then A again leaves the order A, B, with A's second
            // state.
            if (!m_states.contains(machine))
                m_stateOrder << machine;
            m_states.insert(machine, std::move(message));
        } else {
            m_events.push_back(std::move(message));
            // With QueueBound 1000, the 1001st waiting event pushes out the oldest and counts one
            // drop; with a bound of 0 or less, each event is dropped as soon as it is queued.
            while (qsizetype(m_events.size()) > m_settings.QueueBound) {
                m_events.pop_front();
                ++m_dropped;
            }
        }
    }
    m_wake.notify_one();
}

void TShopMqtt::TImpl::OnConnect(mosquitto *, void *self, int rc)
{
    auto *impl = static_cast<TImpl *>(self);
    // A failed attempt (nonzero rc) changes nothing, and the pump keeps waiting.
    if (rc != 0)
        return;
    {
        const std::lock_guard lock(impl->m_mutex);
        impl->m_connected = true;
        impl->m_catchUp = true;
        // Acknowledgements of the old session will not come; the catch-up republishes the states
        // anyway.
        impl->m_inFlight.clear();
        ++impl->m_connections;
    }
    impl->m_wake.notify_all();
}

void TShopMqtt::TImpl::OnDisconnect(mosquitto *, void *self, int)
{
    auto *impl = static_cast<TImpl *>(self);
    {
        const std::lock_guard lock(impl->m_mutex);
        // Queued states and events stay; the pump's wait condition holds it back until the next
        // OnConnect.
        impl->m_connected = false;
    }
    impl->m_wake.notify_all();
}

void TShopMqtt::TImpl::OnPublish(mosquitto *, void *self, int mid)
{
    auto *impl = static_cast<TImpl *>(self);
    {
        const std::lock_guard lock(impl->m_mutex);
        // Only ids recorded in m_inFlight are counted, so acknowledgements for ids cleared by
        // OnConnect add nothing.
        if (impl->m_inFlight.erase(mid))
            ++impl->m_published;
    }
    impl->m_wake.notify_all();
}

void TShopMqtt::TImpl::Pump()
{
    for (;;) {
        TMessage message;
        {
            std::unique_lock lock(m_mutex);
            // Wakes to stop, or when connected, below MaxInFlight unacknowledged ids, and with a
            // catch-up, a state or an event waiting.
            m_wake.wait(lock, [this] {
                return m_stopping || (m_connected && qsizetype(m_inFlight.size()) < MaxInFlight &&
                                      (m_catchUp || !m_states.isEmpty() || !m_events.empty()));
            });
            if (m_stopping)
                return;
            if (m_catchUp) {
                // Back on the broker: the status, and every machine's state as it is now.
                m_catchUp = false;
                // The lock is released around m_all, so Queue is not blocked while every machine
                // is turned into JSON.
                lock.unlock();
                const auto all = m_all ? m_all() : QList<std::pair<QString, TMessage>>();
                lock.lock();
                for (const auto &[machine, state] : all) {
                    // A state queued for a machine in the meantime is newer than this snapshot and
                    // is kept; only machines not already waiting are added.
                    if (!m_states.contains(machine)) {
                        m_stateOrder << machine;
                        m_states.insert(machine, state);
                    }
                }
                // The status goes out first, retained, and replaces the will's "offline" on the
                // broker.
                message = TMessage{StatusTopic(), "online"_ba, true};
            } else if (!m_stateOrder.isEmpty()) {
                // Waiting states go before any event, oldest-waiting machine first.
                message = m_states.take(m_stateOrder.takeFirst());
            } else {
                message = std::move(m_events.front());
                m_events.pop_front();
            }
        }
        // Outside the lock: libmosquitto's thread takes it to tell what it has sent.
        int mid = 0;
        // libmosquitto fills mid; it is recorded below only when the publish was taken.
        const int rc =
            mosquitto_publish(m_mosq, &mid, message.Topic.constData(), int(message.Payload.size()),
                              message.Payload.constData(), Qos, message.Retain);
        const std::lock_guard lock(m_mutex);
        if (rc == MOSQ_ERR_SUCCESS) {
            m_inFlight.insert(mid);
        } else if (!message.Retain) {
            // Not taken (the connection just dropped): the event is lost and counted. A state
            // or the status is published again with every state once the broker is back.
            ++m_dropped;
        }
    }
}

TShopMqtt::TShopMqtt(const TShopState &state, TShopMqttSettings settings, QObject *parent)
    : QObject(parent), m_state(state), m_settings(std::move(settings))
{
}

TShopMqtt::~TShopMqtt()
{
    Stop();
}

bool TShopMqtt::Start(QString &problem)
{
    // A second Start while running returns true and changes nothing.
    if (m_impl)
        return true;
    const QString server = TopicLevel(m_state.ServerName());
    // Without a configured client id, the default is "vespira-" plus the server's topic level.
    if (m_settings.ClientId.isEmpty())
        m_settings.ClientId = u"vespira-"_s + server;
    const QString base = m_settings.Prefix + u'/' + server;
    m_impl = std::make_unique<TImpl>(m_settings, base);
    const TShopState *state = &m_state;
    // The snapshot function captures the state's address and the base topic by value. It runs in
    // the pump thread and builds topics the same way MachineChanged does.
    m_impl->SetRepublish([state, base] {
        QList<std::pair<QString, TMessage>> all;
        for (const TMachineView &m : state->Machines())
            all.append(
                {m.Name,
                 TMessage{(base + u'/' + TopicLevel(m.Name) + u"/state"_s).toUtf8(),
                          QJsonDocument(MachineJson(m)).toJson(QJsonDocument::Compact), true}});
        return all;
    });
    if (!m_impl->Start(problem)) {
        // On failure the half-built TImpl is dropped, so Connected and Counters report a stopped
        // client.
        m_impl.reset();
        return false;
    }
    return true;
}

void TShopMqtt::Stop()
{
    // Destroying TImpl runs its Stop; a later Start builds a fresh client.
    m_impl.reset();
}

void TShopMqtt::MachineChanged(const QString &machine)
{
    if (!m_impl)
        return;
    const auto row = m_state.Machine(machine);
    // A name the state no longer knows is ignored.
    if (!row)
        return;
    const QString topic = m_settings.Prefix + u'/' + TopicLevel(m_state.ServerName()) + u'/' +
                          TopicLevel(machine) + u"/state"_s;
    m_impl->Queue(machine,
                  TMessage{topic.toUtf8(),
                           QJsonDocument(MachineJson(*row)).toJson(QJsonDocument::Compact), true},
                  true);
}

void TShopMqtt::EventAdded(const TShopEvent &event)
{
    if (!m_impl)
        return;
    // An event of the server itself goes under the server's own topic.
    QString topic = m_settings.Prefix + u'/' + TopicLevel(m_state.ServerName());
    if (!event.Event.Machine.isEmpty())
        topic += u'/' + TopicLevel(event.Event.Machine);
    topic += u"/event"_s;
    // Events ignore the machine argument of Queue; they pass an empty name with isState false.
    m_impl->Queue(QString(),
                  TMessage{topic.toUtf8(),
                           QJsonDocument(EventJson(event)).toJson(QJsonDocument::Compact), false},
                  false);
}

bool TShopMqtt::Connected() const
{
    return m_impl && m_impl->Connected();
}

QList<TExtraCounter> TShopMqtt::Counters() const
{
    // Without a running client, all three counters read zero.
    const std::array<qint64, 3> counts = m_impl ? m_impl->Counts() : std::array<qint64, 3>{};
    return {
        {"vespira_mqtt_messages_total",
         "Messages the MQTT broker has acknowledged.",
         {},
         counts[0]},
        {"vespira_mqtt_events_dropped_total",
         "Events dropped while the MQTT broker could not take them.",
         {},
         counts[1]},
        {"vespira_mqtt_connections_total", "Connections made to the MQTT broker.", {}, counts[2]}};
}
