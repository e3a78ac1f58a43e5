// The live page in a real browser: headless Chromium, driven over its DevTools pipe, shows the
// page while a virtual CNC's machine starts to be served and punches a program; the test reads
// the page's DOM as it changes. A server with a token: the page asks for it once.
#include "shopview/RSShopView.h"
#include "tests/DefaultTexts.h"
#include "tests/shopview/WatchedShop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Short enough to be stored within TShop::WaitMs.
const QByteArray Program = "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nN100 G1 X10\r\nM30\r\n%\r\n";

// Headless Chromium with a page open, spoken to over the DevTools pipe (its descriptors 3 and
// 4, messages ended by NUL). A prompt of the page is answered with PromptAnswer.
class TBrowser
{
public:
    // Empty when Chromium is not found in the system's directories.
    static QString Program() { return Tool(u"chromium"_s); }

    TBrowser(const QString &url, QByteArray promptAnswer = {})
        : m_promptAnswer(std::move(promptAnswer))
    {
        // The test writes into in[1], which Chromium reads as descriptor 3. Chromium writes into
        // out[1] as descriptor 4, which the test reads at out[0].
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        m_write = in[1];
        m_read = out[0];
        ::fcntl(m_read, F_SETFL, O_NONBLOCK);
        const int childIn = in[0], childOut = out[1];
        // Runs in the child between fork and exec. Copying to 10 or higher first keeps the first
        // dup2 from closing an end that is itself 3 or 4 before it is copied. dup2 leaves 3 and 4
        // open across exec, while the close-on-exec originals close.
        m_process.setChildProcessModifier([childIn, childOut] {
            const int a = ::fcntl(childIn, F_DUPFD, 10);
            const int b = ::fcntl(childOut, F_DUPFD, 10);
            ::dup2(a, 3);
            ::dup2(b, 4);
        });
        // Its own complaints (no session bus, no GPU) are no part of the test.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(Program(),
                        {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                         u"--disable-quic"_s, u"--no-first-run"_s,
                         u"--disable-background-networking"_s, u"--disable-component-update"_s,
                         u"--disable-sync"_s, u"--remote-debugging-pipe"_s,
                         u"--user-data-dir="_s + m_profile.path(), u"about:blank"_s});
        // The child's ends are then closed here; only Chromium holds them.
        m_process.waitForStarted();
        ::close(childIn);
        ::close(childOut);
        // The blank page's target, then the page itself, so that a prompt at its start is seen.
        const QJsonObject targets = Call(u"Target.getTargets"_s, {});
        for (const QJsonValue &t : targets[u"targetInfos"_s].toArray()) {
            if (t[u"type"_s] == u"page"_s) {
                m_session = Call(u"Target.attachToTarget"_s, {{u"targetId"_s, t[u"targetId"_s]},
                                                              {u"flatten"_s, true}})[u"sessionId"_s]
                                .toString();
                break;
            }
        }
        // Page.enable makes dialog openings arrive as events. Navigation comes only after it, on
        // the attached session.
        Call(u"Page.enable"_s, {}, m_session);
        Call(u"Page.navigate"_s, {{u"url"_s, url}}, m_session);
    }
    ~TBrowser()
    {
        if (m_write >= 0)
            ::close(m_write);
        if (m_read >= 0)
            ::close(m_read);
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // False when the pipes failed, Chromium did not answer, or it had no page target.
    bool Ready() const { return !m_session.isEmpty(); }
    int Prompts() const { return m_prompts; }

    // The page's DOM as HTML, now.
    QString Dom()
    {
        // returnByValue makes the HTML arrive as a plain string in result.value.
        return Call(u"Runtime.evaluate"_s,
                    {{u"expression"_s, u"document.documentElement.outerHTML"_s},
                     {u"returnByValue"_s, true}},
                    m_session)[u"result"_s][u"value"_s]
            .toString();
    }

private:
    // Sends a command and waits for its answer, pumping the test's event loop meanwhile.
    QJsonObject Call(const QString &method, const QJsonObject &params, const QString &session = {})
    {
        // Ids only grow, and answers are matched to calls by id.
        const int id = ++m_lastId;
        QJsonObject message{{u"id"_s, id}, {u"method"_s, method}, {u"params"_s, params}};
        if (!session.isEmpty())
            message[u"sessionId"_s] = session;
        Send(message);
        QJsonObject answer;
        // Stops on the answer or once Chromium has exited, or after 60 s. In the last two cases
        // answer stays empty, and so does the result returned.
        QTest::qWaitFor(
            [&] {
                Take();
                for (qsizetype i = 0; i < m_messages.size(); ++i) {
                    if (m_messages[i][u"id"_s].toInt() == id) {
                        answer = m_messages.takeAt(i);
                        return true;
                    }
                }
                return m_process.state() == QProcess::NotRunning;
            },
            60000);
        return answer[u"result"_s].toObject();
    }
    void Send(const QJsonObject &message)
    {
        // The protocol ends each message with a NUL byte.
        const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(m_write, bytes.constData() + done, size_t(bytes.size() - done));
            // On a write error or zero, the rest of the message is dropped.
            if (n <= 0)
                return;
            done += n;
        }
    }
    // Reads what has come; answers the page's prompts.
    void Take()
    {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(m_read, buffer, sizeof buffer)) > 0)
            m_pending.append(buffer, n);
        qsizetype end;
        // Each complete message up to a NUL is handled; an unfinished tail stays in m_pending for
        // the next call.
        while ((end = m_pending.indexOf('\0')) >= 0) {
            const QJsonObject message = QJsonDocument::fromJson(m_pending.left(end)).object();
            m_pending.remove(0, end + 1);
            // The dialog is accepted at once with the prompt answer, on the same session the event
            // came from.
            if (message[u"method"_s] == u"Page.javascriptDialogOpening"_s) {
                ++m_prompts;
                Send({{u"id"_s, ++m_lastId},
                      {u"method"_s, u"Page.handleJavaScriptDialog"_s},
                      {u"params"_s,
                       QJsonObject{{u"accept"_s, true},
                                   {u"promptText"_s, QString::fromUtf8(m_promptAnswer)}}},
                      {u"sessionId"_s, message[u"sessionId"_s]}});
            } else if (message.contains(u"id"_s)) {
                m_messages << message;
            }
        }
    }

    // Declared before m_process, so the profile directory is removed only after the process object
    // is gone.
    QTemporaryDir m_profile;
    QProcess m_process;
    QByteArray m_promptAnswer;
    // -1 until the pipes are made; the destructor closes only descriptors that were set.
    int m_write = -1;
    int m_read = -1;
    int m_lastId = 0;
    int m_prompts = 0;
    QString m_session;
    QByteArray m_pending;
    QList<QJsonObject> m_messages;
};

} // namespace

class TstRsShopPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageFollowsTheShop();
    void pageAsksForTheTokenOnce();
};

void TstRsShopPage::initTestCase()
{
    LoadItalianTexts();
    // A skip here skips every test of the class.
    if (TBrowser::Program().isEmpty())
        QSKIP("chromium (Debian package chromium) is not installed: the page is not tried in a "
              "browser");
}

void TstRsShopPage::pageFollowsTheShop()
{
    TWatchedShop watched;
    QVERIFY(watched.Watch());
    TShop &shop = watched.Shop;
    TShopView &view = watched.View;

    TBrowser browser(u"http://127.0.0.1:%1/"_s.arg(view.Http()->Port()));
    QVERIFY(browser.Ready());
    // Reads the DOM afresh at each call, so each retry of a wait sees the page's current state.
    const auto shows = [&](const QString &what) { return browser.Dom().contains(what); };
    QTRY_VERIFY_WITH_TIMEOUT(shows(u"data-machine=\"MILL 0\" data-state=\"stopped\""_s),
                             TShop::WaitMs);

    // The page follows without being reloaded; how long it takes is told, not judged.
    QElapsedTimer lag;
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    // Timed from when the server reported the port open.
    lag.start();
    QTRY_VERIFY_WITH_TIMEOUT(shows(u"data-machine=\"MILL 0\" data-state=\"open\""_s),
                             TShop::WaitMs);
    qInfo("The page showed the port open %lld ms after the server told it", lag.elapsed());

    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(!shop.Of(TServeEvent::TKind::Stored).isEmpty(), TShop::WaitMs);
    lag.start();
    QTRY_VERIFY_WITH_TIMEOUT(shows(u"data-file=\"O1234.NC\""_s), TShop::WaitMs);
    qInfo("The page showed the stored program %lld ms after the server told it", lag.elapsed());
    const QString dom = browser.Dom();
    QVERIFY(dom.contains(u"data-event=\"stored\""_s));
    QVERIFY(dom.contains(u"data-event=\"received\""_s));
    // A server without a token never makes the page prompt.
    QCOMPARE(browser.Prompts(), 0);
}

void TstRsShopPage::pageAsksForTheTokenOnce()
{
    QTemporaryDir dir;
    const QString tokenFile = dir.filePath(u"token"_s);
    {
        QFile f(tokenFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("s3cret\n");
    }
    // Only the user may read the token file, as the access rules require.
    QCOMPARE(::chmod(QFile::encodeName(tokenFile).constData(), 0600), 0);
    TWatchedShop watched;
    TShopViewSettings settings;
    // Naming the port keeps Watch from choosing one, so the token file applies to this page.
    settings.Http = QString::number(FreePort());
    settings.HttpTokenFile = tokenFile;
    QVERIFY(watched.Watch(settings));
    TShop &shop = watched.Shop;
    TShopView &view = watched.View;

    TBrowser browser(u"http://127.0.0.1:%1/"_s.arg(view.Http()->Port()), "s3cret");
    QVERIFY(browser.Ready());
    QTRY_VERIFY_WITH_TIMEOUT(browser.Dom().contains(u"data-machine=\"MILL 0\""_s), TShop::WaitMs);
    // Kept for the page's next requests: asked once.
    const qint64 before = view.State().LastEventId();
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    QTRY_VERIFY_WITH_TIMEOUT(browser.Dom().contains(u"data-state=\"open\""_s), TShop::WaitMs);
    // Only the first load prompted, although the page went on asking for the machines' changes.
    QCOMPARE(browser.Prompts(), 1);
    QVERIFY(view.State().LastEventId() > before);
}

QTEST_GUILESS_MAIN(TstRsShopPage)
#include "tst_rsshoppage.moc"
