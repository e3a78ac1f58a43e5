#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the program's name and version, and where it keeps its data files.
class TFAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFAbout(QWidget *parent = nullptr);

    QLabel *ImgPrg;
    QLabel *LblPrgTitle;
    QLabel *LblVersion;
    QLabel *LblDataStorageTitle;
    QLabel *LblDataStorage;
    QPushButton *BtnOk;

protected:
    void showEvent(QShowEvent *event) override;
};
