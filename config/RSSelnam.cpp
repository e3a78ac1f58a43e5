/*
 * Builds the name question and checks its answer. Execute takes the names in use and an optional
 * proposal, runs the dialog modally and returns the text only when BtnOKClick accepted it.
 * BtnOKClick is reached through the OK button or through Enter in the edit via eventFilter. It
 * cleans the name with CleanConfigName, answers a refusal with a message and keeps the focus in
 * the edit, and on success writes the cleaned name back, so that Execute returns exactly that
 * name.
 */
#include "config/RSSelnam.h"

#include "config/RSCfgmng.h"
#include "lang/RSLng.h"
#include "lang/RSMsg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TFSelectName::TFSelectName(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"FSelectName"_s);
    LblCfgNameTitle = new QLabel(this);
    LblCfgNameTitle->setObjectName(u"LblCfgNameTitle"_s);
    EdtCfgName = new QLineEdit(this);
    EdtCfgName->setObjectName(u"EdtCfgName"_s);
    BtnOK = new QPushButton(this);
    BtnOK->setObjectName(u"BtnOK"_s);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    // Enter in the name is OK, as in any one-line question.
    EdtCfgName->installEventFilter(this);
    connect(BtnOK, &QPushButton::clicked, this, &TFSelectName::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(LblCfgNameTitle, 0, 0, 1, 2);
    layout->addWidget(EdtCfgName, 1, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    SetCaptions();
    // At least 260 pixels wide, and exactly as tall as the layout needs.
    setFixedSize(qMax(sizeHint().width(), 260), sizeHint().height());
}

void TFSelectName::SetCaptions()
{
    setWindowTitle(GetLngText(1101));
    LblCfgNameTitle->setText(GetLngText(1102));
    // The name shown at first, unless Execute gets a Proposal.
    EdtCfgName->setText(GetLngText(1107));
    BtnOK->setText(GetLngText(1103));
    BtnOK->setToolTip(GetLngText(1104));
    BtnCancel->setText(GetLngText(1105));
    BtnCancel->setToolTip(GetLngText(1106));
}

QString TFSelectName::Execute(const QStringList &Names, const QString &Proposal)
{
    // Reset on each call, since one dialog can be asked more than once.
    Accepted = false;
    NameList = Names;
    if (!Proposal.isEmpty())
        EdtCfgName->setText(Proposal);
    // Selected, so that typing replaces the proposed name at once.
    EdtCfgName->selectAll();
    EdtCfgName->setFocus();
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    exec();
    return Accepted ? EdtCfgName->text() : QString();
}

void TFSelectName::BtnOKClick()
{
    const TConfigName checked = CleanConfigName(EdtCfgName->text());
    const auto refuse = [this](const QString &text, const QStringList &args = {}) {
        MsgError(EdtCfgName, text, args);
        EdtCfgName->setFocus();
    };
    switch (checked.Problem) {
    case TConfigName::Blank:
        return refuse(GetLngText(1213));
    case TConfigName::ControlCharacter:
        return refuse(tr("A configuration name cannot hold control characters (such as a tab "
                         "or a line break)."));
    case TConfigName::None:
        break;
    }
    // A name that is in use gets a null-free result; the message is given that name as its
    // argument.
    if (!ConfigNameInUse(NameList, checked.Name).isNull())
        return refuse(GetLngText(1214), {checked.Name});
    // The name as the store will read it back.
    EdtCfgName->setText(checked.Name);
    Accepted = true;
    accept();
}

bool TFSelectName::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtCfgName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnOKClick();
            // Consumed, so that the dialog does not also handle the key and close without the
            // check.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
