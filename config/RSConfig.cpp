/*
 * Runs the configuration dialog. It shows one TCfgSerial record, together with its TMachineExtra
 * settings, across five tab pages and writes both back to the record and to the files. EditConfig
 * points Config at the caller's record, fills the name list from the store, snapshots the store
 * and the extra file, and runs the dialog. ShowConfig moves the record into the controls;
 * ShownRecord and ShownExtra read them back; StoreConfig puts both into the record and the extra
 * file. New, Copy, Import, Delete and Save write the store at once, and Cancel compares the files
 * with the snapshots and offers to restore them.
 */
#include "config/RSConfig.h"

#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "config/RSChrtbl.h"
#include "config/RSSeldir.h"
#include "config/RSSelnam.h"
#include "lang/RSLng.h"
#include "lang/RSMsg.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/Folders.h"
#include "platform/PortName.h"
#include "platform/TextFile.h"
#include "platform/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// Sets the Qt object name and hands the object back, so a control can be created and named in one
// expression.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1StringView(name));
    return object;
}

// The rates offered in the speed list, in rising order, after the Custom item; each item's data is
// the same text, and that text is what the record stores.
const char *const Speeds[] = {"110",   "300",   "600",    "1200",   "2400",
                              "4800",  "9600",  "14400",  "19200",  "38400",
                              "56000", "57600", "115200", "128000", "256000"};

} // namespace

// StoreFile and MainMachine are only kept here. MainMachine may be null: OfferToSave then treats
// every machine as the main window's, and PopupConfigPopup keeps Delete disabled.
TFConfig::TFConfig(const QString &StoreFile, const TCfgSerial *MainMachine, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_storeFile(StoreFile), m_mainMachine(MainMachine)
{
    setObjectName(u"FConfig"_s);
    // The controls must exist before SetCaptions fills in their texts and list items.
    CreateControls();
    SetCaptions();
}

void TFConfig::CreateControls()
{
    LblConfigName = named(new QLabel(this), "LblConfigName");
    CbxConfigName = named(new QComboBox(this), "CbxConfigName");
    PgCtrlConfig = named(new QTabWidget(this), "PgCtrlConfig");

    // General page.
    TshGeneral = named(new QWidget, "TshGeneral");
    GbxWorkingDir = named(new QGroupBox(TshGeneral), "GbxWorkingDir");
    EdtWorkingDir = named(new QLineEdit(GbxWorkingDir), "EdtWorkingDir");
    // The folder is picked with the button beside it: the field shows it and looks like no
    // field that takes typing.
    EdtWorkingDir->setReadOnly(true);
    EdtWorkingDir->setFocusPolicy(Qt::NoFocus);
    QPalette shownOnly = EdtWorkingDir->palette();
    shownOnly.setColor(QPalette::Base, shownOnly.color(QPalette::Window));
    EdtWorkingDir->setPalette(shownOnly);
    SbnWorkingDir = named(new QToolButton(GbxWorkingDir), "SbnWorkingDir");
    auto *dirRow = new QHBoxLayout(GbxWorkingDir);
    dirRow->addWidget(EdtWorkingDir, 1);
    dirRow->addWidget(SbnWorkingDir);
    GbxCode = named(new QGroupBox(TshGeneral), "GbxCode");
    auto *codes = new QGridLayout(GbxCode);
    // Builds the row of one code: a label, a short edit and a "..." button that opens the
    // character table for that very edit. Each edit joins m_codeEdits, and that membership later
    // decides its bounds, its messages and the empty value it is allowed.
    const auto codeRow = [this, codes](int row, QLabel *&label, QLineEdit *&edit,
                                       QToolButton *&button, const char *labelName,
                                       const char *editName, const char *buttonName) {
        label = named(new QLabel(GbxCode), labelName);
        edit = named(new QLineEdit(GbxCode), editName);
        // Three digits are enough for 255, the highest value that NumberBounds accepts for a code.
        edit->setMaxLength(3);
        edit->setMaximumWidth(60);
        button = named(new QToolButton(GbxCode), buttonName);
        button->setText(u"..."_s);
        codes->addWidget(label, row, 0);
        codes->addWidget(edit, row, 1);
        codes->addWidget(button, row, 2);
        m_codeEdits << edit;
        // The click runs inside Guarded, so a failure in the character table is reported and the
        // dialog stays open.
        connect(button, &QToolButton::clicked, this,
                [this, edit] { Guarded([this, edit] { SbnCodeClick(edit); }); });
    };
    codeRow(0, LblStartCode, EdtStartCode, SbnStartCode, "LblStartCode", "EdtStartCode",
            "SbnStartCode");
    codeRow(1, LblEndCode, EdtEndCode, SbnEndCode, "LblEndCode", "EdtEndCode", "SbnEndCode");
    codeRow(2, LblSendCode, EdtSendCode, SbnSendCode, "LblSendCode", "EdtSendCode", "SbnSendCode");
    // Column 3 takes the spare width, so the label, edit and button stay packed to the left.
    codes->setColumnStretch(3, 1);
    SbnWorkingDir->setText(u"..."_s);
    auto *general = new QVBoxLayout(TshGeneral);
    general->addWidget(GbxWorkingDir);
    general->addWidget(GbxCode);
    general->addStretch(1);

    // Serial port page.
    TshComPort = named(new QWidget, "TshComPort");
    LblCoding = named(new QLabel(TshComPort), "LblCoding");
    CbxCoding = named(new QComboBox(TshComPort), "CbxCoding");
    GbxComPort = named(new QGroupBox(TshComPort), "GbxComPort");
    LblComPort = named(new QLabel(GbxComPort), "LblComPort");
    CbxComPort = named(new QComboBox(GbxComPort), "CbxComPort");
    // Any device path can be typed, such as a device server's or a test line's.
    CbxComPort->setEditable(true);
    // Typed text is never added as an item; StoredPort reads it from currentText instead.
    CbxComPort->setInsertPolicy(QComboBox::NoInsert);
    CbxComPort->setMinimumContentsLength(24);
    LblPortShared = named(new QLabel(GbxComPort), "LblPortShared");
    LblPortShared->setWordWrap(true);
    LblPortShared->hide();
    LblSpeed = named(new QLabel(GbxComPort), "LblSpeed");
    CbxSpeed = named(new QComboBox(GbxComPort), "CbxSpeed");
    // The record keeps "Custom" in every language; the list shows it translated.
    CbxSpeed->addItem(tr("Custom"), u"Custom"_s);
    for (const char *speed : Speeds)
        CbxSpeed->addItem(QLatin1StringView(speed), QLatin1StringView(speed));
    LblParity = named(new QLabel(GbxComPort), "LblParity");
    CbxParity = named(new QComboBox(GbxComPort), "CbxParity");
    LblDataBits = named(new QLabel(GbxComPort), "LblDataBits");
    CbxDataBits = named(new QComboBox(GbxComPort), "CbxDataBits");
    // Data and stop bits carry no item data, so ShowListValue finds them by their text, and
    // ShownRecord stores that text.
    CbxDataBits->addItems({u"5"_s, u"6"_s, u"7"_s, u"8"_s});
    LblStopBits = named(new QLabel(GbxComPort), "LblStopBits");
    CbxStopBits = named(new QComboBox(GbxComPort), "CbxStopBits");
    CbxStopBits->addItems({u"1"_s, u"1.5"_s, u"2"_s});
    LblFlowControl = named(new QLabel(GbxComPort), "LblFlowControl");
    CbxFlowControl = named(new QComboBox(GbxComPort), "CbxFlowControl");
    auto *portForm = new QFormLayout(GbxComPort);
    portForm->addRow(LblComPort, CbxComPort);
    // The warning row has no label of its own; it stays hidden until ShowPortShared finds another
    // machine on the same port.
    portForm->addRow(QString(), LblPortShared);
    portForm->addRow(LblSpeed, CbxSpeed);
    portForm->addRow(LblParity, CbxParity);
    portForm->addRow(LblDataBits, CbxDataBits);
    portForm->addRow(LblStopBits, CbxStopBits);
    portForm->addRow(LblFlowControl, CbxFlowControl);
    auto *codingRow = new QHBoxLayout;
    codingRow->addWidget(LblCoding);
    codingRow->addWidget(CbxCoding);
    codingRow->addStretch(1);
    auto *portPage = new QVBoxLayout(TshComPort);
    portPage->addLayout(codingRow);
    portPage->addWidget(GbxComPort);
    portPage->addStretch(1);

    // Send page.
    TshSend = named(new QWidget, "TshSend");
    GbxNullChar = named(new QGroupBox(TshSend), "GbxNullChar");
    LblStartNullChar = named(new QLabel(GbxNullChar), "LblStartNullChar");
    EdtStartNullChar = named(new QLineEdit(GbxNullChar), "EdtStartNullChar");
    LblEndNullChar = named(new QLabel(GbxNullChar), "LblEndNullChar");
    EdtEndNullChar = named(new QLineEdit(GbxNullChar), "EdtEndNullChar");
    auto *nullForm = new QFormLayout(GbxNullChar);
    nullForm->addRow(LblStartNullChar, EdtStartNullChar);
    nullForm->addRow(LblEndNullChar, EdtEndNullChar);
    GbxBeforeSend = named(new QGroupBox(TshSend), "GbxBeforeSend");
    ChbMessageBefore = named(new QCheckBox(GbxBeforeSend), "ChbMessageBefore");
    LblSendRemoveLines = named(new QLabel(GbxBeforeSend), "LblSendRemoveLines");
    EdtSendRemoveLines = named(new QLineEdit(GbxBeforeSend), "EdtSendRemoveLines");
    ChbSendFindStartEnd = named(new QCheckBox(GbxBeforeSend), "ChbSendFindStartEnd");
    ChbSendWaitSignal = named(new QCheckBox(GbxBeforeSend), "ChbSendWaitSignal");
    auto *beforeSend = new QFormLayout(GbxBeforeSend);
    beforeSend->addRow(ChbMessageBefore);
    beforeSend->addRow(LblSendRemoveLines, EdtSendRemoveLines);
    beforeSend->addRow(ChbSendFindStartEnd);
    beforeSend->addRow(ChbSendWaitSignal);
    ChbStayOpen = named(new QCheckBox(TshSend), "ChbStayOpen");
    auto *sendPage = new QVBoxLayout(TshSend);
    sendPage->addWidget(GbxNullChar);
    sendPage->addWidget(GbxBeforeSend);
    sendPage->addWidget(ChbStayOpen);
    sendPage->addStretch(1);

    // Receive page.
    TshReceive = named(new QWidget, "TshReceive");
    GbxBeforeReceive = named(new QGroupBox(TshReceive), "GbxBeforeReceive");
    LblReceiveRemoveLines = named(new QLabel(GbxBeforeReceive), "LblReceiveRemoveLines");
    EdtReceiveRemoveLines = named(new QLineEdit(GbxBeforeReceive), "EdtReceiveRemoveLines");
    ChbReceiveFindStartEnd = named(new QCheckBox(GbxBeforeReceive), "ChbReceiveFindStartEnd");
    ChbReceiveWaitSignal = named(new QCheckBox(GbxBeforeReceive), "ChbReceiveWaitSignal");
    auto *beforeReceive = new QFormLayout(GbxBeforeReceive);
    beforeReceive->addRow(LblReceiveRemoveLines, EdtReceiveRemoveLines);
    beforeReceive->addRow(ChbReceiveFindStartEnd);
    beforeReceive->addRow(ChbReceiveWaitSignal);
    LblReceiveIdleTime = named(new QLabel(TshReceive), "LblReceiveIdleTime");
    EdtReceiveIdleTime = named(new QLineEdit(TshReceive), "EdtReceiveIdleTime");
    auto *receivePage = new QVBoxLayout(TshReceive);
    receivePage->addWidget(GbxBeforeReceive);
    auto *idleRow = new QFormLayout;
    idleRow->addRow(LblReceiveIdleTime, EdtReceiveIdleTime);
    receivePage->addLayout(idleRow);
    receivePage->addStretch(1);

    // Server page.
    TshServer = named(new QWidget, "TshServer");
    ChbServed = named(new QCheckBox(TshServer), "ChbServed");
    ChbAutoReceive = named(new QCheckBox(TshServer), "ChbAutoReceive");
    ChbRemoteRequest = named(new QCheckBox(TshServer), "ChbRemoteRequest");
    LblRequestNumber = named(new QLabel(TshServer), "LblRequestNumber");
    EdtRequestNumber = named(new QLineEdit(TshServer), "EdtRequestNumber");
    LblRequestDelay = named(new QLabel(TshServer), "LblRequestDelay");
    EdtRequestDelay = named(new QLineEdit(TshServer), "EdtRequestDelay");
    LblExtension = named(new QLabel(TshServer), "LblExtension");
    EdtExtension = named(new QLineEdit(TshServer), "EdtExtension");
    LblMaxProgramSize = named(new QLabel(TshServer), "LblMaxProgramSize");
    EdtMaxProgramSize = named(new QLineEdit(TshServer), "EdtMaxProgramSize");
    LblMaxListEntries = named(new QLabel(TshServer), "LblMaxListEntries");
    EdtMaxListEntries = named(new QLineEdit(TshServer), "EdtMaxListEntries");
    LblMaxBackups = named(new QLabel(TshServer), "LblMaxBackups");
    EdtMaxBackups = named(new QLineEdit(TshServer), "EdtMaxBackups");
    ChbHistory = named(new QCheckBox(TshServer), "ChbHistory");
    LblHistoryRemote = named(new QLabel(TshServer), "LblHistoryRemote");
    EdtHistoryRemote = named(new QLineEdit(TshServer), "EdtHistoryRemote");
    LblHistoryCredentials = named(new QLabel(TshServer), "LblHistoryCredentials");
    EdtHistoryCredentials = named(new QLineEdit(TshServer), "EdtHistoryCredentials");
    LblServerIdleTime = named(new QLabel(TshServer), "LblServerIdleTime");
    LblServerIdleTime->setWordWrap(true);
    auto *serverForm = new QFormLayout;
    serverForm->addRow(ChbServed);
    serverForm->addRow(ChbAutoReceive);
    serverForm->addRow(ChbRemoteRequest);
    serverForm->addRow(LblRequestNumber, EdtRequestNumber);
    serverForm->addRow(LblRequestDelay, EdtRequestDelay);
    serverForm->addRow(LblExtension, EdtExtension);
    serverForm->addRow(LblMaxProgramSize, EdtMaxProgramSize);
    serverForm->addRow(LblMaxListEntries, EdtMaxListEntries);
    serverForm->addRow(LblMaxBackups, EdtMaxBackups);
    serverForm->addRow(ChbHistory);
    serverForm->addRow(LblHistoryRemote, EdtHistoryRemote);
    serverForm->addRow(LblHistoryCredentials, EdtHistoryCredentials);
    auto *serverPage = new QVBoxLayout(TshServer);
    serverPage->addLayout(serverForm);
    serverPage->addWidget(LblServerIdleTime);
    serverPage->addStretch(1);

    // Every page's tab shows at once: the dialog is as wide as the tabs need in any language.
    PgCtrlConfig->setUsesScrollButtons(false);
    PgCtrlConfig->setElideMode(Qt::ElideNone);
    PgCtrlConfig->addTab(TshGeneral, QString());
    PgCtrlConfig->addTab(TshComPort, QString());
    PgCtrlConfig->addTab(TshSend, QString());
    PgCtrlConfig->addTab(TshReceive, QString());
    PgCtrlConfig->addTab(TshServer, QString());

    // The count fields. An empty count reads as 0, and each count takes its bounds from
    // NumberBounds. FieldsValid checks them in the order listed here, after the codes, which
    // follows the order of the pages.
    m_countEdits = {EdtStartNullChar, EdtEndNullChar, EdtSendRemoveLines, EdtReceiveRemoveLines};
    m_countEdits << EdtReceiveIdleTime << EdtRequestNumber << EdtRequestDelay << EdtMaxProgramSize
                 << EdtMaxListEntries << EdtMaxBackups;
    // The filter lets eventFilter swallow every key that is no digit and check each field when it
    // loses the focus.
    for (QLineEdit *edit : m_codeEdits + m_countEdits)
        edit->installEventFilter(this);

    BtnOk = named(new QPushButton(this), "BtnOk");
    BtnCancel = named(new QPushButton(this), "BtnCancel");
    BtnSave = named(new QPushButton(this), "BtnSave");
    // Enter in any other field presses OK. The number edits take Enter themselves and move the
    // focus on instead.
    BtnOk->setDefault(true);
    BtnCommands = named(new QToolButton(this), "BtnCommands");
    // The button opens the same menu that the right click does, at once on press.
    BtnCommands->setPopupMode(QToolButton::InstantPopup);
    BtnCommands->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *top = new QHBoxLayout;
    top->addWidget(LblConfigName);
    top->addWidget(CbxConfigName, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnCommands);
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnSave);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PgCtrlConfig, 1);
    layout->addLayout(buttons);

    PopupConfig = named(new QMenu(this), "PopupConfig");
    MnuItemNew = named(PopupConfig->addAction(QString()), "MnuItemNew");
    MnuItemCopy = named(PopupConfig->addAction(QString()), "MnuItemCopy");
    MnuItemExport = named(PopupConfig->addAction(QString()), "MnuItemExport");
    MnuItemImport = named(PopupConfig->addAction(QString()), "MnuItemImport");
    PopupConfig->addSeparator();
    MnuItemDelete = named(PopupConfig->addAction(QString()), "MnuItemDelete");
    // A right click raises customContextMenuRequested, and the handler below opens the menu only
    // when choosing is allowed.
    setContextMenuPolicy(Qt::CustomContextMenu);
    BtnCommands->setMenu(PopupConfig);

    DlgSave = named(new QFileDialog(this), "DlgSave");
    DlgSave->setAcceptMode(QFileDialog::AcceptSave);
    DlgSave->setFileMode(QFileDialog::AnyFile);
    // The dialog asks before replacing a file itself, in the user's language.
    DlgSave->setOption(QFileDialog::DontConfirmOverwrite);
    DlgOpen = named(new QFileDialog(this), "DlgOpen");
    DlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile lets any name be picked. A file that cannot be read, or that is no valid export
    // file, is reported after the choice.
    DlgOpen->setFileMode(QFileDialog::AnyFile);
    for (QFileDialog *dialog : {DlgSave, DlgOpen})
        dialog->setNameFilter(tr("Configuration files (*.xrs);;All files (*)"));

    // Every command reports its own failure; the dialog stays open.
    const auto guard = [this](void (TFConfig::*handler)()) {
        // Wraps a member handler in a plain callable that runs it under Guarded, so connect can
        // take it directly.
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    // activated is emitted only on a user's choice, not on the setCurrentIndex calls made in this
    // class, so the reset inside CbxConfigNameChange does not call it again.
    connect(CbxConfigName, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { CbxConfigNameChange(index); }); });
    // Fires on every change of the edit text, whether typed or set by code, so the sharing warning
    // follows the port as shown.
    connect(CbxComPort, &QComboBox::editTextChanged, this,
            [this] { Guarded([this] { ShowPortShared(); }); });
    connect(SbnWorkingDir, &QToolButton::clicked, this, guard(&TFConfig::SbnWorkingDirClick));
    // OK goes through this class's accept, which checks the fields and may save before the dialog
    // closes.
    connect(BtnOk, &QPushButton::clicked, this, &TFConfig::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnSave, &QPushButton::clicked, this, guard(&TFConfig::BtnSaveClick));
    connect(MnuItemNew, &QAction::triggered, this, guard(&TFConfig::MnuItemNewClick));
    connect(MnuItemCopy, &QAction::triggered, this, guard(&TFConfig::MnuItemCopyClick));
    connect(MnuItemExport, &QAction::triggered, this, guard(&TFConfig::MnuItemExportClick));
    connect(MnuItemImport, &QAction::triggered, this, guard(&TFConfig::MnuItemImportClick));
    connect(MnuItemDelete, &QAction::triggered, this, guard(&TFConfig::MnuItemDeleteClick));
    // The button opens the same menu; either way Delete is settled before it shows.
    connect(PopupConfig, &QMenu::aboutToShow, this, guard(&TFConfig::PopupConfigPopup));
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // With choice turned off the menu never opens, which matches the disabled button.
        if (m_allowChoice)
            PopupConfig->popup(mapToGlobal(pos));
    });
}

void TFConfig::SetCaptions()
{
    setWindowTitle(GetLngText(1001));
    LblConfigName->setText(GetLngText(1002));
    CbxConfigName->setToolTip(GetLngText(1003));
    BtnOk->setText(GetLngText(1004));
    BtnOk->setToolTip(GetLngText(1005));
    BtnCancel->setText(GetLngText(1006));
    BtnCancel->setToolTip(GetLngText(1007));
    BtnSave->setText(GetLngText(1008));
    BtnSave->setToolTip(GetLngText(1009));
    PgCtrlConfig->setTabText(0, GetLngText(1010));
    GbxWorkingDir->setTitle(GetLngText(1011));
    EdtWorkingDir->setToolTip(GetLngText(1012));
    SbnWorkingDir->setToolTip(GetLngText(1013));
    GbxCode->setTitle(GetLngText(1014));
    LblStartCode->setText(GetLngText(1015));
    EdtStartCode->setToolTip(GetLngText(1016));
    SbnStartCode->setToolTip(GetLngText(1017));
    LblEndCode->setText(GetLngText(1018));
    EdtEndCode->setToolTip(GetLngText(1019));
    SbnEndCode->setToolTip(GetLngText(1020));
    LblSendCode->setText(GetLngText(1064));
    EdtSendCode->setToolTip(GetLngText(1065));
    SbnSendCode->setToolTip(GetLngText(1066));
    PgCtrlConfig->setTabText(1, GetLngText(1021));
    LblCoding->setText(GetLngText(1022));
    CbxCoding->setToolTip(GetLngText(1023));
    // The lists are cleared before they are filled, so a repeated call cannot double their items.
    // The item positions are the numbers stored in Coding, Parity and FlowControl: ShownRecord
    // stores the current index.
    CbxCoding->clear();
    CbxCoding->addItems({GetLngText(1024), u"ISO"_s, u"EIA"_s});
    LblComPort->setText(GetLngText(1025));
    CbxComPort->setToolTip(GetLngText(1026));
    LblSpeed->setText(GetLngText(1027));
    CbxSpeed->setToolTip(GetLngText(1028));
    LblParity->setText(GetLngText(1029));
    CbxParity->setToolTip(GetLngText(1030));
    CbxParity->clear();
    CbxParity->addItems({GetLngText(1031), GetLngText(1032), GetLngText(1033)});
    LblDataBits->setText(GetLngText(1034));
    CbxDataBits->setToolTip(GetLngText(1035));
    LblStopBits->setText(GetLngText(1036));
    CbxStopBits->setToolTip(GetLngText(1037));
    LblFlowControl->setText(GetLngText(1038));
    CbxFlowControl->setToolTip(GetLngText(1039));
    CbxFlowControl->clear();
    CbxFlowControl->addItems({GetLngText(1040), GetLngText(1041), GetLngText(1042)});
    PgCtrlConfig->setTabText(2, GetLngText(1043));
    GbxNullChar->setTitle(GetLngText(1044));
    LblStartNullChar->setText(GetLngText(1045));
    EdtStartNullChar->setToolTip(GetLngText(1046));
    LblEndNullChar->setText(GetLngText(1047));
    EdtEndNullChar->setToolTip(GetLngText(1048));
    GbxBeforeSend->setTitle(GetLngText(1049));
    ChbMessageBefore->setText(GetLngText(1050));
    ChbMessageBefore->setToolTip(GetLngText(1051));
    LblSendRemoveLines->setText(GetLngText(1052));
    EdtSendRemoveLines->setToolTip(GetLngText(1053));
    ChbSendFindStartEnd->setText(GetLngText(1054));
    ChbSendFindStartEnd->setToolTip(GetLngText(1055));
    ChbSendWaitSignal->setText(GetLngText(1067));
    ChbSendWaitSignal->setToolTip(GetLngText(1068));
    ChbStayOpen->setText(GetLngText(1056));
    ChbStayOpen->setToolTip(GetLngText(1057));
    PgCtrlConfig->setTabText(3, GetLngText(1058));
    GbxBeforeReceive->setTitle(GetLngText(1059));
    LblReceiveRemoveLines->setText(GetLngText(1060));
    EdtReceiveRemoveLines->setToolTip(GetLngText(1061));
    ChbReceiveFindStartEnd->setText(GetLngText(1062));
    ChbReceiveFindStartEnd->setToolTip(GetLngText(1063));
    ChbReceiveWaitSignal->setText(GetLngText(1069));
    ChbReceiveWaitSignal->setToolTip(GetLngText(1070));
    LblReceiveIdleTime->setText(tr("Idle time (s):"));
    EdtReceiveIdleTime->setToolTip(
        tr("Seconds without a character after which a receive that has begun ends as complete, "
           "for a CNC that sends no end code; 0: only the end code or Cancel ends a receive."));
    PgCtrlConfig->setTabText(PgCtrlConfig->indexOf(TshServer), tr("Server"));
    ChbServed->setText(tr("Serve this machine"));
    ChbServed->setToolTip(tr("vespira serve holds the machine's line open and answers it with no "
                             "one at the PC."));
    ChbAutoReceive->setText(tr("Store the programs that the machine punches"));
    ChbAutoReceive->setToolTip(
        tr("A punched program is stored in the machine's folder under its number (O1234 and the "
           "extension); a file of that name is first kept in the history, or as a dated backup."));
    ChbRemoteRequest->setText(tr("Answer requests from the control"));
    ChbRemoteRequest->setToolTip(
        tr("A program punched under the request number asks for a program by its comment: "
           "(O1234), (FLANGE.NC), (O1234 N500) from block N500, or (LIST)."));
    LblRequestNumber->setText(tr("Request program number:"));
    EdtRequestNumber->setToolTip(
        tr("The program number under which the control asks for a program, 1 to 9999."));
    LblRequestDelay->setText(tr("Delay before the answer (s):"));
    EdtRequestDelay->setToolTip(tr("Seconds between a request and the answer, so that the "
                                   "operator can set the control to read; 0 to 3600."));
    LblExtension->setText(tr("Extension of received programs:"));
    EdtExtension->setToolTip(tr("The extension, with its dot, of the files that punched programs "
                                "are stored in: .NC"));
    LblMaxProgramSize->setText(tr("Largest program (MB):"));
    EdtMaxProgramSize->setToolTip(
        tr("A punched program larger than this is not stored: its first part is kept apart in "
           "the subfolder Incomplete and the rest is dropped; 1 to 65536."));
    LblMaxListEntries->setText(tr("Most programs in a list:"));
    EdtMaxListEntries->setToolTip(tr("The answer to (LIST) names at most this many programs, and "
                                     "then how many it left out; 1 to 10000."));
    LblMaxBackups->setText(tr("Backups kept of a program:"));
    EdtMaxBackups->setToolTip(tr("The dated backups in the subfolder Backup kept of each program; "
                                 "the oldest goes first; 1 to 1000."));
    ChbHistory->setText(tr("Keep every stored program as a version (history)"));
    ChbHistory->setToolTip(
        tr("The machine's folder is kept in a git repository (made there when it lies in none): "
           "every program stored is a version, and a file replaced is kept as a version first, "
           "in place of a dated backup."));
    LblHistoryRemote->setText(tr("Share the history with:"));
    EdtHistoryRemote->setToolTip(
        tr("A shop's central git repository (ssh://, https:// or a folder), to which every new "
           "version is pushed in the background, on a branch of this computer's own; empty: "
           "none."));
    LblHistoryCredentials->setText(tr("Key or token file:"));
    EdtHistoryCredentials->setToolTip(
        tr("The file with the SSH private key, or with the token, that the central repository "
           "asks for; the key or token itself is never kept in the settings."));
    LblServerIdleTime->setText(tr("A punched program without an end code ends after the idle "
                                  "time on the Receiving page."));
    MnuItemNew->setText(GetLngText(1081));
    MnuItemCopy->setText(GetLngText(1082));
    MnuItemExport->setText(GetLngText(1084));
    MnuItemImport->setText(GetLngText(1085));
    MnuItemDelete->setText(GetLngText(1083));
    BtnCommands->setText(tr("Configurations"));
    BtnCommands->setToolTip(tr("New, copy, export, import or delete a configuration."));
}

bool TFConfig::EditConfig(TCfgSerial &config, bool AllowChoice)
{
    // Config points at the caller's record for the whole run, and every command writes straight
    // into it.
    Config = &config;
    m_allowChoice = AllowChoice;
    QStringList names;
    // Names are listed in file order, duplicates included, as ReadConfigNames gives them.
    ReadConfigNames(m_storeFile, names);
    CbxConfigName->clear();
    CbxConfigName->addItems(names);
    // The port list is read once per run, and ShowPort builds the combo box from it for each
    // record shown.
    FillPortList();
    // A store that cannot be read now can be undone by nothing.
    m_atOpen.clear();
    // m_atOpen is cleared first, so a failed read leaves it empty. UndoFileChanges then does
    // nothing, rather than restoring files kept from an earlier run.
    Guarded([this] { m_atOpen = TakeSnapshots(); });
    // A copy kept so that Cancel can put the caller's record back when it undoes the file changes.
    m_configAtOpen = config;
    ShowConfig();
    // With AllowChoice false the dialog edits only this record: no switching, and no New, Copy,
    // Export, Import or Delete.
    CbxConfigName->setEnabled(AllowChoice);
    PopupConfig->setEnabled(AllowChoice);
    BtnCommands->setEnabled(AllowChoice);
    // OK has taken the record from the controls already (accept).
    return exec() == QDialog::Accepted;
}

void TFConfig::showEvent(QShowEvent *event)
{
    // Each showing starts on the General page.
    PgCtrlConfig->setCurrentIndex(0);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TFConfig::FillPortList()
{
    // PortSource, when set, is called in place of SerialPortList.
    m_ports = PortSource ? PortSource() : SerialPortList();
}

void TFConfig::ShowPort(const QString &port)
{
    // Stays -1 unless PortChoices finds the record's port among the choices and sets it.
    int index = -1;
    const QList<TPortChoice> choices = PortChoices(m_ports, port, index);
    CbxComPort->clear();
    for (const TPortChoice &choice : choices) {
        // A port that the computer does not list stays the record's port: shown by its name,
        // marked when its device is not there, and stored back as it was.
        CbxComPort->addItem(choice.Listed || PortPresent(choice.Name)
                                ? choice.Text
                                : choice.Text + u" — "_s + tr("missing"),
                            choice.Name);
    }
    // With index -1 no item is chosen, and the edit text is cleared so that the box shows no port.
    CbxComPort->setCurrentIndex(index);
    if (index < 0)
        CbxComPort->setEditText(QString());
}

QString TFConfig::StoredPort() const
{
    // An item's text can differ from the port name, for instance by the "missing" mark. An
    // unchanged choice therefore gives the item's data, the bare name. Once the user edits the
    // text it no longer equals the item's text, and the typed text, trimmed, becomes the port.
    const int index = CbxComPort->currentIndex();
    const QString text = CbxComPort->currentText();
    if (index >= 0 && CbxComPort->itemText(index) == text)
        return CbxComPort->itemData(index).toString();
    return text.trimmed();
}

void TFConfig::ShowListValue(QComboBox *box, const QString &value)
{
    // Item data is tried first: the speed list keeps the untranslated value there, so "Custom"
    // matches although it is shown translated. The text match then serves the lists that carry no
    // data.
    int index = box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty value leaves index -1, so no item is chosen.
    if (index < 0 && !value.isEmpty()) {
        // A value that the list lacks (a rate typed into the store) is kept, not dropped.
        box->addItem(value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

void TFConfig::ShowConfig()
{
    const TCfgSerial &c = *Config;
    // MatchFixedString ignores letter case. No match gives -1, and ShownRecord then keeps the
    // record's own name.
    CbxConfigName->setCurrentIndex(CbxConfigName->findText(c.ConfigName, Qt::MatchFixedString));
    EdtWorkingDir->setText(c.WorkingDir);
    EdtStartCode->setText(c.StartCode);
    EdtEndCode->setText(c.EndCode);
    EdtSendCode->setText(c.SendCode);
    // A stored number past the list's end selects nothing: Coding 5 with three items gives -1, and
    // ShownRecord then keeps 5.
    CbxCoding->setCurrentIndex(c.Coding < CbxCoding->count() ? c.Coding : -1);
    ShowPort(c.ComPort);
    ShowListValue(CbxSpeed, c.Speed);
    CbxParity->setCurrentIndex(c.Parity < CbxParity->count() ? c.Parity : -1);
    ShowListValue(CbxDataBits, c.DataBits);
    ShowListValue(CbxStopBits, c.StopBits);
    CbxFlowControl->setCurrentIndex(c.FlowControl < CbxFlowControl->count() ? c.FlowControl : -1);
    EdtStartNullChar->setText(c.StartNullChar);
    EdtEndNullChar->setText(c.EndNullChar);
    ChbMessageBefore->setChecked(c.MessageBefore);
    EdtSendRemoveLines->setText(c.SendRemoveLines);
    ChbSendFindStartEnd->setChecked(c.SendFindStartEnd);
    ChbSendWaitSignal->setChecked(c.SendWaitSignal);
    ChbStayOpen->setChecked(c.StayOpen);
    EdtReceiveRemoveLines->setText(c.ReceiveRemoveLines);
    ChbReceiveFindStartEnd->setChecked(c.ReceiveFindStartEnd);
    ChbReceiveWaitSignal->setChecked(c.ReceiveWaitSignal);
    // The extra settings come from their own file, looked up by the record's name, since the store
    // record does not hold them.
    ShowExtra();
    // Runs last, because it needs both the port as shown and Config's name.
    ShowPortShared();
}

void TFConfig::ShowPortShared()
{
    // There is nothing to compare before EditConfig sets Config.
    if (!Config)
        return;
    // Two machines on one line cannot both use it: the second would find it taken.
    QStringList others;
    // Other machines are compared with the port as it would be stored, not as shown, and the shown
    // machine is left out by name. A read failure is reported and leaves the list empty.
    Guarded([&] { others = ConfigsOnPort(m_storeFile, StoredPort(), Config->ConfigName); });
    for (QString &name : others)
        name = u'"' + name + u'"';
    LblPortShared->setText(others.isEmpty()
                               ? QString()
                               : tr("Also the port of %1: only one of them can use it at a "
                                    "time.")
                                     .arg(others.join(u", "_s)));
    // The row is hidden when no other machine shares the port, so it takes no room.
    LblPortShared->setVisible(!others.isEmpty());
}

void TFConfig::StoreConfig()
{
    *Config = ShownRecord();
    // Runs after the record is updated: StoreExtra files the settings under Config->ConfigName,
    // which that update may just have changed.
    StoreExtra();
}

TCfgSerial TFConfig::ShownRecord() const
{
    // Starts from the record, so values that no item can show carry over unchanged.
    TCfgSerial c = *Config;
    // A record whose name the list lacks keeps its name rather than losing it.
    if (CbxConfigName->currentIndex() >= 0)
        c.ConfigName = CbxConfigName->currentText();
    c.WorkingDir = EdtWorkingDir->text();
    c.StartCode = EdtStartCode->text();
    c.EndCode = EdtEndCode->text();
    c.SendCode = EdtSendCode->text();
    // A number that no item shows (a coding read from a hand-edited store) stays as it was.
    if (CbxCoding->currentIndex() >= 0)
        c.Coding = std::uint8_t(CbxCoding->currentIndex());
    c.ComPort = StoredPort();
    const QVariant speed = CbxSpeed->currentData();
    // Speed items carry the stored value as data. A typed value, or an item that ShowListValue
    // added without data, gives its text instead.
    c.Speed = speed.isValid() ? speed.toString() : CbxSpeed->currentText();
    if (CbxParity->currentIndex() >= 0)
        c.Parity = std::uint8_t(CbxParity->currentIndex());
    c.DataBits = CbxDataBits->currentText();
    c.StopBits = CbxStopBits->currentText();
    if (CbxFlowControl->currentIndex() >= 0)
        c.FlowControl = std::uint8_t(CbxFlowControl->currentIndex());
    c.StartNullChar = EdtStartNullChar->text();
    c.EndNullChar = EdtEndNullChar->text();
    c.MessageBefore = ChbMessageBefore->isChecked();
    c.SendRemoveLines = EdtSendRemoveLines->text();
    c.SendFindStartEnd = ChbSendFindStartEnd->isChecked();
    c.SendWaitSignal = ChbSendWaitSignal->isChecked();
    c.StayOpen = ChbStayOpen->isChecked();
    c.ReceiveRemoveLines = EdtReceiveRemoveLines->text();
    c.ReceiveFindStartEnd = ChbReceiveFindStartEnd->isChecked();
    c.ReceiveWaitSignal = ChbReceiveWaitSignal->isChecked();
    return c;
}

void TFConfig::ShowExtra()
{
    TMachineExtra extra;
    // A file that cannot be read is reported, and a default-constructed TMachineExtra is shown
    // instead.
    Guarded([&] { extra = ReadMachineExtra(MachineExtraFile(m_storeFile), Config->ConfigName); });
    ShowExtra(extra);
}

void TFConfig::ShowExtra(const TMachineExtra &extra)
{
    // Numbers are shown as decimal text, and ShownExtra reads them back with toInt.
    EdtReceiveIdleTime->setText(QString::number(extra.IdleTime));
    ChbServed->setChecked(extra.Served);
    ChbAutoReceive->setChecked(extra.AutoReceive);
    ChbRemoteRequest->setChecked(extra.RemoteRequest);
    EdtRequestNumber->setText(QString::number(extra.RequestNumber));
    EdtRequestDelay->setText(QString::number(extra.RequestDelay));
    EdtExtension->setText(extra.Extension);
    EdtMaxProgramSize->setText(QString::number(extra.MaxProgramSize));
    EdtMaxListEntries->setText(QString::number(extra.MaxListEntries));
    EdtMaxBackups->setText(QString::number(extra.MaxBackups));
    ChbHistory->setChecked(extra.History);
    EdtHistoryRemote->setText(extra.HistoryRemote);
    EdtHistoryCredentials->setText(extra.HistoryCredentials);
}

// Kept as soon as the record is taken from the controls (OK, Save and the commands that save),
// since the store's record cannot carry it to the main window.
void TFConfig::StoreExtra()
{
    WriteMachineExtra(MachineExtraFile(m_storeFile), Config->ConfigName, ShownExtra());
}

TMachineExtra TFConfig::ShownExtra() const
{
    // The number fields hold digits only and are checked when left; a value that is no setting
    // reads back as the default.
    TMachineExtra extra;
    // Text that toInt cannot read gives 0, and std::max keeps any negative value at 0.
    extra.IdleTime = std::max(0, EdtReceiveIdleTime->text().toInt());
    extra.Served = ChbServed->isChecked();
    extra.AutoReceive = ChbAutoReceive->isChecked();
    extra.RemoteRequest = ChbRemoteRequest->isChecked();
    // These counts also read 0 for unreadable text. FieldsValid refuses such values before any
    // save, because their bounds start at 1.
    extra.RequestNumber = EdtRequestNumber->text().toInt();
    extra.RequestDelay = EdtRequestDelay->text().toInt();
    // Blanks at the ends are dropped, so they never reach a file name, the remote or the
    // credentials path.
    extra.Extension = EdtExtension->text().trimmed();
    extra.MaxProgramSize = EdtMaxProgramSize->text().toInt();
    extra.MaxListEntries = EdtMaxListEntries->text().toInt();
    extra.MaxBackups = EdtMaxBackups->text().toInt();
    extra.History = ChbHistory->isChecked();
    extra.HistoryRemote = EdtHistoryRemote->text().trimmed();
    extra.HistoryCredentials = EdtHistoryCredentials->text().trimmed();
    return extra;
}

bool TFConfig::ShownIsSaved() const
{
    // Both halves are compared: the store record through SavedIn, and the extra settings against
    // those read from the file under the name shown.
    const TCfgSerial shown = ShownRecord();
    TMachineExtra saved;
    // A read failure is reported, and the comparison then runs against a default TMachineExtra.
    Guarded([&] { saved = ReadMachineExtra(MachineExtraFile(m_storeFile), shown.ConfigName); });
    return shown.SavedIn(m_storeFile, shown.ConfigName) && ShownExtra() == saved;
}

QStringList TFConfig::ConfigNames() const
{
    // Names come from the list rather than the store, so they include those added with
    // AddConfigName.
    QStringList names;
    for (int i = 0; i < CbxConfigName->count(); ++i)
        names << CbxConfigName->itemText(i);
    return names;
}

void TFConfig::AddConfigName(const QString &name)
{
    // The new item becomes current, so ShownRecord takes its name at the next save; Copy relies on
    // this.
    CbxConfigName->addItem(name);
    CbxConfigName->setCurrentIndex(CbxConfigName->count() - 1);
}

// ---------------------------------------------------------------------------------------------
// The number edits

bool TFConfig::eventFilter(QObject *watched, QEvent *event)
{
    // Only the number edits are filtered; every other object passes straight to QDialog.
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && (m_codeEdits.contains(edit) || m_countEdits.contains(edit))) {
        if (event->type() == QEvent::KeyPress)
            return NumberEditKeyPress(edit, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A box or menu taking the focus for a moment is no leaving of the field. The check
            // waits until the focus has moved: a click on another page's tab takes the focus
            // away while the pages are being switched, and only afterwards can the field's page
            // come back to the front.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QMetaObject::invokeMethod(
                    this, [this, edit] { Guarded([this, edit] { NumberEditExit(edit); }); },
                    Qt::QueuedConnection);
        }
    }
    // Focus-out is never consumed, so the edit still loses the focus in the normal way.
    return QDialog::eventFilter(watched, event);
}

bool TFConfig::NumberEditKeyPress(QLineEdit *, QKeyEvent *event)
{
    // Enter moves to the next field, whose focus-out then checks this one, instead of pressing the
    // default OK button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    const QString text = event->text();
    // Keys without a character (arrows, Delete, Tab) and shortcuts work as in any edit.
    if (text.size() != 1 || text[0] < u' ' || text[0] == QChar(0x7f) ||
        (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    // Digits pass to the edit. Any other printable character, such as '-', '.' or 'a', is
    // swallowed with a beep.
    if (text[0] >= u'0' && text[0] <= u'9')
        return false;
    QApplication::beep();
    return true;
}

// Checks the field that the user left.
void TFConfig::NumberEditExit(QLineEdit *edit)
{
    // The dialog has closed, or the focus came back to the field (a command that refused it
    // put it there): the field was not left.
    if (m_checking || !isVisible() || focusWidget() == edit)
        return;
    // Only a wrong value is reported; a valid one stays as typed.
    if (!NumberFieldValid(edit))
        RefuseField(edit);
}

// Whether the field holds a valid number; an empty count becomes 0 first.
bool TFConfig::NumberFieldValid(QLineEdit *edit)
{
    // A code may stay empty, meaning no code, but a count may not: an empty count is written back
    // as "0" before the check.
    const bool isCode = m_codeEdits.contains(edit);
    if (!isCode && edit->text().isEmpty())
        edit->setText(u"0"_s);
    const QString text = edit->text();
    if (isCode && text.isEmpty())
        return true;
    bool ok = false;
    // toLongLong fails on empty text and on digit strings too long for a qlonglong, so
    // "99999999999999999999" is refused by ok rather than by the bounds.
    const qlonglong value = text.toLongLong(&ok);
    const auto [low, high] = NumberBounds(edit);
    return ok && value >= low && value <= high;
}

std::pair<qlonglong, qlonglong> TFConfig::NumberBounds(QLineEdit *edit) const
{
    // A code may be any byte value.
    if (m_codeEdits.contains(edit))
        return {0, 255};
    if (edit == EdtRequestNumber)
        return {1, TMachineExtra::MaxRequestNumber};
    if (edit == EdtRequestDelay)
        return {0, TMachineExtra::MaxRequestDelay};
    if (edit == EdtMaxProgramSize)
        return {1, TMachineExtra::MostProgramSize};
    if (edit == EdtMaxListEntries)
        return {1, TMachineExtra::MostListEntries};
    if (edit == EdtMaxBackups)
        return {1, TMachineExtra::MostBackups};
    // Counts without a limit of their own take any non-negative int, up to 2147483647.
    return {0, 2147483647};
}

// Brings the field's page to the front, says what is wrong and leaves the focus in the field.
void TFConfig::RefuseField(QLineEdit *edit)
{
    // m_checking stays true while the message shows, so the queued check of the focus-out that the
    // message box causes does nothing. The rollback resets it even when MsgError throws.
    const QScopedValueRollback checking(m_checking, true);
    // The page that holds the field comes to the front, so the user sees what is refused.
    for (int i = 0; i < PgCtrlConfig->count(); ++i) {
        if (PgCtrlConfig->widget(i)->isAncestorOf(edit))
            PgCtrlConfig->setCurrentIndex(i);
    }
    // The focus is set before the message so that it returns here when the box closes, and set
    // once more afterwards in case the box moved it.
    edit->setFocus();
    if (m_codeEdits.contains(edit)) {
        MsgError(edit, GetLngText(1215), {edit->text()});
    } else if (edit == EdtExtension) {
        MsgError(edit,
                 tr("\"%s\" is not a valid extension.\nAn extension is a dot and up to 15 "
                    "characters, without a further dot, a slash or a blank: .NC"),
                 {edit->text()});
    } else if (edit == EdtRequestNumber || edit == EdtRequestDelay || edit == EdtMaxProgramSize ||
               edit == EdtMaxListEntries || edit == EdtMaxBackups) {
        // The bounded counts name their own range in the message, so the request delay reads 0 to
        // its maximum.
        const auto [low, high] = NumberBounds(edit);
        MsgError(edit, tr("\"%s\" is not a valid value.\nValid values are %s to %s."),
                 {edit->text(), QString::number(low), QString::number(high)});
    } else {
        MsgError(edit, GetLngText(1212), {edit->text()});
    }
    edit->setFocus();
}

// Checks every code and count, in the order of the pages, then the extension; the first wrong
// one is refused.
bool TFConfig::FieldsValid()
{
    // Codes come first, then counts, in the order of m_codeEdits + m_countEdits, so the first
    // wrong field on the earliest page is the one shown.
    for (QLineEdit *edit : m_codeEdits + m_countEdits) {
        if (!NumberFieldValid(edit)) {
            RefuseField(edit);
            return false;
        }
    }
    // The extension is checked after the numbers, on the trimmed text, which is the form that
    // ShownExtra stores.
    if (!IsPlainExtension(EdtExtension->text().trimmed())) {
        RefuseField(EdtExtension);
        return false;
    }
    return true;
}

void TFConfig::accept()
{
    bool done = false;
    // Guarded reports a failed save, and done then stays false.
    Guarded([this, &done] {
        if (!FieldsValid())
            return;
        // The record and the extra settings are taken before the offer, so OK applies them whether
        // or not the user saves.
        StoreConfig();
        OfferToSave();
        done = true;
    });
    // A save that failed keeps the dialog open, as Save does.
    if (done)
        QDialog::accept();
}

// OK applies the changes to this session; changes that the store does not hold would be gone at
// the next start without a word, so the user is asked whether to save them too.
void TFConfig::OfferToSave()
{
    // Nothing to ask when the store already gives back exactly this record.
    if (Config->SavedIn(m_storeFile, Config->ConfigName))
        return;
    // The main window takes the changes for its machine only; another machine's are dropped.
    const bool kept = !m_mainMachine || Config->ConfigName == m_mainMachine->ConfigName;
    const QString question = kept ? tr("Save the changes to \"%s\" in the configuration file too?\n"
                                       "With No they last only until the program closes.")
                                  : tr("Save the changes to \"%s\" in the configuration file?\n"
                                       "With No they are dropped.");
    // No would drop the changes: Enter saves them.
    if (MsgConfirm(this, question, {Config->ConfigName}, mrYes) == mrYes)
        Config->SaveConfig(m_storeFile, Config->ConfigName);
}

QList<TFConfig::TFileSnapshot> TFConfig::TakeSnapshots() const
{
    QList<TFileSnapshot> snapshots;
    // The store and then its extra file. UndoFileChanges compares the lists pair by pair, so this
    // order must stay the same between calls.
    for (const QString &path : {m_storeFile, MachineExtraFile(m_storeFile)}) {
        // An empty path is skipped, which leaves a shorter list.
        if (path.isEmpty())
            continue;
        // A missing file is recorded as such, so that an undo can remove a file created during the
        // run.
        TFileSnapshot snapshot{path, QFileInfo::exists(path), {}};
        if (snapshot.Exists)
            snapshot.Bytes = TextFile::readBytes(path);
        snapshots << snapshot;
    }
    return snapshots;
}

void TFConfig::reject()
{
    // The undo runs before the dialog closes; a failure is reported, and the dialog still closes.
    Guarded([this] { UndoFileChanges(); });
    QDialog::reject();
}

// New, Copy, Import, Delete and Save write the store at once. Cancel leaves the main window's
// machine as it was; the store can go back with it, unless the user keeps what was saved.
void TFConfig::UndoFileChanges()
{
    // Empty when the files could not be read at open, or once an undo has been done.
    if (m_atOpen.isEmpty())
        return;
    const QList<TFileSnapshot> now = TakeSnapshots();
    const auto same = [](const TFileSnapshot &a, const TFileSnapshot &b) {
        return a.Path == b.Path && a.Exists == b.Exists && a.Bytes == b.Bytes;
    };
    // The four-iterator std::equal also fails on lists of different lengths.
    if (std::equal(now.cbegin(), now.cend(), m_atOpen.cbegin(), m_atOpen.cend(), same))
        return;
    // Yes throws away what was saved: Enter keeps it.
    if (MsgConfirm(this,
                   tr("The configuration file was changed while this dialog was open (new, "
                      "copied, imported, deleted or saved configurations).\nUndo those changes "
                      "too?\nYes: the file goes back to how it was when the dialog opened.\nNo: "
                      "they stay.")) != mrYes)
        return;
    const TWaitCursor wait;
    for (const TFileSnapshot &snapshot : std::as_const(m_atOpen)) {
        if (snapshot.Path == m_storeFile)
            // As every rewrite of the store, the content it replaces is kept in the backup.
            TextFile::writeBytes(ConfigBackupFile(), TextFile::readBytes(m_storeFile));
        // A file that existed at open gets its bytes back. One that did not exist is removed, and
        // a failed removal stops the undo with Error.
        if (snapshot.Exists)
            TextFile::writeBytes(snapshot.Path, snapshot.Bytes);
        else if (QFileInfo::exists(snapshot.Path) && !QFile::remove(snapshot.Path))
            throw Error(tr("Cannot remove the file \"%1\".").arg(snapshot.Path));
    }
    // Cleared so that a second call cannot restore the files again.
    m_atOpen.clear();
    // The record goes back with the store, to the machine it showed.
    *Config = m_configAtOpen;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFConfig::CbxConfigNameChange(int index)
{
    // The chosen name is read before the list is reset below.
    const QString name = CbxConfigName->itemText(index);
    // The list shows the machine of the controls again until its changes are settled.
    CbxConfigName->setCurrentIndex(
        CbxConfigName->findText(Config->ConfigName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The switch asks only when the shown machine differs from what the store and the extra file
    // hold.
    if (!ShownIsSaved()) {
        // No drops the changes; the close box stays with them.
        const int answer = MsgConfirm(this,
                                      tr("Save the changes to \"%s\" before showing \"%s\"?\n"
                                         "With No they are dropped."),
                                      {Config->ConfigName, name}, mrYes);
        // Any answer other than Yes or No cancels the switch.
        if (answer != mrYes && answer != mrNo)
            return;
        if (answer == mrYes) {
            // A wrong field cancels the switch too, with that field shown.
            if (!FieldsValid())
                return;
            StoreConfig();
            Config->SaveConfig(m_storeFile, Config->ConfigName);
        }
    }
    // LoadConfig leaves the record untouched when the name has no block, and the shown machine
    // then stays.
    Config->LoadConfig(m_storeFile, name);
    ShowConfig();
}

void TFConfig::SbnWorkingDirClick()
{
    TFSelectDir picker(this);
    // An empty result means the picker was cancelled, and the field keeps its folder.
    const QString folder = picker.Execute(EdtWorkingDir->text());
    if (!folder.isEmpty())
        EdtWorkingDir->setText(folder);
}

void TFConfig::SbnCodeClick(QLineEdit *edit)
{
    TFCharTable table(this);
    const std::uint8_t code = table.Execute();
    // A result of 0 is taken as no choice, so the field keeps its code.
    if (code != 0)
        edit->setText(QString::number(code));
}

void TFConfig::BtnSaveClick()
{
    // Fields are checked before anything is taken from them, so a refused value never reaches the
    // files.
    if (!FieldsValid())
        return;
    StoreConfig();
    Config->SaveConfig(m_storeFile, Config->ConfigName);
}

void TFConfig::PopupConfigPopup()
{
    // Delete needs at least two configurations and a known main machine that is not the one shown.
    MnuItemDelete->setEnabled(CbxConfigName->count() >= 2 && m_mainMachine &&
                              Config->ConfigName != m_mainMachine->ConfigName);
}

void TFConfig::MnuItemNewClick()
{
    TFSelectName picker(this);
    // The picker gets the listed names; an empty result is taken as cancel.
    const QString name = picker.Execute(ConfigNames());
    if (name.isEmpty())
        return;
    // Defaults come first and the chosen name after them, since SetDefaults resets ConfigName too.
    Config->SetDefaults();
    Config->ConfigName = name;
    AddConfigName(name);
    ShowConfig();
    // The new machine is written at once under its new name, and Cancel may later offer to undo
    // that.
    Config->SaveConfig(m_storeFile, name);
}

void TFConfig::MnuItemCopyClick()
{
    // The current fields must be valid, since the copy saves them.
    if (!FieldsValid())
        return;
    TFSelectName picker(this);
    const QString name = picker.Execute(ConfigNames());
    if (name.isEmpty())
        return;
    // The new name becomes current, so BtnSaveClick's ShownRecord saves the shown values under it.
    // The block under the original name stays as it was.
    AddConfigName(name);
    BtnSaveClick();
}

void TFConfig::MnuItemExportClick()
{
    if (!FieldsValid())
        return;
    // The proposal stays in the data folder whatever the name holds.
    QString proposal = CbxConfigName->currentText() + u".xrs"_s;
    // A slash would turn the name into a path: "A/B" proposes "A_B.xrs".
    proposal.replace(u'/', u'_');
    DlgSave->setDirectory(DataFolder());
    QString file;
    // Repeats until a file is accepted, either a new name or an existing one that the user agrees
    // to replace; closing the file dialog ends the export.
    for (;;) {
        DlgSave->selectFile(proposal);
        if (DlgSave->exec() != QDialog::Accepted || DlgSave->selectedFiles().isEmpty())
            return;
        file = DlgSave->selectedFiles().constFirst();
        if (!QFileInfo::exists(file) || MsgConfirm(this, GetLngText(1251), {file}) == mrYes)
            break;
    }
    // The shown values are taken into the record first, so the export holds what is on screen.
    StoreConfig();
    const TMachineExtra extra = ShownExtra();
    Config->ExportConfig(file, Config->ConfigName, &extra);
}

void TFConfig::MnuItemImportClick()
{
    DlgOpen->setDirectory(DataFolder());
    if (DlgOpen->exec() != QDialog::Accepted || DlgOpen->selectedFiles().isEmpty())
        return;
    const QString file = DlgOpen->selectedFiles().constFirst();
    if (file.isEmpty())
        return;
    // The file is read into a record of its own: until a name is accepted nothing of it may
    // reach the record that Save, Delete and the main window go by.
    TCfgSerial imported = *Config;
    TMachineExtra importedExtra;
    // A file without a version line of version 1.0 gives false. A file that cannot be read raises
    // Error, which Guarded reports.
    if (!imported.ImportConfig(file, &importedExtra)) {
        MsgError(this, GetLngText(1217));
        return;
    }
    TFSelectName picker(this);
    // The imported name is offered first, and the user may keep it or change it.
    const QString name = picker.Execute(ConfigNames(), imported.ConfigName);
    if (name.isEmpty())
        return;
    *Config = imported;
    Config->ConfigName = name;
    AddConfigName(name);
    ShowConfig();
    // Must come after ShowConfig, which shows the extra file's values for the new name, and before
    // StoreConfig, which writes the shown values under that name.
    ShowExtra(importedExtra);
    StoreConfig();
    Config->SaveConfig(m_storeFile, name);
}

void TFConfig::MnuItemDeleteClick()
{
    // Never the last configuration, nor the main window's machine.
    PopupConfigPopup();
    // The menu's rule is applied again when the command runs.
    if (!MnuItemDelete->isEnabled())
        return;
    if (MsgConfirm(this, GetLngText(1216), {Config->ConfigName}) != mrYes)
        return;
    const TWaitCursor wait;
    // The store block and the extra settings are removed together.
    Config->DeleteConfig(m_storeFile, Config->ConfigName);
    DeleteMachineExtra(MachineExtraFile(m_storeFile), Config->ConfigName);
    // The item is found by its exact name; when none matches, the current item is removed.
    const int index =
        CbxConfigName->findText(Config->ConfigName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    CbxConfigName->removeItem(index >= 0 ? index : CbxConfigName->currentIndex());
    // The first remaining name is loaded; one remains, since Delete needs at least two.
    Config->LoadConfig(m_storeFile, CbxConfigName->itemText(0));
    ShowConfig();
}
