// Every window and dialog of the program, opened in each language as a user opens it, shows no
// word that only the other language uses: texts of the language file, the program's own
// translated texts and those of Qt's standard dialogs alike.

#include "app/window/RSAbout.h"
#include "app/window/RSMachinePanel.h"
#include "app/window/RSMain.h"
#include "app/window/RSPCPanel.h"
#include "app/window/RSServerView.h"
#include "config/RSChrtbl.h"
#include "config/RSConfig.h"
#include "config/RSSeldir.h"
#include "config/RSSelnam.h"
#include "lang/RSCaption.h"
#include "lang/RSMsg.h"
#include "prefs/RSPref.h"
#include "tests/ErrorReports.h"
#include "tests/MainWindow.h"
#include "tests/WidgetTest.h"
#include "viewer/RSView.h"
#include "viewer/RSViewFind.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace
{

// Words that only one of the two languages uses, in lower case. Words that both use ("file",
// "files", "log", "ok", "info", "no", "data") are left out, and so are month abbreviations that
// both share.
const QSet<QString> &ItalianOnly()
{
    static const QSet<QString> words = {
        u"annulla"_s,     u"salva"_s,     u"apri"_s,         u"esci"_s,         u"trova"_s,
        u"sostituisci"_s, u"cartella"_s,  u"nuova"_s,        u"nuovo"_s,        u"errore"_s,
        u"avviso"_s,      u"conferma"_s,  u"informazione"_s, u"impossibile"_s,  u"eliminare"_s,
        u"elimina"_s,     u"tutti"_s,     u"versione"_s,     u"macchina"_s,     u"preferenze"_s,
        u"lingua"_s,      u"ricevi"_s,    u"invia"_s,        u"trasmissione"_s, u"ricezione"_s,
        u"codice"_s,      u"caratteri"_s, u"nome"_s,         u"dimensione"_s,   u"visualizza"_s,
        u"aggiorna"_s,    u"sola"_s,      u"lettura"_s,      u"assente"_s,      u"personalizzata"_s,
        u"documento"_s,   u"testo"_s,     u"semplice"_s,     u"della"_s,        u"il"_s,
        u"di"_s,          u"non"_s,       u"sì"_s,           u"tipo"_s,         u"cerca"_s,
        u"indietro"_s,    u"avanti"_s,    u"giù"_s,          u"copia"_s,        u"incolla"_s,
        u"stampa"_s,      u"gen"_s,       u"mag"_s,          u"giu"_s,          u"lug"_s,
        u"ago"_s,         u"ott"_s,       u"dic"_s,          u"unità"_s,        u"modifica"_s,
    };
    return words;
}

const QSet<QString> &EnglishOnly()
{
    static const QSet<QString> words = {
        u"cancel"_s,  u"save"_s,    u"open"_s,        u"find"_s,     u"replace"_s,
        u"error"_s,   u"warning"_s, u"information"_s, u"confirm"_s,  u"missing"_s,
        u"custom"_s,  u"folder"_s,  u"new"_s,         u"delete"_s,   u"everything"_s,
        u"version"_s, u"about"_s,   u"yes"_s,         u"the"_s,      u"bytes"_s,
        u"name"_s,    u"size"_s,    u"type"_s,        u"date"_s,     u"modified"_s,
        u"look"_s,    u"back"_s,    u"forward"_s,     u"parent"_s,   u"directory"_s,
        u"detail"_s,  u"view"_s,    u"of"_s,          u"and"_s,      u"is"_s,
        u"not"_s,     u"text"_s,    u"plain"_s,       u"document"_s, u"kind"_s,
        u"jan"_s,     u"may"_s,     u"jun"_s,         u"jul"_s,      u"aug"_s,
        u"sep"_s,     u"oct"_s,     u"dec"_s,         u"pm"_s,       u"am"_s,
        u"print"_s,   u"copy"_s,    u"paste"_s,       u"quit"_s,     u"machine"_s,
        u"send"_s,    u"receive"_s, u"read"_s,        u"only"_s,     u"drive"_s,
    };
    return words;
}

enum class TWindow {
    Main,
    About,
    Preferences,
    Configuration,
    Pickers,
    Messages,
    Receive,
    Viewer,
    Server,
};

// The texts that a window shows: captions, titles, hints, list items and column titles of its
// visible widgets, and every entry of its menus.
class TTexts
{
public:
    void Add(const QString &Where, const QString &Text)
    {
        if (!Text.trimmed().isEmpty())
            m_texts << Where + u": "_s + Text;
    }

    void AddActions(const QString &Where, const QList<QAction *> &Actions)
    {
        for (QAction *action : Actions) {
            Add(Where, action->text());
            Add(Where, action->toolTip());
            Add(Where, action->statusTip());
            if (action->menu())
                AddActions(Where, action->menu()->actions());
        }
    }

    // The columns that the view shows: a list shows one, a tree those it does not hide.
    void AddModel(const QString &Where, const QAbstractItemView *View)
    {
        const QAbstractItemModel *model = View->model();
        if (!model)
            return;
        const QModelIndex root = View->rootIndex();
        QList<int> columns;
        auto *list = qobject_cast<const QListView *>(View);
        if (list)
            columns << list->modelColumn();
        auto *tree = qobject_cast<const QTreeView *>(View);
        for (int c = 0; !list && c < model->columnCount(root); ++c) {
            if (!tree || !tree->isColumnHidden(c))
                columns << c;
        }
        if (tree && !tree->isHeaderHidden()) {
            for (int c : std::as_const(columns))
                Add(Where, model->headerData(c, Qt::Horizontal).toString());
        }
        for (int r = 0; r < std::min(model->rowCount(root), 50); ++r) {
            for (int c : std::as_const(columns))
                Add(Where, model->index(r, c, root).data().toString());
        }
    }

    void AddWindow(QWidget *Window)
    {
        const QString name = Window->objectName().isEmpty()
                                 ? QString::fromLatin1(Window->metaObject()->className())
                                 : Window->objectName();
        Add(name, Window->windowTitle());
        QList<QWidget *> widgets = Window->findChildren<QWidget *>();
        widgets.prepend(Window);
        for (QWidget *w : std::as_const(widgets)) {
            const QString where = name + u'/' + w->objectName();
            if (auto *menu = qobject_cast<QMenu *>(w)) {
                AddActions(where, menu->actions());
                continue;
            }
            if (w != Window && !w->isVisibleTo(Window))
                continue;
            Add(where, w->toolTip());
            Add(where, w->statusTip());
            AddActions(where, w->actions());
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                Add(where, button->text());
            if (auto *label = qobject_cast<QLabel *>(w))
                Add(where, label->text());
            if (auto *group = qobject_cast<QGroupBox *>(w))
                Add(where, group->title());
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                Add(where, edit->placeholderText());
            if (auto *box = qobject_cast<QComboBox *>(w)) {
                for (int i = 0; i < box->count(); ++i)
                    Add(where, box->itemText(i));
            }
            if (auto *tabs = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    Add(where, tabs->tabText(i) + u' ' + tabs->tabToolTip(i));
            }
            if (auto *view = qobject_cast<QAbstractItemView *>(w))
                AddModel(where, view);
        }
    }

    // The texts that hold a word of Words, each with the words found.
    QStringList Holding(const QSet<QString> &Words) const
    {
        static const QRegularExpression nonLetters(u"[^\\p{L}]+"_s);
        QStringList found;
        for (const QString &text : m_texts) {
            // The caption part after the place names the widget, not the language.
            const QString caption = text.section(u": "_s, 1);
            QStringList hits;
            const QStringList words =
                QString(caption).remove(u'&').toLower().split(nonLetters, Qt::SkipEmptyParts);
            for (const QString &word : words) {
                if (Words.contains(word))
                    hits << word;
            }
            if (!hits.isEmpty())
                found << text + u"  [" + hits.join(u", "_s) + u']';
        }
        return found;
    }

    int Count() const { return int(m_texts.size()); }

private:
    QStringList m_texts;
};

// Switches a file dialog to its details, with the folder read, and notes what it shows.
void AddFileDialog(TTexts &Texts, QFileDialog *Dialog)
{
    // Detail view is set so the size, type and date columns show as well; the tree is looked up by
    // the object name that Qt's own file dialog gives it, and the row fails if no such tree is
    // found.
    Dialog->setViewMode(QFileDialog::Detail);
    auto *tree = Dialog->findChild<QTreeView *>(u"treeView"_s);
    QVERIFY(tree);
    // This waits, with the default timeout of qWaitFor, until the shown folder lists at least one
    // entry; counting at the root index gives that folder and not the drives above it.
    QVERIFY(QTest::qWaitFor([tree] { return tree->model()->rowCount(tree->rootIndex()) >= 1; }));
    // Sizes and dates are filled in as the folder's details come in.
    QTest::qWait(200);
    Texts.AddWindow(Dialog);
}

// Keys and focus changes reach only the active window.
void Activate(QWidget *Window)
{
    // Activation is needed before keys are sent; the row fails if the window does not become
    // active in time.
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window));
}

// Notes the program's own message box, or a standard one, and closes it.
void NoteNextBox(TTexts &Texts, bool *Seen)
{
    // The handler returns false for any modal that is neither the program's box nor a QMessageBox,
    // so this call handles no other dialog; it returns true once it has noted a box. Seen is
    // reached through a pointer so the caller can wait on it after the click that opens the box.
    WhenModal([&Texts, Seen](QWidget *modal) {
        if (!qobject_cast<TFMessage *>(modal) && !qobject_cast<QMessageBox *>(modal))
            return false;
        Texts.AddWindow(modal);
        *Seen = true;
        // The box is rejected rather than accepted, as Escape or Cancel would close it.
        qobject_cast<QDialog *>(modal)->reject();
        return true;
    });
}

} // namespace

// Each row starts a new main window in a new folder, picks a language from the menu, opens one
// window and collects its texts, then fails on any word that only the other language uses.
class TstLanguageWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noWordOfTheOtherLanguage_data();
    void noWordOfTheOtherLanguage();

private:
    void Open(TWindow Window, TTexts &Texts);

    // Held by pointers so that each row gets a new folder and window: init creates them and
    // cleanup destroys them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFMain> m_main;
    // This is the parts folder with its trailing slash, so a file name can be appended directly,
    // as with "o1000.txt".
    QString m_parts;
    // Error reports raised while a window is opened land here; the test requires none.
    Reports m_reports;
};

void TstLanguageWindows::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// The folder comes from a fixed template under the temp path, so the random part is the only text
// that the dialogs show beyond the names created here.
void TstLanguageWindows::init()
{
    // No word of either list in the folder names that the dialogs show.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/lw-XXXXXX"_s);
    QVERIFY(m_dir->isValid());
    QDir root(m_dir->path());
    QVERIFY(root.mkpath(u"prog"_s));
    QVERIFY(root.mkpath(u"parts/sub"_s));
    // The language file is copied into the program folder so that English is offered in the
    // language menu.
    QVERIFY(QFile::copy(QStringLiteral(VESPIRA_SOURCE_DIR "/lang/English.lng"),
                        root.filePath(u"prog/English.lng"_s)));
    // This part file is what the PC panel lists once the window goes to the parts folder; the
    // Messages row deletes it and the Viewer row opens it.
    QFile part(root.filePath(u"parts/o1000.txt"_s));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write("%\r\nO1000\r\nG00 X0 Y0\r\nM30\r\n%\r\n");
    part.close();
    m_parts = root.filePath(u"parts/"_s);
    m_reports.messages.clear();
}

// The window is destroyed before the folder it was started on is removed.
void TstLanguageWindows::cleanup()
{
    m_main.reset();
    m_dir.reset();
}

// This creates two languages times nine windows, so 18 rows, named as in "server, English".
void TstLanguageWindows::noWordOfTheOtherLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<TWindow>("window");
    const std::pair<const char *, TWindow> windows[] = {
        {"main", TWindow::Main},
        {"about", TWindow::About},
        {"preferences", TWindow::Preferences},
        {"configuration", TWindow::Configuration},
        {"pickers", TWindow::Pickers},
        {"messages", TWindow::Messages},
        {"receive", TWindow::Receive},
        {"viewer", TWindow::Viewer},
        {"server", TWindow::Server},
    };
    for (const QString &language : {u"Italiano"_s, u"English"_s}) {
        for (const auto &[name, window] : windows)
            QTest::addRow("%s, %s", name, qPrintable(language)) << language << window;
    }
}

// Both fetched values come from the rows built in noWordOfTheOtherLanguage_data.
void TstLanguageWindows::noWordOfTheOtherLanguage()
{
    QFETCH(QString, language);
    QFETCH(TWindow, window);

    // The window is built on prog/vespira, so its store and settings live in the row's own folder.
    m_main = std::make_unique<TFMain>(m_dir->filePath(u"prog/vespira"_s), QStringList());
    m_main->show();
    Activate(m_main.get());
    // The language is chosen as the user chooses it, from the menu.
    QAction *entry = nullptr;
    // Each entry is matched through MenuCaptionToName against the lower-cased language, for
    // example "italiano"; if two entries match, the last one is kept.
    for (QAction *a : Named<QMenu>(m_main.get(), "MnuLanguage")->actions()) {
        if (MenuCaptionToName(a->text()) == language.toLower())
            entry = a;
    }
    QVERIFY(entry);
    entry->trigger();
    // The translations announce themselves to the windows through the event queue.
    QCoreApplication::processEvents();
    // The PC panel then lists the parts folder, where the Messages row finds o1000.txt.
    m_main->GoToFolder(m_parts);

    TTexts texts;
    Open(window, texts);
    QVERIFY2(m_reports.messages.isEmpty(), qPrintable(m_reports.messages.join(u'\n')));
    // A window that yielded no text at all would otherwise pass without any check.
    QVERIFY(texts.Count() > 0);

    // An English row is searched for Italian-only words, and an Italian row for English-only
    // words.
    const QStringList found =
        texts.Holding(language == u"English"_s ? ItalianOnly() : EnglishOnly());
    QVERIFY2(found.isEmpty(), qPrintable(u"\n"_s + found.join(u'\n')));
}

// In the modal cases, the handler is registered before the action or click that opens the dialog,
// so it is in place when the dialog shows.
void TstLanguageWindows::Open(TWindow Window, TTexts &Texts)
{
    TFMain &main = *m_main;
    switch (Window) {
    case TWindow::Main:
        Texts.AddWindow(&main);
        break;
    case TWindow::About:
        WhenModal<TFAbout>([&Texts](TFAbout *about) { Texts.AddWindow(about); });
        Named<QAction>(&main, "ActHelpAbout")->trigger();
        break;
    case TWindow::Preferences:
        WhenModal<TFPreference>([&Texts](TFPreference *pref) {
            // Each page is made current in turn, because AddWindow skips widgets that are not
            // visible; the texts of all pages add up in one list.
            for (int i = 0; i < pref->PctrlPref->count(); ++i) {
                pref->PctrlPref->setCurrentIndex(i);
                Texts.AddWindow(pref);
            }
        });
        Named<QAction>(&main, "ActPreference")->trigger();
        break;
    case TWindow::Configuration:
        WhenModal<TFConfig>([this, &Texts](TFConfig *config) {
            Activate(config);
            for (int i = 0; i < config->PgCtrlConfig->count(); ++i) {
                config->PgCtrlConfig->setCurrentIndex(i);
                Texts.AddWindow(config);
            }
            // The entries of this popup menu are added under a name of their own.
            Texts.AddActions(u"PopupConfig"_s, config->PopupConfig->actions());
            // The export and import dialogs.
            for (QFileDialog *dialog : {config->DlgSave, config->DlgOpen}) {
                WhenModal<QFileDialog>([this, &Texts](QFileDialog *shown) {
                    shown->setDirectory(m_parts);
                    AddFileDialog(Texts, shown);
                });
                (dialog == config->DlgSave ? config->MnuItemExport : config->MnuItemImport)
                    ->trigger();
            }
        });
        Named<QAction>(&main, "ActConfigSerial")->trigger();
        break;
    case TWindow::Pickers:
        WhenModal<TFConfig>([&Texts](TFConfig *config) {
            // This handler is nested inside the configuration handler and is registered before the
            // working-folder button is clicked.
            WhenModal<TFSelectDir>([&Texts](TFSelectDir *picker) {
                Texts.AddWindow(picker);
                // The one-line box that asks for a new folder's name.
                bool seen = false;
                WhenModal<QInputDialog>([&Texts, &seen](QInputDialog *box) {
                    Texts.AddWindow(box);
                    seen = true;
                });
                QTest::mouseClick(picker->BtnNewDir, Qt::LeftButton);
                // The input box is reached only through the picker's button, so the picker's
                // handler waits until that box has been noted.
                QVERIFY(QTest::qWaitFor([&seen] { return seen; }));
            });
            QTest::mouseClick(config->SbnWorkingDir, Qt::LeftButton);
            WhenModal<TFCharTable>([&Texts](TFCharTable *table) { Texts.AddWindow(table); });
            QTest::mouseClick(config->SbnStartCode, Qt::LeftButton);
            WhenModal<TFSelectName>([&Texts](TFSelectName *picker) { Texts.AddWindow(picker); });
            config->MnuItemNew->trigger();
        });
        Named<QAction>(&main, "ActConfigSerial")->trigger();
        break;
    case TWindow::Messages: {
        bool seen = false;
        // The program's own box, of each kind.
        NoteNextBox(Texts, &seen);
        // Each box is fed a text from the language file by its number, with the listed strings as
        // its arguments; a new NoteNextBox is registered before each call.
        MsgError(&main, GetLngText(1215), {u"300"_s});
        NoteNextBox(Texts, &seen);
        MsgInfo(&main, GetLngText(1231));
        NoteNextBox(Texts, &seen);
        MsgConfirm(&main, GetLngText(1216), {u"x"_s});
        // The file browser's question before deleting, and its error when a folder cannot be
        // made.
        TPCPanel *panel = PC(main);
        // If no entry matches, value(0) yields an invalid index, and the next check fails the row.
        const QModelIndex part =
            panel->LvFileList->model()
                ->match(panel->LvFileList->model()->index(0, 0), Qt::DisplayRole, u"o1000.txt"_s)
                .value(0);
        QVERIFY(part.isValid());
        panel->LvFileList->selectionModel()->select(part, QItemSelectionModel::ClearAndSelect);
        seen = false;
        NoteNextBox(Texts, &seen);
        QTest::keyClick(panel->LvFileList, Qt::Key_Delete);
        QVERIFY(QTest::qWaitFor([&seen] { return seen; }));
        // A folder with the name the panel would give a new one is made beforehand, so that
        // ActNewDir meets it and shows its error box; the name comes through panel->tr, so it
        // follows the language of the row.
        QVERIFY(QDir(m_parts).mkdir(panel->tr("New folder")));
        seen = false;
        NoteNextBox(Texts, &seen);
        panel->ActNewDir->trigger();
        QVERIFY(QTest::qWaitFor([&seen] { return seen; }));
        break;
    }
    case TWindow::Receive:
        // The store's machine stands on COM1, which on many computers is the system's console.
        main.PortCheck().ConsoleList = m_dir->filePath(u"no-console"_s);
        WhenModal<QFileDialog>([&Texts](QFileDialog *dialog) { AddFileDialog(Texts, dialog); });
        QTest::mouseClick(Machine(main)->BbnReceive, Qt::LeftButton);
        break;
    case TWindow::Viewer: {
        // The viewer is a local window parented to the main one; ShowFile opens it, and the TFView
        // handler does all the work while it is shown.
        TFView view(&main);
        WhenModal<TFView>([&Texts](TFView *shown) {
            Activate(shown);
            Texts.AddWindow(shown);
            Texts.AddActions(u"PopMenuView"_s, shown->PopMenuView->actions());
            // Triggering Find and then Replace creates their dialogs, so both can be read before
            // they are closed again.
            shown->TbnTrova->trigger();
            Texts.AddWindow(shown->FindDialog);
            shown->TbnSostituisci->trigger();
            Texts.AddWindow(shown->ReplaceDialog);
            shown->FindDialog->close();
            shown->ReplaceDialog->close();
            // The question on quitting with changes.
            shown->ChbxReadOnly->setChecked(false);
            shown->SynEdit->setReadOnly(false);
            shown->SynEdit->insert(u"X"_s);
            bool seen = false;
            NoteNextBox(Texts, &seen);
            QTest::mouseClick(shown->BtnQuit, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&seen] { return seen; }));
            // Cancel kept the change: the close box would ask again.
            shown->SynEdit->setModified(false);
            shown->close();
        });
        view.ShowFile(m_parts + u"o1000.txt"_s);
        break;
    }
    case TWindow::Server: {
        // The server window is not modal: it is found as a child of the main window once the
        // command has been triggered.
        auto *command = main.findChild<QAction *>(u"ActServer"_s);
        QVERIFY(command);
        command->trigger();
        auto *view = main.findChild<TServerWindow *>();
        QVERIFY(view);
        Activate(view);
        Texts.AddWindow(view);
        // No machine of the store is marked to be served, and none is selected.
        for (QPushButton *button : {view->BtnStartServed, view->BtnStart}) {
            bool seen = false;
            NoteNextBox(Texts, &seen);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&seen] { return seen; }));
        }
        // The server view is closed before the row ends.
        view->close();
        break;
    }
    }
}

QTEST_MAIN(TstLanguageWindows)
#include "tst_language_windows.moc"
