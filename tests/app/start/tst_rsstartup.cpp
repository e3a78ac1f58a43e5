// The start-up that the window and the command line share, without a window.
#include "app/start/RSStartup.h"
#include "config/RSCfgmng.h"
#include "lang/RSLng.h"
#include "log/RSLog.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "prefs/RSAppliCfg.h"
#include "tests/ErrorReports.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{

// Collects the texts that a language puts on the window's elements.
class TCollectingTarget final : public TLngTarget
{
public:
    // Accepts every element by returning true, so the start-up never sees a refused text.
    bool SetElementText(int Number, const QString &Text) override
    {
        // Insert replaces any earlier text for the same number, so the last text given for an
        // element is the one the tests read.
        Texts.insert(Number, Text);
        return true;
    }
    // Help files are ignored; the tests check only element texts.
    void SetHelpFile(const QString &) override {}

    QHash<int, QString> Texts;
};

} // namespace

class TestRSStartup : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode points QStandardPaths at test-only locations, so the per-user folders the
    // start-up writes to keep clear of the real user's data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Clears the reports collected by the previous test function, so each test counts only its own
    // errors.
    void init() { m_errors.messages.clear(); }

    void firstStartWritesTheDefaults();
    void settingsReachTheLog();
    void failingStepLeavesTheOthers();
    void installedCopyReadsWhatItShips_data();
    void installedCopyReadsWhatItShips();
    void chooseMachine_data();
    void chooseMachine();

private:
    Reports m_errors;
};

void TestRSStartup::firstStartWritesTheDefaults()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/"_L1;
    TAppliCfg settings;
    // With no language in the settings, the test expects the start-up to choose Italiano and write
    // its file.
    settings.Language.clear();
    TRSLog log;
    TCollectingTarget target;

    // The executable path lies inside the temporary folder; with the "-L" argument the test
    // expects every data file to be named after it in that same folder.
    const TDataFiles files = OpenProgramData(folder + "dnc"_L1, {u"-L"_s}, settings, log, &target);

    QCOMPARE(m_errors.messages, QStringList());
    QCOMPARE(DataFolder(), folder);
    QCOMPARE(files.Settings, folder + "dnc.ini"_L1);
    QCOMPARE(files.Store, folder + "dnc.crs"_L1);
    QCOMPARE(files.Log, folder + "dnc.log"_L1);
    QCOMPARE(files.Extra, folder + "dnc.ers"_L1);
    QVERIFY(QFile::exists(files.Settings));
    QVERIFY(QFile::exists(folder + "Italiano.lng"_L1));
    QStringList names;
    // A fresh store is expected to hold one configuration, named Default.
    ReadConfigNames(files.Store, names);
    QCOMPARE(names, QStringList{u"Default"_s});
    QCOMPARE(settings.Language, u"Italiano"_s);
    // The log's file is the caller's to name.
    QCOMPARE(log.Filename, QString());
    QVERIFY(!log.Enabled);
    // The window's elements take the Italian texts.
    QCOMPARE(target.Texts.value(1), u"&File"_s);
}

void TestRSStartup::settingsReachTheLog()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/"_L1;
    // The settings file exists before the start, so these values are read instead of the defaults
    // being written.
    TextFile::writeLines(folder + "dnc.ini"_L1,
                         {u"[Preference]"_s, u"LogFile=1"_s, u"LogTiming=1"_s, u"LogData=1"_s,
                          u"[Values]"_s, u"Language=english"_s});
    TRSLog log;
    TAppliCfg settings;

    // No language file of that name: Italian serves, without a target.
    OpenProgramData(folder + "dnc"_L1, {u"/l"_s}, settings, log, nullptr);

    QCOMPARE(m_errors.messages, QStringList());
    QVERIFY(log.Enabled);
    // The three Log keys in the settings come out as the enabled flag plus the timing and data
    // items.
    QCOMPARE(log.LogItems, TRSLog::TLogItems(TRSLog::itlTiming) | TRSLog::itlData);
    QCOMPARE(settings.Language, u"english"_s);
}

// Each step that fails is reported once, and the steps after it still run.
void TestRSStartup::failingStepLeavesTheOthers()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/"_L1;
    // A folder named like the settings file makes writing the settings fail, which is the one step
    // this test breaks.
    QVERIFY(QDir().mkpath(folder + "dnc.ini"_L1));
    TAppliCfg settings;
    TRSLog log;

    const TDataFiles files = OpenProgramData(folder + "dnc"_L1, {u"-L"_s}, settings, log, nullptr);

    // Exactly one report, naming the settings file, shows the failure was reported once and not
    // repeated by later steps.
    QCOMPARE(m_errors.messages.size(), 1);
    QVERIFY2(m_errors.messages.first().contains(files.Settings),
             qPrintable(m_errors.messages.first()));
    // The language file and the store are still written, and the default language still chosen,
    // after the settings step fails.
    QVERIFY(QFile::exists(folder + "Italiano.lng"_L1));
    QVERIFY(QFile::exists(files.Store));
    QCOMPARE(settings.Language, u"Italiano"_s);
}

void TestRSStartup::installedCopyReadsWhatItShips_data()
{
    QTest::addColumn<bool>("shipsItalian");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("element1");
    QTest::newRow("English") << true << u"english"_s << u"&File (en)"_s;
    QTest::newRow("Italian") << true << u"Italiano"_s << u"&File (it)"_s;
    // A copy installed without its Italian file writes the default one where it may write.
    QTest::newRow("no Italian shipped") << false << u"Italiano"_s << u"&File"_s;
}

// An installed copy: the executable in <prefix>/bin/, its language files in the shared
// folder, where nothing is ever written.
void TestRSStartup::installedCopyReadsWhatItShips()
{
    QFETCH(bool, shipsItalian);
    QFETCH(QString, language);
    QFETCH(QString, element1);
    QTemporaryDir prefix;
    const QString bin = prefix.path() + "/bin/"_L1;
    // cleanPath resolves any relative parts of the build-defined path, so the shared folder is a
    // plain path beside bin.
    const QString shared = QDir::cleanPath(bin + QStringLiteral(VESPIRA_SHARED_FROM_BIN)) + u'/';
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(shared));
    TextFile::writeLines(shared + "English.lng"_L1, {u"0001#&File (en)"_s});
    if (shipsItalian)
        TextFile::writeLines(shared + "Italiano.lng"_L1, {u"0001#&File (it)"_s});
    const QString perUser = AppDataFolder() + "Kelmar/dnc/"_L1;
    // Leftovers from an earlier run are removed first so they cannot pass for files this run
    // wrote; the scope guard removes the folder again even when a check fails and returns early.
    QDir(perUser).removeRecursively();
    const auto removePerUser = qScopeGuard([&] { QDir(perUser).removeRecursively(); });
    QVERIFY(QDir().mkpath(perUser));
    // Only the language is set; the start is given no arguments, so it is expected to use the
    // per-user folder, not the executable's folder.
    TextFile::writeLines(perUser + "dnc.ini"_L1, {u"[Values]"_s, "Language="_L1 + language});
    TAppliCfg settings;
    TRSLog log;
    TCollectingTarget target;

    const TDataFiles files = OpenProgramData(bin + "dnc"_L1, {}, settings, log, &target);

    QCOMPARE(m_errors.messages, QStringList());
    QCOMPARE(files.Store, perUser + "dnc.crs"_L1);
    QVERIFY(QFile::exists(files.Store));
    QCOMPARE(target.Texts.value(1), element1);
    // The Italian file lands in the per-user folder only when the shared folder lacks it.
    QCOMPARE(QFile::exists(perUser + "Italiano.lng"_L1), !shipsItalian);
    // The shared folder keeps exactly the files the test put there, and the bin check that follows
    // shows nothing was written beside the executable.
    QCOMPARE(QDir(shared).entryList(QDir::Files),
             shipsItalian ? (QStringList{u"English.lng"_s, u"Italiano.lng"_s})
                          : QStringList{u"English.lng"_s});
    QCOMPARE(QDir(bin).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void TestRSStartup::chooseMachine_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("named"); // null: no name given
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("savedAfter");

    const QStringList store{u"Mill"_s, u"Lathe"_s, u"lathe"_s};
    // Saved LATHE matches Lathe at index 1 before lathe at 2, so matching the saved name ignores
    // case, takes the first hit and leaves the saved text as it was.
    QTest::newRow("saved, other case: the first that matches")
        << store << u"LATHE"_s << QString() << 1 << u"LATHE"_s;
    // With nothing saved, index 0 is chosen and Mill is stored in the settings.
    QTest::newRow("none saved: the first, kept")
        << store << QString() << QString() << 0 << u"Mill"_s;
    QTest::newRow("saved, not in the store")
        << store << u"Drill"_s << QString() << -1 << u"Drill"_s;
    QTest::newRow("empty store") << QStringList{} << QString() << QString() << -1 << QString();
    // A given name is matched by exact case: lathe picks index 2, MILL matches nothing, and the
    // saved Mill is left unchanged either way.
    QTest::newRow("named exactly") << store << u"Mill"_s << u"lathe"_s << 2 << u"Mill"_s;
    QTest::newRow("named, other case") << store << u"Mill"_s << u"MILL"_s << -1 << u"Mill"_s;
    QTest::newRow("named, none saved: the settings stay")
        << store << QString() << u"Lathe"_s << 1 << QString();
}

void TestRSStartup::chooseMachine()
{
    QFETCH(QStringList, names);
    QFETCH(QString, saved);
    QFETCH(QString, named);
    QFETCH(int, index);
    QFETCH(QString, savedAfter);

    TAppliCfg settings;
    settings.Machine = saved;
    // A null name becomes a null pointer, so "no name given" differs from an empty name.
    QCOMPARE(ChooseMachine(names, settings, named.isNull() ? nullptr : &named), index);
    QCOMPARE(settings.Machine, savedAfter);
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestRSStartup)
#include "tst_rsstartup.moc"
