// The signal lamps: bound to a port, they follow its state by themselves.
#include "app/window/RSComLed.h"

#include "config/RSCfgmng.h"
#include "tests/ErrorReports.h"
#include "tools/vcnc/VirtualCnc.h"
#include "transfer/RSTrans.h"

#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace
{

// Timeout in milliseconds for the QTRY waits, far longer than the lamp's poll interval so that a
// slow run does not fail.
constexpr int Long = 20000;

// A line with modem lines that the test sets.
class TLinesPort : public TComPort
{
public:
    using TComPort::TComPort;
    void ApplySettings(const TComSettings &settings) override { m_settings = settings; }
    void Open() override
    {
        m_open = true;
        // The test expects Polling() to follow Open and Close, and this signal is how the change
        // reaches the lamp bound to the port.
        emit OpenChanged(true);
    }
    void Close() override
    {
        m_open = false;
        emit OpenChanged(false);
    }
    bool IsOpen() const override { return m_open; }
    void Purge() override {}
    bool WriteByte(std::uint8_t) override { return m_open; }
    bool WritePending() const override { return false; }
    QByteArray ReadAll() override { return {}; }
    // Each call is counted, so the test can prove that a closed port is never read; the result is
    // whatever the test last stored in lines.
    TModemSignals ModemSignals() override
    {
        ++reads;
        return lines;
    }

    // Only the first field starts set; the test flips single fields through a reference.
    TModemSignals lines{true, false, false, false, false};
    int reads = 0;

private:
    bool m_open = false;
};

// Runs a virtual CNC on its own thread for as long as the object lives; the destructor stops it
// and joins the thread, so the thread never outlives m_cnc.
class Cnc
{
public:
    Cnc()
    {
        m_cnc.Create();
        // Create() runs first, so the device exists before Run() starts on the thread.
        m_thread = std::thread([this] { m_cnc.Run(); });
    }
    ~Cnc()
    {
        // Stop() comes before join(); otherwise join would wait on a Run() that does not return.
        m_cnc.Stop();
        m_thread.join();
    }
    TVirtualCnc *operator->() { return &m_cnc; }
    QString Path() const { return QString::fromStdString(m_cnc.DevicePath()); }

private:
    static TVcncOptions Options()
    {
        TVcncOptions o;
        // Exit on close is off, so the test can close the port and open it again on the same
        // device.
        o.FlowControl = false;
        o.ExitOnClose = false;
        return o;
    }
    // Declared before m_thread, so it is built before the constructor body starts the thread.
    TVirtualCnc m_cnc{Options()};
    std::thread m_thread;
};

} // namespace

class TstRsComLed : public QObject
{
    Q_OBJECT
private slots:
    void modemLines_data();
    void modemLines();
    void pseudoTerminal();
};

void TstRsComLed::modemLines_data()
{
    // One row for each modem-line lamp; the signal is passed as an int and cast back to
    // TComLedSignal.
    QTest::addColumn<int>("ledSignal");
    QTest::newRow("CTS") << int(lsCTS);
    QTest::newRow("DSR") << int(lsDSR);
    QTest::newRow("RI") << int(lsRing);
    QTest::newRow("CD") << int(lsRLSD);
}

void TstRsComLed::modemLines()
{
    QFETCH(int, ledSignal);
    TLinesPort port;
    TComLed led{TComLedSignal(ledSignal)};
    led.SetComPort(&port);
    // Returns a reference to the very field the lamp watches, so the test flips exactly that line;
    // lsRLSD falls to the default branch.
    auto line = [&]() -> bool & {
        switch (ledSignal) {
        case lsCTS:
            return port.lines.CTS;
        case lsDSR:
            return port.lines.DSR;
        case lsRing:
            return port.lines.Ring;
        default:
            return port.lines.RLSD;
        }
    };

    // Closed: no reading, dark whatever the line says.
    line() = true;
    QVERIFY(!led.Polling());
    QVERIFY(!led.Lit());
    // Two poll periods pass; had the lamp read the closed port, reads would no longer be 0.
    QTest::qWait(2 * TComLed::PollInterval);
    QCOMPARE(port.reads, 0);

    port.Open();
    QVERIFY(led.Polling());
    // Checked without waiting: the lamp must show the line as soon as the port opens.
    QVERIFY(led.Lit());
    line() = false;
    QTRY_VERIFY_WITH_TIMEOUT(!led.Lit(), Long);
    // The other lines do not light it.
    port.lines = {true, true, true, true, true};
    line() = false;
    QTest::qWait(2 * TComLed::PollInterval);
    QVERIFY(!led.Lit());
    line() = true;
    QTRY_VERIFY_WITH_TIMEOUT(led.Lit(), Long);

    port.Close();
    // Closing darkens the lamp and stops polling at once, without waiting for a tick.
    QVERIFY(!led.Lit());
    QVERIFY(!led.Polling());
}

void TstRsComLed::pseudoTerminal()
{
    const Reports reports;
    Cnc cnc;
    TCfgSerial cfg;
    cfg.ComPort = cnc.Path();
    cfg.Speed = u"9600"_s;
    TMySerialCom engine(&cfg);
    engine.SetupComPort();

    QWidget panel;
    QList<TComLed *> lamps;
    // The order sets the indices: 0 is the connection lamp, 1 to 4 are the modem lines, 5 transmit
    // and 6 receive.
    for (const TComLedSignal s : {lsConn, lsRing, lsRLSD, lsDSR, lsCTS, lsTx, lsRx}) {
        auto *led = new TComLed(s, &panel);
        led->SetComPort(engine.ComPort());
        lamps.append(led);
    }
    panel.show();
    TComLed *conn = lamps[0];
    TComLed *tx = lamps[5];
    TComLed *rx = lamps[6];
    for (TComLed *led : lamps)
        QVERIFY(!led->Lit());

    QVERIFY(engine.OpenComPort());
    QVERIFY(conn->Lit());
    // A pseudo-terminal has no modem lines: dark, no longer read, no error.
    for (int i = 1; i <= 4; ++i) {
        // Indices 1 to 4 are the modem-line lamps.
        QVERIFY(!lamps[i]->Lit());
        QVERIFY(!lamps[i]->Polling());
    }

    QSignalSpy txLit(tx, &TComLed::LitChanged);
    QSignalSpy rxLit(rx, &TComLed::LitChanged);
    engine.ComPort()->WriteByte('x');
    // Tx lights at once on the write, then goes dark again.
    QVERIFY(tx->Lit());
    QTRY_VERIFY_WITH_TIMEOUT(!tx->Lit(), Long);
    cnc->Send("y");
    // The spy catches even a short flash that checking Lit() in a loop could miss.
    QTRY_COMPARE_WITH_TIMEOUT(rxLit.count(), 2, Long); // lit, then dark again
    QVERIFY(!rx->Lit());
    // Tx changed exactly twice in all: the byte received did not touch it.
    QCOMPARE(txLit.count(), 2);

    engine.CloseComPort();
    QVERIFY(!conn->Lit());
    // Opened again, the lines are looked at again.
    QVERIFY(engine.OpenComPort());
    QVERIFY(conn->Lit());
    // After the reopen, the CTS lamp at index 4 is read again and shows dark.
    QVERIFY(!lamps[4]->Lit());
    engine.CloseComPort();
    // No error was reported, although the pseudo-terminal has no modem lines.
    QCOMPARE(reports.messages, QStringList());
}

QTEST_MAIN(TstRsComLed)
#include "tst_rscomled.moc"
