/*
 * Builds the about dialog's widgets and layout once in the constructor, and fills their texts in
 * showEvent. Because of that split, each showing picks up the current display name and language
 * texts. The column runs: icon, bold title, version, a stretch, the data-folder heading and its
 * path, another stretch, then the OK button, which accepts the dialog.
 */
#include "app/window/RSAbout.h"

#include "lang/RSLng.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFAbout::TFAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FAbout"));
    ImgPrg = new QLabel(this);
    ImgPrg->setObjectName(QStringLiteral("ImgPrg"));
    // Without an application window icon, the style's computer icon is used so the picture label
    // is never empty; either one is drawn at 64×64.
    ImgPrg->setPixmap(QApplication::windowIcon().isNull()
                          ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64)
                          : QApplication::windowIcon().pixmap(64, 64));
    ImgPrg->setAlignment(Qt::AlignCenter);
    LblPrgTitle = new QLabel(this);
    LblPrgTitle->setObjectName(QStringLiteral("LblPrgTitle"));
    LblPrgTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = LblPrgTitle->font();
    // The title grows to 1.6 times the label's default point size, e.g. 10 pt becomes 16 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    LblPrgTitle->setFont(titleFont);
    LblVersion = new QLabel(this);
    LblVersion->setObjectName(QStringLiteral("LblVersion"));
    LblVersion->setAlignment(Qt::AlignCenter);
    LblDataStorageTitle = new QLabel(this);
    LblDataStorageTitle->setObjectName(QStringLiteral("LblDataStorageTitle"));
    LblDataStorage = new QLabel(this);
    LblDataStorage->setObjectName(QStringLiteral("LblDataStorage"));
    LblDataStorage->setWordWrap(true);
    // The path can be selected with the mouse so it can be copied, and word wrap keeps a long path
    // inside the fixed width.
    LblDataStorage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ImgPrg);
    layout->addWidget(LblPrgTitle);
    layout->addWidget(LblVersion);
    layout->addStretch(1);
    layout->addWidget(LblDataStorageTitle);
    layout->addWidget(LblDataStorage);
    layout->addStretch(1);
    layout->addWidget(BtnOk, 0, Qt::AlignHCenter);
    setFixedSize(231, 311);
}

void TFAbout::showEvent(QShowEvent *event)
{
    // The texts are set on every show rather than in the constructor, so a language change made
    // since the last showing takes effect.
    const QString title = QApplication::applicationDisplayName();
    setWindowTitle(tr("About %1").arg(title));
    LblPrgTitle->setText(title);
    LblVersion->setText(tr("Version %1").arg(QStringLiteral("1.0")));
    LblDataStorageTitle->setText(GetLngText(1218));
    // Native separators, so on Windows the folder shows with backslashes.
    LblDataStorage->setText(QDir::toNativeSeparators(DataFolder()));
    // Centres the dialog over its parent by moving its own centre onto the parent's centre.
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
