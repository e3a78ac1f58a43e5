#include "lang/RSLng.h"
#include "lang/RSLngDefault.h"
#include "lang/RSLngWindow.h"
#include "platform/Folders.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace
{

// A small stand-in for the main window: its elements carry the names the loader looks for.
class FakeMainWindow : public QMainWindow
{
public:
    FakeMainWindow()
    {
        auto *file = named(menuBar()->addMenu(u"File"_qs), "MnuFile");
        named(file->addAction(u"Quit"_qs), "ActFileQuit");
        auto *tools = named(menuBar()->addMenu(u"Tools"_qs), "MnuTools");
        named(tools->addAction(u"Config"_qs), "ActConfigSerial");
        Language = named(tools->addMenu(u"Language"_qs), "MnuLanguage");
        named(tools->addAction(u"Preferences"_qs), "ActPreference");
        auto *help = named(menuBar()->addMenu(u"Help"_qs), "MnuHelp");
        Chapter = named(help->addAction(u"Contents"_qs), "ActHelpChapter");
        Find = named(help->addAction(u"Search"_qs), "ActHelpFind");
        help->addSeparator();
        named(help->addAction(u"About"_qs), "ActHelpAbout");

        auto *central = new QWidget(this);
        auto *layout = new QVBoxLayout(central);
        layout->addWidget(named(new QLabel(u"PC"_qs), "PnlPCTitle"));
        layout->addWidget(named(new QComboBox, "DcbPCDriveList"));
        List = named(new QTreeView, "LvFileList");
        auto *model = new QStandardItemModel(0, 3, List);
        List->setModel(model);
        layout->addWidget(List);
        layout->addWidget(named(new QLabel(u"Conn"_qs), "LblConn"));
        layout->addWidget(named(new QComboBox, "CbxMachine"));
        layout->addWidget(named(new QPlainTextEdit, "MemFollowup"));
        layout->addWidget(named(new QPushButton(u"Receive"_qs), "BbnReceive"));
        setCentralWidget(central);

        named(new QAction(this), "ActReadDir");
        named(new QAction(this), "ActChangeMachine");
        named(new QAction(this), "ActReceive");
        auto *popup = new QMenu(List);
        named(popup->addAction(u"Refresh"_qs), "PmnuRefresh");
    }

    template <typename T> T *named(T *Object, const char *Name)
    {
        Object->setObjectName(QLatin1StringView(Name));
        return Object;
    }
    template <typename T> T *find(const char *Name)
    {
        return findChild<T *>(QLatin1StringView(Name));
    }

    QMenu *Language;
    QAction *Chapter;
    QAction *Find;
    QTreeView *List;
};

QString columnTitle(QTreeView *View, int Column)
{
    return View->model()->headerData(Column, Qt::Horizontal).toString();
}

} // namespace

class TestRSLngWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        const QString folder = WithBackslash(FDir->path());
        SetFolders(folder, QStringLiteral("vespira"), folder);
    }

    void italianReachesEveryKindOfElement()
    {
        WriteDefaultLanguageFile();
        FakeMainWindow window;
        TMainLngTarget target(&window);
        LoadLanguage(u"Italiano"_qs, &target);

        QCOMPARE(window.find<QMenu>("MnuFile")->title(), u"&File"_qs);
        QCOMPARE(window.find<QMenu>("MnuHelp")->title(), u"&Aiuto"_qs);
        auto *quit = window.find<QAction>("ActFileQuit");
        QCOMPARE(quit->text(), u"E&sci"_qs);
        QCOMPARE(quit->toolTip(), u"Uscita dal programma."_qs);
        QCOMPARE(quit->statusTip(), u"Uscita dal programma."_qs);
        // A submenu: caption on the menu, hint on the entry that opens it.
        QCOMPARE(window.Language->title(), u"&Lingua"_qs);
        QCOMPARE(window.Language->menuAction()->statusTip(),
                 u"Permette di scegliere la lingua di visualizzazione."_qs);
        // Menu entries built as commands are found under the command's name.
        QCOMPARE(window.find<QAction>("ActPreference")->text(), u"&Preferenze..."_qs);
        QCOMPARE(window.find<QAction>("ActHelpAbout")->statusTip(),
                 u"Informazioni sul programma."_qs);

        QCOMPARE(window.find<QLabel>("PnlPCTitle")->text(), u"PC"_qs);
        QCOMPARE(window.find<QLabel>("LblConn")->text(), u"Collegato"_qs);
        auto *drives = window.find<QComboBox>("DcbPCDriveList");
        QCOMPARE(drives->toolTip(), u"Selezione disco"_qs);
        QCOMPARE(drives->statusTip(), u"Selezione disco"_qs);
        QCOMPARE(window.find<QAction>("ActReadDir")->statusTip(),
                 u"Aggiorna la visualizzazione della finestra dei files."_qs);
        QCOMPARE(columnTitle(window.List, 0), u"Nome"_qs);
        QCOMPARE(columnTitle(window.List, 1), u"Dimensione"_qs);
        QCOMPARE(columnTitle(window.List, 2), u"Data"_qs);
        QCOMPARE(window.find<QAction>("PmnuRefresh")->text(), u"Aggiorna"_qs);
        QCOMPARE(window.find<QAction>("PmnuRefresh")->statusTip(),
                 u"Legge il contenuto della cartella corrente."_qs);

        // The machine box shares the hint of the command it runs.
        QCOMPARE(window.find<QComboBox>("CbxMachine")->toolTip(),
                 u"Selezione della macchina da collegare."_qs);
        QCOMPARE(window.find<QAction>("ActChangeMachine")->toolTip(),
                 u"Selezione della macchina da collegare."_qs);
        QCOMPARE(window.find<QPlainTextEdit>("MemFollowup")->statusTip(),
                 u"Lista delle operazioni"_qs);
        QCOMPARE(window.find<QAction>("ActReceive")->text(), u"&Ricevi"_qs);
        QCOMPARE(window.find<QPushButton>("BbnReceive")->text(), u"&Ricevi"_qs);
        QCOMPARE(window.find<QPushButton>("BbnReceive")->toolTip(),
                 u"Predispone il PC per ricevere un file dal CN."_qs);
    }

    void switchingLanguageChangesTheWindowAtOnce()
    {
        WriteDefaultLanguageFile();
        QVERIFY(QFile::copy(QStringLiteral(VESPIRA_TEST_DATA "/../../lang/English.lng"),
                            ProgramFolder() + u"English.lng"_qs));
        FakeMainWindow window;
        TMainLngTarget target(&window);
        LoadLanguage(u"Italiano"_qs, &target);
        LoadLanguage(u"english"_qs, &target);
        QCOMPARE(window.find<QAction>("ActFileQuit")->text(), u"E&xit"_qs);
        QCOMPARE(columnTitle(window.List, 1), u"Size"_qs);
        QCOMPARE(GetLngText(1201), u"Error"_qs);
    }

    void elementNumbersAndMissingElements()
    {
        FakeMainWindow window;
        TMainLngTarget target(&window);
        QVERIFY(target.SetElementText(302, u"no such label here"_qs)); // skipped silently
        QVERIFY(!target.SetElementText(2, u"no element has this number"_qs));
        QVERIFY(!target.SetElementText(116, u"x"_qs));
        QVERIFY(target.SetElementText(113, u"Date"_qs));
        QCOMPARE(columnTitle(window.List, 2), u"Date"_qs);

        TMainLngTarget orphan(nullptr);
        QVERIFY(orphan.SetElementText(1, u"&File"_qs));
        orphan.SetHelpFile(u"x.hlp"_qs);
        QCOMPARE(orphan.HelpFile(), u"x.hlp"_qs);
    }

    void helpCommandsFollowTheHelpFile()
    {
        WriteDefaultLanguageFile();
        FakeMainWindow window;
        TMainLngTarget target(&window);

        LoadLanguage(u"Italiano"_qs, &target);
        QVERIFY(!window.Chapter->isVisible());
        QVERIFY(!window.Find->isVisible());
        QCOMPARE(target.HelpFile(), QString());
        QVERIFY(!target.OpenHelpFile());

        QFile help(ProgramFolder() + u"Italiano.hlp"_qs);
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        LoadLanguage(u"Italiano"_qs, &target);
        QVERIFY(window.Chapter->isVisible());
        QVERIFY(window.Find->isVisible());
        QCOMPARE(target.HelpFile(), ProgramFolder() + u"Italiano.hlp"_qs);
    }
};

QTEST_MAIN(TestRSLngWindow)
#include "tst_rslngwindow.moc"
