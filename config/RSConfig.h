#pragma once

#include "config/RSCfgmng.h"
#include "platform/PortName.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
struct TMachineExtra;

// The modal dialog in which the user edits machine configurations. It copies a record into its
// controls, lets the user change them and copies them back on OK and before every save. Save
// writes the store; OK applies the changes and, when the store does not hold them, asks whether
// to save them too. No code or count that is not valid leaves the dialog. Opened with switching
// allowed, the user can also pick any stored configuration, create, copy, export, import and delete
// configurations; without, only the record handed in is edited.
class TFConfig : public QDialog
{
    Q_OBJECT

public:
    // StoreFile is the machine store; MainMachine is the main window's current machine, which
    // can never be deleted here.
    TFConfig(const QString &StoreFile, const TCfgSerial *MainMachine, QWidget *parent = nullptr);

    // Shows Config and the dialog modally. True when it closed with OK, after the controls were
    // stored into Config; otherwise Config keeps what the actions inside the dialog left in it.
    bool EditConfig(TCfgSerial &Config, bool AllowChoice);

    void ShowConfig();
    void StoreConfig();

    // Where the ports of the computer come from when the dialog opens; the system's list unless
    // set.
    std::function<QList<TSerialPortEntry>()> PortSource;

    QLabel *LblConfigName;
    QComboBox *CbxConfigName;
    QTabWidget *PgCtrlConfig;

    QWidget *TshGeneral;
    QGroupBox *GbxWorkingDir;
    QLineEdit *EdtWorkingDir;
    QToolButton *SbnWorkingDir;
    QGroupBox *GbxCode;
    QLabel *LblStartCode;
    QLineEdit *EdtStartCode;
    QToolButton *SbnStartCode;
    QLabel *LblEndCode;
    QLineEdit *EdtEndCode;
    QToolButton *SbnEndCode;
    QLabel *LblSendCode;
    QLineEdit *EdtSendCode;
    QToolButton *SbnSendCode;

    QWidget *TshComPort;
    QLabel *LblCoding;
    QComboBox *CbxCoding;
    QGroupBox *GbxComPort;
    QLabel *LblComPort;
    QComboBox *CbxComPort;
    // Names the other machines whose port reaches the same line, empty when there are none.
    QLabel *LblPortShared;
    QLabel *LblSpeed;
    QComboBox *CbxSpeed;
    QLabel *LblParity;
    QComboBox *CbxParity;
    QLabel *LblDataBits;
    QComboBox *CbxDataBits;
    QLabel *LblStopBits;
    QComboBox *CbxStopBits;
    QLabel *LblFlowControl;
    QComboBox *CbxFlowControl;

    QWidget *TshSend;
    QGroupBox *GbxNullChar;
    QLabel *LblStartNullChar;
    QLineEdit *EdtStartNullChar;
    QLabel *LblEndNullChar;
    QLineEdit *EdtEndNullChar;
    QGroupBox *GbxBeforeSend;
    QCheckBox *ChbMessageBefore;
    QLabel *LblSendRemoveLines;
    QLineEdit *EdtSendRemoveLines;
    QCheckBox *ChbSendFindStartEnd;
    QCheckBox *ChbSendWaitSignal;
    QCheckBox *ChbStayOpen;

    QWidget *TshReceive;
    QGroupBox *GbxBeforeReceive;
    QLabel *LblReceiveRemoveLines;
    QLineEdit *EdtReceiveRemoveLines;
    QCheckBox *ChbReceiveFindStartEnd;
    QCheckBox *ChbReceiveWaitSignal;
    QLabel *LblReceiveIdleTime;
    QLineEdit *EdtReceiveIdleTime;

    // What vespira serve does with the machine; the idle time of the Receive page ends what it
    // receives too.
    QWidget *TshServer;
    QCheckBox *ChbServed;
    QCheckBox *ChbAutoReceive;
    QCheckBox *ChbRemoteRequest;
    QLabel *LblRequestNumber;
    QLineEdit *EdtRequestNumber;
    QLabel *LblRequestDelay;
    QLineEdit *EdtRequestDelay;
    QLabel *LblExtension;
    QLineEdit *EdtExtension;
    QLabel *LblMaxProgramSize;
    QLineEdit *EdtMaxProgramSize;
    QLabel *LblMaxListEntries;
    QLineEdit *EdtMaxListEntries;
    QLabel *LblMaxBackups;
    QLineEdit *EdtMaxBackups;
    QCheckBox *ChbHistory;
    QLabel *LblHistoryRemote;
    QLineEdit *EdtHistoryRemote;
    QLabel *LblHistoryCredentials;
    QLineEdit *EdtHistoryCredentials;
    QLabel *LblServerIdleTime;

    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QPushButton *BtnSave;
    // Opens PopupConfig, whose commands the right-click menu offers too.
    QToolButton *BtnCommands;

    QMenu *PopupConfig;
    QAction *MnuItemNew;
    QAction *MnuItemCopy;
    QAction *MnuItemExport;
    QAction *MnuItemImport;
    QAction *MnuItemDelete;

    QFileDialog *DlgSave;
    QFileDialog *DlgOpen;

public slots:
    void accept() override;
    // Cancel, Escape and the close box: when the store changed while the dialog was open, asks
    // whether to undo those changes too.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateControls();
    void SetCaptions();
    void FillPortList();
    void ShowPort(const QString &port);
    QString StoredPort() const;
    void ShowListValue(QComboBox *box, const QString &value);
    QStringList ConfigNames() const;
    void AddConfigName(const QString &name);
    bool NumberEditKeyPress(QLineEdit *edit, QKeyEvent *event);
    void NumberEditExit(QLineEdit *edit);
    bool NumberFieldValid(QLineEdit *edit);
    std::pair<qlonglong, qlonglong> NumberBounds(QLineEdit *edit) const;
    void RefuseField(QLineEdit *edit);
    bool FieldsValid();
    void OfferToSave();
    // The machine's settings that the store does not hold, in their file beside it.
    void ShowExtra();
    void ShowExtra(const TMachineExtra &extra);
    void StoreExtra();
    // What the controls show, as a record and its settings beside the store, without keeping
    // them anywhere.
    TCfgSerial ShownRecord() const;
    TMachineExtra ShownExtra() const;
    // Whether the store holds exactly what the controls show.
    bool ShownIsSaved() const;
    void ShowPortShared();
    // The store and the file beside it as the dialog found them, to undo at Cancel.
    struct TFileSnapshot {
        QString Path;
        bool Exists = false;
        QByteArray Bytes;
    };
    QList<TFileSnapshot> TakeSnapshots() const;
    void UndoFileChanges();

    void CbxConfigNameChange(int index);
    void SbnWorkingDirClick();
    void SbnCodeClick(QLineEdit *edit);
    void BtnSaveClick();
    void PopupConfigPopup();
    void MnuItemNewClick();
    void MnuItemCopyClick();
    void MnuItemExportClick();
    void MnuItemImportClick();
    void MnuItemDeleteClick();

    const QString m_storeFile;
    const TCfgSerial *m_mainMachine;
    TCfgSerial *Config = nullptr;
    bool m_allowChoice = true;
    QList<QLineEdit *> m_codeEdits;
    QList<QLineEdit *> m_countEdits; // with the code edits, in the order of the pages
    QList<TSerialPortEntry> m_ports; // the ports of the computer, read as the dialog opens
    QList<TFileSnapshot> m_atOpen;
    TCfgSerial m_configAtOpen; // the record as the dialog was handed it
    bool m_checking = false;
};
