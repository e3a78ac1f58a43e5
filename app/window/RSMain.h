#pragma once

#include "app/window/RSPortCheck.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QStatusBar;
class TAppliCfg;
class TCfgSerial;
class TFThumb;
class TMachinePanel;
class TMainLngTarget;
class TMySerialCom;
class TPCPanel;
class TRSLog;
class TServerFront;
class TTransferController;
class TTranslator;

// The program's one main window. Creating it settles the program and data folders, reads or
// creates the settings, the language, the machine store, the log and the transfer engine, in
// that order, and fills the window; closing it, once the user agrees while a transfer runs or
// machines are served, stops them and saves the settings.
// The file browser (left) and the machine panel (right) are panels of their own.
class TFMain : public QMainWindow
{
    Q_OBJECT

public:
    // executablePath names the program folder and base name; arguments are the command line
    // without the program itself.
    TFMain(const QString &executablePath, const QStringList &arguments, QWidget *parent = nullptr);
    ~TFMain() override;

    TAppliCfg &AppliCfg() const { return *m_appliCfg; }
    TCfgSerial &CurrentCfg() const { return *m_currentCfg; }
    TRSLog *Log() const { return m_log; }
    TMySerialCom *Engine() const { return m_engine; }
    // The shop server, its view and its command.
    TServerFront *Server() const { return m_server; }
    // What a send or a receive by hand checks of the machine's line first.
    TPortCheck &PortCheck() { return m_portCheck; }

    QString SettingsFileName() const { return m_settingsFile; }
    QString StoreFileName() const { return m_storeFile; }
    QString LogFileName() const { return m_logFile; }

    // Makes Folder the file list's current folder when it exists, then reads the list anew.
    void GoToFolder(const QString &folder);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildLanguageMenu();
    void SelectLanguage(QAction *entry);
    void ApplySettings();
    void ApplyLogSettings();

    void ActChangeMachineExecute();
    void ActEditMachineExecute();
    void ActConfigSerialExecute();
    void ActPreferenceExecute();
    void ActHelpAboutExecute();
    void ActHelpChapterExecute();
    void ActHelpFindExecute();
    void ActFileQuitExecute();

    // The mouse moved over the file list, over the entry Name, or over none or out of the list
    // (empty): places and shows the thumbnail preview, or hides it.
    void LvFileListMouseMove(const QString &name);

    void FormCreate(const QString &executablePath, const QStringList &arguments);
    void FormShow();
    void FormCloseQuery();
    void CreateMenus();
    void CreateLamps();
    void PlaceWindow();
    void CheckLanguageEntry(const QString &name);
    void RefillMachineList();
    // The Send, Receive, Cancel and Disconnect commands, bound to the engine and the log.
    void CreateTransferController();
    // The shop server's command and view, beside the Tools menu's other commands.
    void CreateServer();
    // While a transfer runs, nothing that could start another one or change the configuration:
    // the Tools menu, the PC toolbar and the machine choice. The file list stays usable, only it
    // stops following its folder.
    void SetTransferState(bool active);

    // Menus and their commands.
    QMenu *MnuFile;
    QMenu *MnuTools;
    QMenu *MnuLanguage;
    QMenu *MnuHelp;
    QAction *ActFileQuit;
    QAction *ActConfigSerial;
    QAction *ActPreference;
    QAction *ActHelpChapter;
    QAction *ActHelpFind;
    QAction *ActHelpAbout;
    QActionGroup *LanguageGroup;
    QStatusBar *SbrMain;

    TPCPanel *PnlPC;
    TMachinePanel *PnlMachine;
    // The thumbnail preview, created hidden right after the window.
    TFThumb *FThumb;

    std::unique_ptr<TAppliCfg> m_appliCfg;
    std::unique_ptr<TCfgSerial> m_currentCfg;
    std::unique_ptr<TCfgSerial> m_editCfg;
    std::unique_ptr<TMainLngTarget> m_lngTarget;
    TRSLog *m_log = nullptr;
    TMySerialCom *m_engine = nullptr;
    TTransferController *m_transfer = nullptr;
    TServerFront *m_server = nullptr;
    TPortCheck m_portCheck;
    TTranslator *m_translator = nullptr;
    QString m_settingsFile;
    QString m_storeFile;
    QString m_logFile;
    bool m_shown = false;
};
