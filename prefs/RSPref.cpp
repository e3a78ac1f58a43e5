/*
 * Builds the preferences dialog in code: four tabs of check boxes and two size fields, each widget
 * named after its role, with captions taken from the loaded language. Execute runs the whole
 * cycle: ShowValues copies the given TAppliCfg into the controls, the modal loop runs, and only on
 * OK does StoreValues copy the controls back, so Cancel leaves the settings untouched. Two toggled
 * connections enable or disable the dependent controls, and an event filter lets the size fields
 * take only digits.
 */
#include "prefs/RSPref.h"

#include "lang/RSLng.h"
#include "platform/IniFile.h"
#include "prefs/RSAppliCfg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

template <typename T> T *named(T *object, const char *name)
{
    // Returns its argument, so a widget can be made, named and stored in one expression.
    object->setObjectName(QLatin1String(name));
    return object;
}

// A group box filling its tab, its check boxes stacked from the top.
QGroupBox *AddGroup(QWidget *tab, const char *name)
{
    auto *group = named(new QGroupBox(tab), name);
    // The layout is set on the tab, so the group fills it; the caller gives the group its own
    // layout for the boxes.
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(group);
    return group;
}

// The size field's text as a whole number, or Default when it is none.
std::int32_t SizeOf(const QLineEdit *field, std::int32_t Default)
{
    std::int32_t value = 0;
    // When parseInteger fails, the field's text is dropped and Default stands, so
    // SizeOf(EdtThumbWidth, 300) gives 300 for a text that is no whole number.
    return IniFile::parseInteger(field->text(), value) ? value : Default;
}

} // namespace

TFPreference::TFPreference(TAppliCfg &Settings, QWidget *Owner)
    : QDialog(Owner), m_settings(Settings)
{
    setObjectName(QStringLiteral("FPreference"));

    PctrlPref = named(new QTabWidget(this), "PctrlPref");

    TshSave = named(new QWidget(PctrlPref), "TshSave");
    GbxSave = AddGroup(TshSave, "GbxSave");
    ChbLanguage = named(new QCheckBox(GbxSave), "ChbLanguage");
    ChbMachine = named(new QCheckBox(GbxSave), "ChbMachine");
    ChbMainWindow = named(new QCheckBox(GbxSave), "ChbMainWindow");
    ChbLvFileList = named(new QCheckBox(GbxSave), "ChbLvFileList");
    // The boxes were created with the group as parent, and the layout only places them; the
    // stretch keeps them at the top.
    auto *saveLayout = new QVBoxLayout(GbxSave);
    for (QCheckBox *box : {ChbLanguage, ChbMachine, ChbMainWindow, ChbLvFileList})
        saveLayout->addWidget(box);
    saveLayout->addStretch(1);

    TshLog = named(new QWidget(PctrlPref), "TshLog");
    GbxLog = AddGroup(TshLog, "GbxLog");
    ChbLogfile = named(new QCheckBox(GbxLog), "ChbLogfile");
    ChbLogStatus = named(new QCheckBox(GbxLog), "ChbLogStatus");
    ChbLogTiming = named(new QCheckBox(GbxLog), "ChbLogTiming");
    ChbLogCode = named(new QCheckBox(GbxLog), "ChbLogCode");
    ChbLogData = named(new QCheckBox(GbxLog), "ChbLogData");
    auto *logLayout = new QVBoxLayout(GbxLog);
    logLayout->addWidget(ChbLogfile);
    // The items sit indented under the box that switches the log on.
    for (QCheckBox *box : {ChbLogStatus, ChbLogTiming, ChbLogCode, ChbLogData}) {
        auto *row = new QHBoxLayout;
        row->addSpacing(24);
        row->addWidget(box);
        logLayout->addLayout(row);
    }
    logLayout->addStretch(1);

    TshInfo = named(new QWidget(PctrlPref), "TshInfo");
    GbxInfo = AddGroup(TshInfo, "GbxInfo");
    ChbSignals = named(new QCheckBox(GbxInfo), "ChbSignals");
    auto *infoLayout = new QVBoxLayout(GbxInfo);
    infoLayout->addWidget(ChbSignals);
    infoLayout->addStretch(1);

    TshThumb = named(new QWidget(PctrlPref), "TshThumb");
    GbxThumb = AddGroup(TshThumb, "GbxThumb");
    CbxDisplayThumb = named(new QCheckBox(GbxThumb), "CbxDisplayThumb");
    LblThumbWidth = named(new QLabel(GbxThumb), "LblThumbWidth");
    EdtThumbWidth = named(new QLineEdit(GbxThumb), "EdtThumbWidth");
    LblThumbHeight = named(new QLabel(GbxThumb), "LblThumbHeight");
    EdtThumbHeight = named(new QLineEdit(GbxThumb), "EdtThumbHeight");
    auto *thumbLayout = new QGridLayout(GbxThumb);
    // The check box spans all three columns, while column 0, at least 16 pixels wide, stays empty
    // so that the labels and fields sit indented beneath it.
    thumbLayout->addWidget(CbxDisplayThumb, 0, 0, 1, 3);
    thumbLayout->setColumnMinimumWidth(0, 16);
    thumbLayout->addWidget(LblThumbWidth, 1, 1);
    thumbLayout->addWidget(EdtThumbWidth, 1, 2);
    thumbLayout->addWidget(LblThumbHeight, 2, 1);
    thumbLayout->addWidget(EdtThumbHeight, 2, 2);
    thumbLayout->setRowStretch(3, 1);
    thumbLayout->setColumnStretch(1, 1);
    for (QLineEdit *field : {EdtThumbWidth, EdtThumbHeight}) {
        field->setFixedWidth(57);
        // The dialog filters the fields' key presses; see eventFilter.
        field->installEventFilter(this);
    }
    // They start disabled to match the unchecked box: toggled fires only on a change, so nothing
    // else would disable them while Thumbnails stays off.
    for (QWidget *control : std::initializer_list<QWidget *>{LblThumbWidth, LblThumbHeight,
                                                             EdtThumbWidth, EdtThumbHeight})
        control->setEnabled(false);

    // Tab texts stay empty until SetCaptions, which finds each tab by indexOf.
    PctrlPref->addTab(TshSave, QString());
    PctrlPref->addTab(TshLog, QString());
    PctrlPref->addTab(TshInfo, QString());
    PctrlPref->addTab(TshThumb, QString());

    // The same captions in every language. Neither is the default button: Enter presses none.
    BtnOk = named(new QPushButton(tr("&OK"), this), "BtnOk");
    BtnCancel = named(new QPushButton(tr("&Cancel"), this), "BtnCancel");
    for (QPushButton *button : {BtnOk, BtnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        // At least 75 by 25: a hint of 60 by 23 gives 75 by 25, and one of 90 by 23 gives 90 by
        // 25.
        button->setFixedSize(button->sizeHint().expandedTo(QSize(75, 25)));
    }
    auto *buttons = new QHBoxLayout;
    buttons->addSpacing(16);
    buttons->addWidget(BtnOk);
    buttons->addStretch(1);
    buttons->addWidget(BtnCancel);
    buttons->addSpacing(16);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(PctrlPref, 1);
    layout->addLayout(buttons);

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A change made by the program counts as a click, as the user's does.
    connect(ChbLogfile, &QCheckBox::toggled, this, &TFPreference::ChbLogfileClick);
    connect(CbxDisplayThumb, &QCheckBox::toggled, this, &TFPreference::CbxDisplayThumbClick);

    // Captions come before the size, so sizeHint measures the loaded language's texts.
    SetCaptions();
    // A fixed size, no smaller than the dialog was drawn at and large enough for the texts of
    // the loaded language.
    setFixedSize(sizeHint().expandedTo(QSize(271, 252)));
}

void TFPreference::SetCaptions()
{
    // Each text comes from the loaded language by number; tabs are found by their page, whatever
    // their order.
    setWindowTitle(GetLngText(1141));
    PctrlPref->setTabText(PctrlPref->indexOf(TshSave), GetLngText(1142));
    GbxSave->setTitle(GetLngText(1143));
    ChbLanguage->setText(GetLngText(1144));
    ChbMachine->setText(GetLngText(1145));
    ChbMainWindow->setText(GetLngText(1146));
    ChbLvFileList->setText(GetLngText(1147));
    PctrlPref->setTabText(PctrlPref->indexOf(TshLog), GetLngText(1151));
    GbxLog->setTitle(GetLngText(1152));
    ChbLogfile->setText(GetLngText(1153));
    ChbLogStatus->setText(GetLngText(1154));
    ChbLogTiming->setText(GetLngText(1155));
    ChbLogCode->setText(GetLngText(1156));
    ChbLogData->setText(GetLngText(1157));
    PctrlPref->setTabText(PctrlPref->indexOf(TshInfo), GetLngText(1158));
    GbxInfo->setTitle(GetLngText(1159));
    ChbSignals->setText(GetLngText(1160));
    PctrlPref->setTabText(PctrlPref->indexOf(TshThumb), GetLngText(1161));
    GbxThumb->setTitle(GetLngText(1162));
    CbxDisplayThumb->setText(GetLngText(1163));
    LblThumbWidth->setText(GetLngText(1164));
    LblThumbHeight->setText(GetLngText(1165));
}

void TFPreference::ShowValues()
{
    // setChecked emits toggled only when the state changes, so the thumbnail controls follow the
    // stored flag here.
    ChbLanguage->setChecked(m_settings.SaveLanguage);
    ChbMachine->setChecked(m_settings.SaveMachine);
    ChbMainWindow->setChecked(m_settings.SaveWindow);
    ChbLvFileList->setChecked(m_settings.SaveFileListDisplay);
    ChbLogfile->setChecked(m_settings.LogFile);
    ChbLogStatus->setChecked(m_settings.LogStatus);
    ChbLogTiming->setChecked(m_settings.LogTiming);
    ChbLogCode->setChecked(m_settings.LogCode);
    ChbLogData->setChecked(m_settings.LogData);
    ChbSignals->setChecked(m_settings.InfoSignals);
    CbxDisplayThumb->setChecked(m_settings.Thumbnails);
    // Called directly because the log items start enabled, and toggled does not fire when LogFile
    // is false and the box is already unchecked.
    ChbLogfileClick();
    EdtThumbWidth->setText(QString::number(m_settings.ThumbWidth));
    EdtThumbHeight->setText(QString::number(m_settings.ThumbHeight));
    // Every showing opens on the first tab.
    PctrlPref->setCurrentWidget(TshSave);
}

bool TFPreference::Execute()
{
    ShowValues();
    // Closing the window or pressing Cancel rejects, and then nothing is stored.
    if (exec() != QDialog::Accepted)
        return false;
    StoreValues();
    return true;
}

void TFPreference::StoreValues()
{
    // Disabled log items keep their checks, and are stored as they stand.
    m_settings.SaveLanguage = ChbLanguage->isChecked();
    m_settings.SaveMachine = ChbMachine->isChecked();
    m_settings.SaveWindow = ChbMainWindow->isChecked();
    m_settings.SaveFileListDisplay = ChbLvFileList->isChecked();
    m_settings.LogFile = ChbLogfile->isChecked();
    m_settings.LogStatus = ChbLogStatus->isChecked();
    m_settings.LogTiming = ChbLogTiming->isChecked();
    m_settings.LogCode = ChbLogCode->isChecked();
    m_settings.LogData = ChbLogData->isChecked();
    m_settings.InfoSignals = ChbSignals->isChecked();
    m_settings.Thumbnails = CbxDisplayThumb->isChecked();
    // A field that does not parse falls back on the default size, 300 wide and 200 high.
    m_settings.ThumbWidth = SizeOf(EdtThumbWidth, 300);
    m_settings.ThumbHeight = SizeOf(EdtThumbHeight, 200);
}

void TFPreference::ChbLogfileClick()
{
    const bool on = ChbLogfile->isChecked();
    // The items are enabled exactly when the log box is checked.
    for (QCheckBox *box : {ChbLogStatus, ChbLogTiming, ChbLogCode, ChbLogData})
        box->setEnabled(on);
}

void TFPreference::CbxDisplayThumbClick()
{
    const bool on = CbxDisplayThumb->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{LblThumbWidth, LblThumbHeight,
                                                             EdtThumbWidth, EdtThumbHeight})
        control->setEnabled(on);
}

bool TFPreference::EdtThumbKeyPress(const QString &typed)
{
    // Keys that type no character (arrows, Delete) and control characters (backspace, the
    // clipboard shortcuts) pass; of the characters, only the digits do.
    for (const QChar c : typed) {
        // "7" passes, while "a" or a space fails; an empty text, as from an arrow key, passes, and
        // so does backspace, 0x08.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && (c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

bool TFPreference::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows a rejected key press, so the character never reaches the field; any
    // other event goes on to the base filter.
    if ((watched == EdtThumbWidth || watched == EdtThumbHeight) &&
        event->type() == QEvent::KeyPress &&
        !EdtThumbKeyPress(static_cast<QKeyEvent *>(event)->text()))
        return true;
    return QDialog::eventFilter(watched, event);
}
