// The shop's state as its watchers see it: rows fed by the server's signals, the bounded
// history, and the JSON and metrics made of them (the metrics checked by Prometheus' own tool).
#include "serve/RSShopState.h"
#include "shopview/RSShopFormat.h"
#include "tests/shopview/ShopTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{

using TKind = TServeEvent::TKind;

// Event stamps each event with the current time through TServeEvent::Now. Text, file and bytes
// default to empty and -1, so each data row gives only what its kind carries.
TServeEvent Event(TKind kind, const QString &machine, const QString &text = QString(),
                  const QString &file = QString(), qint64 bytes = -1)
{
    return TServeEvent::Now(kind, machine, text, file, bytes);
}

// Progress builds an active figure for a send or a receive. A total of -1 means the size is
// unknown, as the receive case in transferUnderWay uses. ElapsedMs is fixed at 1000 so every
// figure is built the same way.
TTransferProgress Progress(bool send, qint64 done, qint64 total)
{
    TTransferProgress p;
    p.Active = true;
    p.Kind = send ? TTransferFrontEnd::TKind::Send : TTransferFrontEnd::TKind::Receive;
    p.Done = done;
    p.Total = total;
    p.ElapsedMs = 1000;
    return p;
}

} // namespace

class TstRsShopState : public QObject
{
    Q_OBJECT
private slots:
    void lastProgramAndCounts_data();
    void lastProgramAndCounts();
    void transferUnderWay();
    void errorGoesWhenThePortOpens();
    void historyIsBounded();
    void metricsPassPromtool();
};

// Each row feeds its events in order to one machine. It then states that machine's last outcome,
// the file's base name, the reason, and the counts that are not zero.
void TstRsShopState::lastProgramAndCounts_data()
{
    QTest::addColumn<QList<TServeEvent>>("events");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("counts"); // name=value, those that are not 0

    // A single machine name sends every event to the same row, which the test reads as
    // machines[0].
    const QString m = u"MILL 1"_s;
    // The Received into "/s/.r" adds only its bytes. The Stored event sets the outcome and shows
    // just "O1234.NC" from its path. Its 120 bytes are not added a second time, so bytesReceived
    // stays 120.
    QTest::newRow("stored") << QList<TServeEvent>{Event(TKind::Received, m, {}, u"/s/.r"_s, 120),
                                                  Event(TKind::Stored, m, {}, u"/s/O1234.NC"_s,
                                                        120)}
                            << u"stored"_s << u"O1234.NC"_s << QString()
                            << u"bytesReceived=120 stored=1"_s;
    // The Request event counts in requests. The Sent event of 500 bytes counts as sent and as
    // answered, and makes the last outcome "sent".
    QTest::newRow("request answered")
        << QList<TServeEvent>{Event(TKind::Received, m, {}, u"/s/.r"_s, 30),
                              Event(TKind::Request, m, u"O1234"_s),
                              Event(TKind::Sent, m, {}, u"/s/O1234.NC"_s, 500)}
        << u"sent"_s << u"O1234.NC"_s << QString()
        << u"answered=1 bytesReceived=30 bytesSent=500 requests=1 sent=1"_s;
    // The refusal's own program goes out, yet the row tells the refusal.
    QTest::newRow("request refused")
        << QList<TServeEvent>{Event(TKind::Request, m, u"O7777"_s),
                              Event(TKind::Refused, m, u"O7777 NOT FOUND"_s),
                              Event(TKind::Sent, m, {}, u"O9999.NC"_s, 40)}
        << u"refused"_s << QString() << u"O7777 NOT FOUND"_s
        << u"bytesSent=40 refused=1 requests=1 sent=1"_s;
    // An Incomplete event keeps the full stamped file name as the file, and its text "stopped" as
    // the reason. The 77 bytes are counted once.
    QTest::newRow("kept apart")
        << QList<TServeEvent>{Event(TKind::Received, m, {}, u"/s/.r"_s, 77),
                              Event(TKind::Incomplete, m, u"stopped"_s,
                                    u"/s/Incomplete/O2000.20261214-163005.NC"_s, 77)}
        << u"incomplete"_s << u"O2000.20261214-163005.NC"_s << u"stopped"_s
        << u"bytesReceived=77 incomplete=1"_s;
}

void TstRsShopState::lastProgramAndCounts()
{
    QFETCH(QList<TServeEvent>, events);
    QFETCH(QString, outcome);
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QFETCH(QString, counts);

    // Events go through EventCame in the order the server would signal them.
    TShopState state(u"hall-1"_s);
    for (const TServeEvent &e : events)
        state.EventCame(e);
    const QJsonObject machine = Object(MachinesDocument(state))[u"machines"_s][0].toObject();
    QCOMPARE(machine[u"name"_s].toString(), u"MILL 1"_s);
    const QJsonObject last = machine[u"lastProgram"_s].toObject();
    QCOMPARE(last[u"outcome"_s].toString(), outcome);
    QCOMPARE(last[u"file"_s].toString(), file);
    QCOMPARE(last[u"reason"_s].toString(), reason);
    // Only a non-empty time is checked, since Now stamps each event with the moment it is built.
    QVERIFY(!last[u"time"_s].toString().isEmpty());
    // QJsonObject iterates its keys in sorted order. The joined "name=value" list therefore comes
    // out alphabetical, as the data rows write it, e.g. "answered=1 bytesReceived=30 ...".
    QStringList given;
    const QJsonObject c = machine[u"counts"_s].toObject();
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.value().toInteger() != 0)
            given << it.key() + u'=' + QString::number(it.value().toInteger());
    }
    QCOMPARE(given.join(u' '), counts);
}

void TstRsShopState::transferUnderWay()
{
    TShopState state(u"hall-1"_s);
    const QString m = u"LATHE"_s;
    // While the line is only Open, a progress figure counts as stale and is dropped. The machine
    // therefore stays inactive.
    state.StateChanged(m, TServeState::Open, {});
    // Figures that cross after the transfer ended are old: they are not shown.
    state.ProgressCame(m, Progress(true, 100, 1000));
    QVERIFY(state.Machine(m)->Active == false);

    // In the Sending state the figure is taken: 250 of 1000 gives percent 25 and direction "send".
    state.StateChanged(m, TServeState::Sending, {});
    state.ProgressCame(m, Progress(true, 250, 1000));
    QJsonObject t = MachineJson(*state.Machine(m))[u"transfer"_s].toObject();
    QCOMPARE(t[u"direction"_s].toString(), u"send"_s);
    QCOMPARE(t[u"bytes"_s].toInteger(), 250);
    QCOMPARE(t[u"percent"_s].toInt(), 25);
    QCOMPARE(MachineJson(*state.Machine(m))[u"state"_s].toString(), u"sending"_s);

    // Going back to Open clears the transfer, so the JSON holds null there.
    state.StateChanged(m, TServeState::Open, {});
    QVERIFY(MachineJson(*state.Machine(m))[u"transfer"_s].isNull());
    // A receive has no percentage.
    state.StateChanged(m, TServeState::Receiving, {});
    // With a total of -1, both percent and total come out as null rather than a number.
    state.ProgressCame(m, Progress(false, 64, -1));
    t = MachineJson(*state.Machine(m))[u"transfer"_s].toObject();
    QCOMPARE(t[u"direction"_s].toString(), u"receive"_s);
    QVERIFY(t[u"percent"_s].isNull());
    QVERIFY(t[u"total"_s].isNull());
}

void TstRsShopState::errorGoesWhenThePortOpens()
{
    TShopState state(u"hall-1"_s);
    const QString m = u"MILL 1"_s;
    // The Error state's text becomes lastError.text. An Opened event for the same machine clears
    // it.
    state.StateChanged(m, TServeState::Error, u"No such file or directory"_s);
    QCOMPARE(MachineJson(*state.Machine(m))[u"lastError"_s][u"text"_s].toString(),
             u"No such file or directory"_s);
    state.EventCame(Event(TKind::Opened, m, u"/dev/ttyUSB0"_s));
    QVERIFY(MachineJson(*state.Machine(m))[u"lastError"_s].isNull());
    // An error of the server itself goes to the history, and makes no row.
    state.EventCame(Event(TKind::Error, QString(), u"wrong token"_s));
    QCOMPARE(state.Machines().size(), 1);
    QCOMPARE(state.EventsSince(0).size(), 2);
}

void TstRsShopState::historyIsBounded()
{
    // The history holds 10 events. After 25 events the ids run 1..25: 15 are dropped and ids
    // 16..25 are kept. EventsSince(n) returns the ids above n, so EventsSince(20) gives 21..25.
    TShopState state(u"hall-1"_s, 10);
    for (int i = 0; i < 25; ++i)
        state.EventCame(Event(TKind::Stored, u"MILL"_s, {}, u"/s/O%1.NC"_s.arg(i), i));
    QCOMPARE(state.LastEventId(), 25);
    QCOMPARE(state.EventsDropped(), 15);
    const QList<TShopEvent> kept = state.EventsSince(0);
    QCOMPARE(kept.size(), 10);
    QCOMPARE(kept.first().Id, 16);
    QCOMPARE(state.EventsSince(20).size(), 5);
    QCOMPARE(state.EventsSince(20).first().Id, 21);
    QVERIFY(state.EventsSince(25).isEmpty());
    // HistoryBytes measures what is held now, not a running total. The 100 later events leave
    // names O10..O19, the same length as the O15..O24 they replace, so the size comes out equal.
    const qint64 bytes = state.HistoryBytes();
    QVERIFY(bytes > 0);
    // As many events again, with names as long: the history holds as much.
    for (int i = 0; i < 100; ++i)
        state.EventCame(Event(TKind::Stored, u"MILL"_s, {}, u"/s/O%1.NC"_s.arg(10 + i % 10), 1));
    QCOMPARE(state.HistoryBytes(), bytes);

    // A watcher that fell behind the history is told so.
    QCOMPARE(Object(EventsDocument(state, 3))[u"dropped"_s].toBool(), true);
    QCOMPARE(Object(EventsDocument(state, 120))[u"dropped"_s].toBool(), false);
    QCOMPARE(Object(EventsDocument(state, 120))[u"events"_s].toArray().size(), 5);
}

void TstRsShopState::metricsPassPromtool()
{
    TShopState state(u"hall-1"_s);
    // A name with the characters that a label value must escape.
    const QString odd = u"MILL \"2\" \\ east"_s;
    // AddMachines creates both rows up front, before any event names them.
    state.AddMachines({u"MILL 1"_s, odd});
    state.StateChanged(u"MILL 1"_s, TServeState::Receiving, {});
    state.EventCame(Event(TKind::Received, odd, {}, u"/s/.r"_s, 1234));
    state.EventCame(Event(TKind::Stored, odd, {}, u"/s/O1.NC"_s, 1234));
    state.EventCame(Event(TKind::Error, odd, u"gone"_s));
    // Two extra lines share one metric name with different labels. The check further down wants a
    // single TYPE header for that name.
    const QByteArray metrics =
        MetricsText(state, {{"vespira_http_requests_total", "Requests.", "result=\"ok\"", 3},
                            {"vespira_http_requests_total", "Requests.", "result=\"refused\"", 1}});
    // The Receiving state alone, with no progress figure, is enough to give transfer_active 1 with
    // direction "receive".
    QVERIFY(
        metrics.contains("vespira_transfer_active{machine=\"MILL 1\",direction=\"receive\"} 1\n"));
    QVERIFY(metrics.contains(
        "vespira_transfer_bytes_total{machine=\"MILL \\\"2\\\" \\\\ east\",direction=\"receive\"} "
        "1234\n"));
    QVERIFY(metrics.contains(
        "vespira_programs_total{machine=\"MILL \\\"2\\\" \\\\ east\",outcome=\"stored\"} 1\n"));
    QVERIFY(metrics.contains("vespira_errors_total{machine=\"MILL \\\"2\\\" \\\\ east\"} 1\n"));
    QCOMPARE(metrics.count("# TYPE vespira_http_requests_total counter"), 1);
    // Tool returns an empty path when promtool cannot be found. The format check is then skipped.
    // An empty result from PromtoolProblems means promtool reported nothing.
    if (Tool(u"promtool"_s).isEmpty())
        QSKIP("promtool (Debian package prometheus) is not installed: the format is not checked");
    QCOMPARE(PromtoolProblems(metrics), QByteArray());
}

QTEST_GUILESS_MAIN(TstRsShopState)
#include "tst_rsshopstate.moc"
