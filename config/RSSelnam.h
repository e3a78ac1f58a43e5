#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the name of a new machine configuration, cleaned as CleanConfigName does, and refuses
// a blank name, one with control characters or one that is already in use (letter case ignored).
// New, Copy and Import of the configuration dialog use it.
class TFSelectName : public QDialog
{
    Q_OBJECT

public:
    explicit TFSelectName(QWidget *parent = nullptr);

    // The name given, or the empty string after Cancel. Names are the names in use; Proposal,
    // when not empty, replaces the name shown at first.
    QString Execute(const QStringList &Names, const QString &Proposal = {});

    QLabel *LblCfgNameTitle;
    QLineEdit *EdtCfgName;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;

    bool Accepted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetCaptions();
    void BtnOKClick();

    QStringList NameList;
};
