#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TAppliCfg;

// The preferences dialog: which values are kept when the program closes, what the
// communication log records, whether the serial signal lamps show, and whether and how large
// thumbnail previews are. It edits the settings object only when the user presses OK; the
// settings file itself is written when the main window closes. One dialog serves one opening.
class TFPreference : public QDialog
{
    Q_OBJECT

public:
    TFPreference(TAppliCfg &Settings, QWidget *Owner);

    QTabWidget *PctrlPref;
    QWidget *TshSave;
    QGroupBox *GbxSave;
    QCheckBox *ChbLanguage;
    QCheckBox *ChbMachine;
    QCheckBox *ChbMainWindow;
    QCheckBox *ChbLvFileList;
    QWidget *TshLog;
    QGroupBox *GbxLog;
    QCheckBox *ChbLogfile;
    QCheckBox *ChbLogStatus;
    QCheckBox *ChbLogTiming;
    QCheckBox *ChbLogCode;
    QCheckBox *ChbLogData;
    QWidget *TshInfo;
    QGroupBox *GbxInfo;
    QCheckBox *ChbSignals;
    QWidget *TshThumb;
    QGroupBox *GbxThumb;
    QCheckBox *CbxDisplayThumb;
    QLabel *LblThumbWidth;
    QLineEdit *EdtThumbWidth;
    QLabel *LblThumbHeight;
    QLineEdit *EdtThumbHeight;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

    // Puts the loaded language's texts on the dialog (done when it is created).
    void SetCaptions();
    // Copies the settings into the controls and shows the first tab.
    void ShowValues();
    // Shows the settings, runs the dialog modally and, when it closes with OK, stores the
    // controls into the settings. Returns true for OK.
    bool Execute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ChbLogfileClick();
    void CbxDisplayThumbClick();
    // True when a character typed into a size field may reach it: a digit or backspace.
    static bool EdtThumbKeyPress(const QString &typed);
    void StoreValues();

    TAppliCfg &m_settings;
};
