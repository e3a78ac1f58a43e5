// The HTTP front of the shop view: who may read it (the token rules), what it answers (JSON of
// a program punched by a virtual CNC, metrics Prometheus accepts), and what it refuses (a
// request past its bounds, a client that takes too long).
#include "serve/RSShopState.h"
#include "shopview/RSShopHttp.h"
#include "shopview/RSShopPage.h"
#include "shopview/RSShopView.h"
#include "tests/shopview/WatchedShop.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace
{

// The byte counts checked below must equal this whole text's size, CR LF pairs and both percent
// lines included.
const QByteArray Program = "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nN100 G1 X10\r\nM30\r\n%\r\n";

// What a raw request gets: the status line, or empty when the connection was closed first.
QByteArray RawAnswer(quint16 port, const QByteArray &request)
{
    // Reads until the first CR LF or until 15 s pass with nothing new. Bytes already buffered are
    // taken before any wait. When no CR LF ever comes, indexOf gives -1 and left(-1) returns all
    // that came, which is empty when nothing did.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(10000))
        return "no connection";
    s.write(request);
    QByteArray got;
    while (!got.contains("\r\n") && (s.bytesAvailable() > 0 || s.waitForReadyRead(15000)))
        got += s.readAll();
    return got.left(got.indexOf("\r\n"));
}

} // namespace

// Each _data slot feeds rows to the slot of the same name, which runs once per row.
class TstRsShopHttp : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test.
    void initTestCase() { LoadItalianTexts(); }
    void accessRules_data();
    void accessRules();
    void tokenRequests_data();
    void tokenRequests();
    void refusedPastTheBounds_data();
    void refusedPastTheBounds();
    void slowClientIsDropped();
    void punchedProgramAsJsonAndMetrics();
};

void TstRsShopHttp::accessRules_data()
{
    QTest::addColumn<QString>("listen");
    // Values of 0 and above are a file mode, written in octal in the rows and applied with chmod.
    QTest::addColumn<int>("tokenMode"); // -1: no token file; -2: a file that is not there
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QString>("problem"); // empty: taken
    // Each row gives the listen text, the token file's case, its content, and a piece of text the
    // problem must contain. An empty problem means the settings are taken.
    QTest::newRow("loopback without a token") << u"8080"_s << -1 << QByteArray() << QString();
    QTest::newRow("loopback address without a token")
        << u"127.0.0.1:8080"_s << -1 << QByteArray() << QString();
    // Any address other than loopback is refused without a token, for IPv4 and IPv6 alike.
    QTest::newRow("any address without a token")
        << u"0.0.0.0:8080"_s << -1 << QByteArray() << u"needs an access token"_s;
    QTest::newRow("IPv6 any address without a token")
        << u"[::]:8080"_s << -1 << QByteArray() << u"needs an access token"_s;
    // Only a file that the user alone may read is taken; group or other read bits, as in the next
    // two rows, are refused.
    QTest::newRow("any address, token of the user alone")
        << u"0.0.0.0:8080"_s << 0600 << QByteArray("s3cret\n") << QString();
    QTest::newRow("token readable by the group")
        << u"0.0.0.0:8080"_s << 0640 << QByteArray("s3cret\n") << u"chmod 600"_s;
    QTest::newRow("token readable by anyone")
        << u"0.0.0.0:8080"_s << 0604 << QByteArray("s3cret\n") << u"chmod 600"_s;
    // A file holding only a line end trims to nothing and is refused.
    QTest::newRow("empty token") << u"0.0.0.0:8080"_s << 0600 << QByteArray("\n") << u"no token"_s;
    QTest::newRow("token file missing")
        << u"0.0.0.0:8080"_s << -2 << QByteArray() << u"cannot be read"_s;
    // The listen text is refused when the port is not a number, when it is past 65535, or when the
    // address is a name rather than an IP address.
    QTest::newRow("no port") << u"0.0.0.0:http"_s << -1 << QByteArray() << u"[ADDRESS:]PORT"_s;
    QTest::newRow("port out of range") << u"70000"_s << -1 << QByteArray() << u"[ADDRESS:]PORT"_s;
    QTest::newRow("no address") << u"shop-pc:8080"_s << -1 << QByteArray() << u"no IP address"_s;
}

void TstRsShopHttp::accessRules()
{
    QFETCH(QString, listen);
    QFETCH(int, tokenMode);
    QFETCH(QByteArray, token);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QString tokenFile;
    // The no-file case leaves the path empty. The missing-file case names a path in the temporary
    // directory that is never written.
    if (tokenMode != -1)
        tokenFile = dir.filePath(u"token"_s);
    if (tokenMode >= 0) {
        QFile f(tokenFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(token);
        f.close();
        // Every permission bit is cleared through Qt, then chmod sets exactly the row's mode.
        QVERIFY(QFile::setPermissions(tokenFile, QFileDevice::Permissions()));
        QCOMPARE(::chmod(QFile::encodeName(tokenFile).constData(), mode_t(tokenMode)), 0);
    }
    TShopHttpSettings http;
    QString said;
    const bool taken = ShopHttpAccess(listen, tokenFile, http, said);
    // QString::contains of an empty string is true, so for rows that are taken this line passes
    // whatever was said, and the next line decides.
    QVERIFY2(said.contains(problem), qPrintable(said));
    QCOMPARE(taken, problem.isEmpty());
    if (taken) {
        // Every accepted row listens on 8080. The token is compared trimmed, so "s3cret\n" must
        // give "s3cret", and rows without a file must give an empty token.
        QCOMPARE(http.Port, 8080);
        QCOMPARE(http.Token, token.trimmed());
    }
}

void TstRsShopHttp::tokenRequests_data()
{
    // logged tells whether each refused request emits Refused.
    QTest::addColumn<QByteArray>("token"); // the server's; empty: none
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("logged");
    // A server without a token answers anyone on loopback.
    QTest::newRow("loopback without a token") << QByteArray() << QByteArray() << 200 << false;
    QTest::newRow("no token given") << QByteArray("s3cret") << QByteArray() << 401 << false;
    // A wrong token and a token's first five letters are both refused and logged, so the whole
    // token must match, not just a prefix.
    QTest::newRow("wrong token") << QByteArray("s3cret") << QByteArray("Bearer s3creT") << 401
                                 << true;
    QTest::newRow("token's beginning")
        << QByteArray("s3cret") << QByteArray("Bearer s3cre") << 401 << true;
    QTest::newRow("right token") << QByteArray("s3cret") << QByteArray("Bearer s3cret") << 200
                                 << false;
    // Another scheme is refused without being logged, like a request with no header at all.
    QTest::newRow("another scheme")
        << QByteArray("s3cret") << QByteArray("Basic czNjcmV0") << 401 << false;
}

void TstRsShopHttp::tokenRequests()
{
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    QFETCH(bool, logged);
    // The HTTP server is built straight on a state of its own, with no shop and no MILL 1 ever
    // served.
    TShopState state(u"hall-1"_s);
    state.AddMachines({u"MILL 1"_s});
    TShopHttpSettings settings;
    settings.Token = token;
    TShopHttp http(state, settings, TShopPage::Html());
    QSignalSpy refused(&http, &TShopHttp::Refused);
    QString problem;
    QVERIFY2(http.Start(problem), qPrintable(problem));

    // MILL%201 is the percent-encoded "MILL 1". Every path, the events and metrics included,
    // follows the same token rule.
    for (const QString &path : {u"/api/machines"_s, u"/api/machines/MILL%201"_s,
                                u"/api/events?since=0"_s, u"/metrics"_s}) {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1%2"_s.arg(http.Port()).arg(path)));
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization);
        // The foreign Origin is sent on every request, so the missing CORS header is checked for
        // refused and answered requests alike.
        request.setRawHeader("Origin", "http://elsewhere.example");
        QNetworkReply *reply = manager.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The spy's wait pumps the event loop until the reply finishes, for up to 20 s.
        QVERIFY(finished.wait(20000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        // Nothing tells what was wrong, and no other site's page may read the answer.
        if (status == 401)
            QCOMPARE(reply->readAll(), QByteArray("Unauthorized\n"));
        QVERIFY(!reply->hasRawHeader("Access-Control-Allow-Origin"));
        delete reply;
    }
    // The page itself holds nothing of the shop: it is there without a token, and asks for it.
    const THttpAnswer page = HttpGet(http.Port(), u"/"_s);
    QCOMPARE(page.Status, 200);
    QVERIFY(page.ContentType.startsWith("text/html"));
    // In logged rows, each of the four API requests is refused once. The page request sends no
    // header and is answered, so it adds nothing.
    QCOMPARE(refused.size(), logged ? 4 : 0);
    if (logged)
        QCOMPARE(refused.first().first().toString(), u"127.0.0.1"_s);
}

void TstRsShopHttp::refusedPastTheBounds_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    // The head lacks the closing blank line, so each row ends the header itself.
    const QByteArray head = "GET /api/machines HTTP/1.1\r\nHost: x\r\n";
    QTest::newRow("within the bounds") << head + "\r\n" << QByteArray("HTTP/1.1 200 OK");
    // Nothing takes a body: it is not read, let alone held.
    QTest::newRow("body announced, never sent")
        << "POST /api/machines HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n"_ba
        << QByteArray("HTTP/1.1 405 Method Not Allowed");
    // A GET with a 100000-byte body is still answered, because the body is ignored.
    QTest::newRow("body of a reading")
        << "GET /api/machines HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" +
               QByteArray(100000, 'x')
        << QByteArray("HTTP/1.1 200 OK");
    QByteArray many = head;
    // 200 extra fields, each short, exceed the bound on the number of fields.
    for (int i = 0; i < 200; ++i)
        many += "X-Field-" + QByteArray::number(i) + ": a\r\n";
    QTest::newRow("too many header fields")
        << many + "\r\n"
        << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
    // A single field line of over 100000 bytes gives 400, not 431.
    QTest::newRow("header line over the bound")
        << head + "X-Long: " + QByteArray(100000, 'a') + "\r\n\r\n"
        << QByteArray("HTTP/1.1 400 Bad Request");
    // A path of over 20000 bytes gives 414.
    QTest::newRow("address over the bound")
        << "GET /api/" + QByteArray(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n"
        << QByteArray("HTTP/1.1 414 URI Too Long");
    QTest::newRow("a change") << "POST /api/machines HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                 "2\r\n\r\n{}"_ba
                              << QByteArray("HTTP/1.1 405 Method Not Allowed");
    QTest::newRow("no such thing") << "GET /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n"_ba
                                   << QByteArray("HTTP/1.1 404 Not Found");
}

void TstRsShopHttp::refusedPastTheBounds()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    TShopState state(u"hall-1"_s);
    // Default settings: no token, no machines. Only the status line is compared.
    TShopHttp http(state, {}, TShopPage::Html());
    QString problem;
    QVERIFY2(http.Start(problem), qPrintable(problem));
    QCOMPARE(RawAnswer(http.Port(), request), status);
}

void TstRsShopHttp::slowClientIsDropped()
{
    TShopState state(u"hall-1"_s);
    TShopHttpSettings settings;
    // A client is dropped after two seconds on a connection; two workers let another client be
    // served meanwhile.
    settings.Workers = 2;
    settings.ConnectionSeconds = 2;
    TShopHttp http(state, settings, TShopPage::Html());
    QString problem;
    QVERIFY2(http.Start(problem), qPrintable(problem));

    // A byte at a time, each well within the read time-out: the whole request never comes.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, http.Port());
    QVERIFY(slow.waitForConnected(10000));
    const QByteArray request =
        "GET /api/machines HTTP/1.1\r\nHost: x\r\nX-Slow: " + QByteArray(4000, 'a') + "\r\n\r\n";
    qsizetype sent = 0;
    QTimer drip;
    drip.setInterval(300);
    // Each tick writes the next byte and advances sent. Once all bytes are sent, ticks do nothing.
    connect(&drip, &QTimer::timeout, &slow, [&] {
        if (sent < request.size())
            slow.write(request.mid(sent++, 1));
    });
    drip.start();
    // Meanwhile others are answered.
    QCOMPARE(HttpGet(http.Port(), u"/api/machines"_s).Status, 200);
    // Waits up to 30 s for the server to close the slow connection.
    QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QAbstractSocket::UnconnectedState, 30000);
    // Proves that the close came before the request was complete.
    QVERIFY(sent < request.size());
    // The drop is counted once under timed_out.
    QVERIFY(MetricsText(state, http.Counters())
                .contains("vespira_http_requests_total{result=\"timed_out\"} 1\n"));
}

void TstRsShopHttp::punchedProgramAsJsonAndMetrics()
{
    TWatchedShop watched;
    // Empty settings give the page on a free loopback port.
    QVERIFY(watched.Watch());
    TShop &shop = watched.Shop;
    TShopView &view = watched.View;
    const quint16 port = view.Http()->Port();
    // Known before it tells anything.
    QCOMPARE(Object(HttpGet(port, u"/api/machines/MILL%200"_s).Body)[u"state"_s].toString(),
             u"stopped"_s);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    shop.Cnc(0)->Punch(Program.toStdString());
    // Waits for the stored event, so the checks below see the whole transfer.
    QTRY_VERIFY_WITH_TIMEOUT(!shop.Of(TServeEvent::TKind::Stored).isEmpty(), TShop::WaitMs);

    const QJsonObject machine = Object(HttpGet(port, u"/api/machines/MILL%200"_s).Body);
    QCOMPARE(machine[u"state"_s].toString(), u"open"_s);
    // The stored file's name matches the program's O1234 line.
    QCOMPARE(machine[u"lastProgram"_s][u"file"_s].toString(), u"O1234.NC"_s);
    QCOMPARE(machine[u"lastProgram"_s][u"outcome"_s].toString(), u"stored"_s);
    QCOMPARE(machine[u"counts"_s][u"bytesReceived"_s].toInteger(), Program.size());

    const QJsonObject all = Object(HttpGet(port, u"/api/machines"_s).Body);
    QCOMPARE(all[u"machines"_s].toArray().size(), 1);
    // The list's one entry is exactly the single machine's object.
    QCOMPARE(all[u"machines"_s][0], QJsonValue(machine));

    const QJsonObject events = Object(HttpGet(port, u"/api/events?since=0"_s).Body);
    QStringList kinds;
    for (const QJsonValue &e : events[u"events"_s].toArray())
        kinds << e[u"event"_s].toString();
    QCOMPARE(kinds, (QStringList{u"opened"_s, u"received"_s, u"stored"_s}));
    const QJsonObject stored = events[u"events"_s][2].toObject();
    // The event gives the file's full path, as the shop builds it.
    QCOMPARE(stored[u"file"_s].toString(), shop.File(0, u"O1234.NC"_s));
    QCOMPARE(stored[u"bytes"_s].toInteger(), Program.size());
    // Only what came after.
    const qint64 last = events[u"lastEvent"_s].toInteger();
    QCOMPARE(Object(HttpGet(port, u"/api/events?since=%1"_s.arg(last - 1)).Body)[u"events"_s]
                 .toArray()
                 .size(),
             1);
    // A since that is not a number gives 400; an unknown machine gives 404.
    QCOMPARE(HttpGet(port, u"/api/events?since=first"_s).Status, 400);
    QCOMPARE(HttpGet(port, u"/api/machines/LATHE"_s).Status, 404);

    const THttpAnswer metrics = HttpGet(port, u"/metrics"_s);
    QCOMPARE(metrics.Status, 200);
    // 0.0.4 is the Prometheus text exposition format.
    QVERIFY(metrics.ContentType.startsWith("text/plain; version=0.0.4"));
    QVERIFY(
        metrics.Body.contains("vespira_programs_total{machine=\"MILL 0\",outcome=\"stored\"} 1\n"));
    QVERIFY(metrics.Body.contains("vespira_machine_up{machine=\"MILL 0\"} 1\n"));
    const QByteArray bytes =
        "vespira_transfer_bytes_total{machine=\"MILL 0\",direction=\"receive\"} " +
        QByteArray::number(Program.size()) + '\n';
    QVERIFY(metrics.Body.contains(bytes));
    // Only the promtool check is skipped, after every other check has passed.
    if (Tool(u"promtool"_s).isEmpty())
        QSKIP("promtool (Debian package prometheus) is not installed: the format is not checked");
    // An empty result means promtool exited with 0 and printed nothing.
    QCOMPARE(PromtoolProblems(metrics.Body), QByteArray());
}

QTEST_GUILESS_MAIN(TstRsShopHttp)
#include "tst_rsshophttp.moc"
