#include "config/RSSelnam.h"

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
    // Enter in the name only moves on; OK is pressed on purpose.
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
    setFixedSize(qMax(sizeHint().width(), 260), sizeHint().height());
}

void TFSelectName::SetCaptions()
{
    setWindowTitle(GetLngText(1101));
    LblCfgNameTitle->setText(GetLngText(1102));
    EdtCfgName->setText(GetLngText(1107));
    BtnOK->setText(GetLngText(1103));
    BtnOK->setToolTip(GetLngText(1104));
    BtnCancel->setText(GetLngText(1105));
    BtnCancel->setToolTip(GetLngText(1106));
}

QString TFSelectName::Execute(const QStringList &Names, const QString &Proposal)
{
    Accepted = false;
    NameList = Names;
    if (!Proposal.isEmpty())
        EdtCfgName->setText(Proposal);
    EdtCfgName->selectAll();
    EdtCfgName->setFocus();
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    exec();
    return Accepted ? EdtCfgName->text() : QString();
}

void TFSelectName::BtnOKClick()
{
    const QString name = EdtCfgName->text();
    if (name.isEmpty()) {
        MsgError(EdtCfgName, GetLngText(1213));
        EdtCfgName->setFocus();
        return;
    }
    for (const QString &used : std::as_const(NameList)) {
        if (used.compare(name, Qt::CaseInsensitive) == 0) {
            MsgError(EdtCfgName, GetLngText(1214), {name});
            EdtCfgName->setFocus();
            return;
        }
    }
    Accepted = true;
    accept();
}

bool TFSelectName::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtCfgName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
