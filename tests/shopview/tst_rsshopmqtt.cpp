// The shop's events on a real MQTT broker (mosquitto on a loopback port of the test's own):
// states retained and events as they come, a broker that goes away during a transfer without
// touching it, and the server's last will when it is killed.
#include "serve/RSShopState.h"
#include "shopview/RSShopMqtt.h"
#include "shopview/RSShopView.h"
#include "tests/DefaultTexts.h"
#include "tests/TestFiles.h"
#include "tests/shopview/WatchedShop.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Short enough to arrive within TShop::WaitMs at any pace.
const QByteArray Program = "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nN100 G1 X10\r\nM30\r\n%\r\n";

// A program long enough to take seconds at 9600 baud.
QByteArray LongProgram()
{
    // 500 lines of at most 18 bytes each, under 10 KB in all. At 9600 baud, roughly 1 KB a second
    // with ten bits per character, this takes several seconds.
    QByteArray p = "%\r\nO4321\r\n";
    for (int i = 0; i < 500; ++i)
        p += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i) + " Y0\r\n";
    return p + "M30\r\n%\r\n";
}

// MQTT to the test's broker under the prefix "shop".
TShopViewSettings BrokerSettings(const TBroker &broker)
{
    TShopViewSettings settings;
    // Host, port and the topic prefix are all in the URL.
    settings.Mqtt = u"mqtt://127.0.0.1:%1/shop"_s.arg(broker.Port);
    return settings;
}

// The base of the topics of this computer's server under the prefix.
QByteArray Base(const QByteArray &prefix)
{
    // The host name goes through TopicLevel, as "MILL 0" becomes MILL_0 in the topics below.
    return prefix + '/' + TShopMqtt::TopicLevel(QSysInfo::machineHostName()).toUtf8();
}

} // namespace

class TstRsShopMqtt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void urls_data();
    void urls();
    void statesAndEvents();
    void brokerGoesAwayDuringATransfer();
    void lastWillWhenKilled();
};

void TstRsShopMqtt::initTestCase()
{
    LoadItalianTexts();
}

void TstRsShopMqtt::urls_data()
{
    QTest::addColumn<QString>("url");
    // taken is "host port prefix tls", with tls as 0 or 1.
    QTest::addColumn<QString>("taken"); // host port prefix tls; empty: refused
    QTest::newRow("plain") << u"mqtt://broker.shop:1884/hall1"_s << u"broker.shop 1884 hall1 0"_s;
    // Without a port or path, the port is 1883 and the prefix vespira.
    QTest::newRow("default port and prefix")
        << u"mqtt://10.0.0.5"_s << u"10.0.0.5 1883 vespira 0"_s;
    // mqtts turns TLS on with port 8883. A trailing slash is dropped, while inner slashes stay.
    QTest::newRow("TLS") << u"mqtts://broker/a/b/"_s << u"broker 8883 a/b 1"_s;
    // A wildcard in the prefix, a scheme other than mqtt or mqtts, and an empty host are each
    // refused.
    QTest::newRow("wildcard prefix") << u"mqtt://broker/a/#"_s << QString();
    QTest::newRow("other scheme") << u"http://broker/a"_s << QString();
    QTest::newRow("no host") << u"mqtt:///a"_s << QString();
}

void TstRsShopMqtt::urls()
{
    QFETCH(QString, url);
    QFETCH(QString, taken);
    TShopMqttSettings s;
    QString problem;
    const bool ok = ParseMqttUrl(url, s, problem);
    QCOMPARE(ok, !taken.isEmpty());
    if (ok)
        QCOMPARE(u"%1 %2 %3 %4"_s.arg(s.Host).arg(s.Port).arg(s.Prefix).arg(int(s.Tls)), taken);
    else
        QVERIFY(!problem.isEmpty());
}

void TstRsShopMqtt::statesAndEvents()
{
    if (!TBroker::Available())
        QSKIP("mosquitto (Debian package mosquitto) is not installed: no broker to publish to");
    TBroker broker;
    QVERIFY(broker.Start());
    // Subscribed before the view starts, so the first status message is seen.
    TSubscriber subscriber(broker.Port, "shop/#");
    const QByteArray base = Base("shop");

    TWatchedShop watched;
    QVERIFY(watched.Watch(BrokerSettings(broker)));
    TShop &shop = watched.Shop;
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.On(base + "/status").contains("online"), TShop::WaitMs);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    shop.Cnc(0)->Punch(Program.toStdString());

    const QByteArray state = base + "/MILL_0/state";
    const QByteArray event = base + "/MILL_0/event";
    // Several states may come before the one that names the stored file; only the latest is
    // checked.
    QTRY_VERIFY_WITH_TIMEOUT(!subscriber.On(state).isEmpty() &&
                                 Object(subscriber.On(state).last())[u"lastProgram"_s][u"file"_s] ==
                                     u"O1234.NC"_s,
                             TShop::WaitMs);
    // Exactly three events, so there are none to spare beyond opened, received and stored.
    QTRY_COMPARE_WITH_TIMEOUT(subscriber.On(event).size(), 3, TShop::WaitMs);
    QStringList kinds;
    for (const QByteArray &e : subscriber.On(event))
        kinds << Object(e)[u"event"_s].toString();
    QCOMPARE(kinds, (QStringList{u"opened"_s, u"received"_s, u"stored"_s}));
    QCOMPARE(Object(subscriber.On(event).last())[u"bytes"_s].toInteger(), Program.size());
    QCOMPARE(Object(subscriber.On(state).last())[u"state"_s].toString(), u"open"_s);

    // States are retained, events are not: a watcher that comes later gets the state at once.
    TSubscriber late(broker.Port, "shop/#");
    QTRY_VERIFY_WITH_TIMEOUT(!late.On(state).isEmpty(), TShop::WaitMs);
    QCOMPARE(late.Messages().constLast().Retained, true);
    QCOMPARE(Object(late.On(state).last())[u"lastProgram"_s][u"file"_s].toString(), u"O1234.NC"_s);
    // Events reach only those subscribed when they are sent.
    QVERIFY(late.On(event).isEmpty());
}

void TstRsShopMqtt::brokerGoesAwayDuringATransfer()
{
    if (!TBroker::Available())
        QSKIP("mosquitto (Debian package mosquitto) is not installed: no broker to publish to");
    TBroker broker;
    QVERIFY(broker.Start());
    TSubscriber subscriber(broker.Port, "shop/#");
    const QByteArray state = Base("shop") + "/MILL_0/state";

    TVcncOptions paced;
    // The slow pace keeps the transfer going while the broker is stopped.
    paced.Baud = 9600;
    TWatchedShop watched(paced);
    QVERIFY(watched.Watch(BrokerSettings(broker)));
    TShop &shop = watched.Shop;
    TShopView &view = watched.View;
    QTRY_VERIFY_WITH_TIMEOUT(view.Mqtt()->Connected(), TShop::WaitMs);
    shop.Start(1);
    QVERIFY(shop.Opened(0));

    const QByteArray program = LongProgram();
    shop.Cnc(0)->Punch(program.toStdString());
    // The broker is stopped only once the machine is receiving.
    QTRY_VERIFY_WITH_TIMEOUT(view.State().Machine(u"MILL 0"_s)->State == TServeState::Receiving,
                             TShop::WaitMs);
    broker.Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!view.Mqtt()->Connected(), TShop::WaitMs);
    // The program comes in whole while no broker is there.
    QTRY_VERIFY_WITH_TIMEOUT(!shop.Of(TServeEvent::TKind::Stored).isEmpty(), 60000);
    // The stored file is byte for byte the program punched.
    QCOMPARE(readBytes(shop.File(0, u"O4321.NC"_s)), program);
    QVERIFY(shop.Of(TServeEvent::TKind::Error).isEmpty());

    // Back: the state catches up with what happened meanwhile.
    QVERIFY(broker.Start());
    QTRY_VERIFY_WITH_TIMEOUT(view.Mqtt()->Connected(), 60000);
    // A state published after the reconnection names the program stored while the broker was away.
    QTRY_VERIFY_WITH_TIMEOUT(!subscriber.On(state).isEmpty() &&
                                 Object(subscriber.On(state).last())[u"lastProgram"_s][u"file"_s] ==
                                     u"O4321.NC"_s,
                             TShop::WaitMs);
}

void TstRsShopMqtt::lastWillWhenKilled()
{
    if (!TBroker::Available())
        QSKIP("mosquitto (Debian package mosquitto) is not installed: no broker to publish to");
    TBroker broker;
    QVERIFY(broker.Start());
    TSubscriber subscriber(broker.Port, "kill/#");
    const QByteArray status = Base("kill") + "/status";

    // A server of its own, in a process of its own that is then killed outright.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child ignores the parse result and never returns into the test framework: it pauses
    // until killed.
    if (child == 0) {
        TShopState state(QSysInfo::machineHostName());
        TShopMqttSettings settings;
        QString problem;
        ParseMqttUrl(u"mqtt://127.0.0.1:%1/kill"_s.arg(broker.Port), settings, problem);
        TShopMqtt mqtt(state, settings);
        mqtt.Start(problem);
        for (;;)
            ::pause();
    }
    // The child is killed and reaped on every way out of the test, failed checks included.
    const auto reap = qScopeGuard([child] {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.On(status).contains("online"), TShop::WaitMs);
    ::kill(child, SIGKILL);
    // The last status on the topic turns to "offline" after the kill.
    QTRY_COMPARE_WITH_TIMEOUT(subscriber.On(status).last(), QByteArray("offline"), TShop::WaitMs);
}

QTEST_GUILESS_MAIN(TstRsShopMqtt)
#include "tst_rsshopmqtt.moc"
