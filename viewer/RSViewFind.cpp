/*
 * Builds the find and the replace tool windows of the viewer. TSearchDialog creates the widgets
 * both share and connects Find Next to the FindNext signal and Cancel to close. The subclasses add
 * their own widgets and place all of them in a grid. The getters read the widgets at the moment
 * they are called, so the viewer sees the options as they stand when a button is pressed.
 */
#include "viewer/RSViewFind.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

namespace
{

template <typename T> T *named(T *object, const char *name)
{
    // Returns the same pointer, so a widget can be created and named in one expression.
    object->setObjectName(QLatin1String(name));
    return object;
}

// A caption whose accelerator letter leads to field.
QLabel *Caption(const QString &text, QWidget *field)
{
    // The label gets the field's parent, so it is created in the same dialog, and the buddy makes
    // its accelerator move focus to the field.
    auto *label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    return label;
}

} // namespace

// A tool window of the viewer: it stays above the viewer while the user works in the text.
TSearchDialog::TSearchDialog(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    // Modeless, so the viewer's text can still be used while the dialog is open.
    setModal(false);
    EdtFind = named(new QLineEdit(this), "EdtFind");
    ChbMatchCase = named(new QCheckBox(tr("Match &case"), this), "ChbMatchCase");
    ChbWholeWord = named(new QCheckBox(tr("Whole &words only"), this), "ChbWholeWord");
    BtnFindNext = named(new QPushButton(tr("&Find Next"), this), "BtnFindNext");
    // Enter in the dialog presses Find Next.
    BtnFindNext->setDefault(true);
    BtnCancel = named(new QPushButton(tr("Cancel"), this), "BtnCancel");
    connect(BtnFindNext, &QPushButton::clicked, this, &TSearchDialog::FindNext);
    // close only hides the dialog, so when it is shown again the fields still hold their text.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::close);
}

QString TSearchDialog::FindText() const
{
    return EdtFind->text();
}

void TSearchDialog::SetFindText(const QString &text)
{
    EdtFind->setText(text);
    // Selects the text that was placed, so typing replaces it.
    EdtFind->selectAll();
}

bool TSearchDialog::MatchCase() const
{
    return ChbMatchCase->isChecked();
}

bool TSearchDialog::WholeWord() const
{
    return ChbWholeWord->isChecked();
}

TFindDialog::TFindDialog(QWidget *parent) : TSearchDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(tr("Find"));
    RbnUp = named(new QRadioButton(tr("&Up"), this), "RbnUp");
    RbnDown = named(new QRadioButton(tr("&Down"), this), "RbnDown");
    // Both buttons end up in the direction box, so checking one unchecks the other; SetDown relies
    // on this.
    RbnDown->setChecked(true);

    auto *direction = new QGroupBox(tr("Direction"), this);
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(RbnUp);
    directionLayout->addWidget(RbnDown);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Caption(tr("Fi&nd what:"), EdtFind), 0, 0);
    grid->addWidget(EdtFind, 0, 1, 1, 2);
    grid->addWidget(BtnFindNext, 0, 3);
    grid->addWidget(ChbMatchCase, 1, 0, 1, 2);
    // The direction box spans rows 1 and 2, beside the two check boxes.
    grid->addWidget(direction, 1, 2, 2, 1);
    grid->addWidget(BtnCancel, 1, 3);
    grid->addWidget(ChbWholeWord, 2, 0, 1, 2);
}

bool TFindDialog::Down() const
{
    return RbnDown->isChecked();
}

void TFindDialog::SetDown(bool down)
{
    (down ? RbnDown : RbnUp)->setChecked(true);
}

TReplaceDialog::TReplaceDialog(QWidget *parent) : TSearchDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(tr("Replace"));
    EdtReplace = named(new QLineEdit(this), "EdtReplace");
    BtnReplace = named(new QPushButton(tr("&Replace"), this), "BtnReplace");
    BtnReplaceAll = named(new QPushButton(tr("Replace &All"), this), "BtnReplaceAll");
    // The viewer listens to these signals and reads the fields when they fire.
    connect(BtnReplace, &QPushButton::clicked, this, &TReplaceDialog::Replace);
    connect(BtnReplaceAll, &QPushButton::clicked, this, &TReplaceDialog::ReplaceAll);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Caption(tr("Fi&nd what:"), EdtFind), 0, 0);
    grid->addWidget(EdtFind, 0, 1);
    grid->addWidget(BtnFindNext, 0, 2);
    grid->addWidget(Caption(tr("Re&place with:"), EdtReplace), 1, 0);
    grid->addWidget(EdtReplace, 1, 1);
    grid->addWidget(BtnReplace, 1, 2);
    grid->addWidget(ChbMatchCase, 2, 0, 1, 2);
    grid->addWidget(BtnReplaceAll, 2, 2);
    grid->addWidget(ChbWholeWord, 3, 0, 1, 2);
    grid->addWidget(BtnCancel, 3, 2);

    // The fields come first, in the order they are read; the base class made the replacement
    // field last, which Tab would reach only after every button.
    QWidget *const order[] = {EdtFind,     EdtReplace, ChbMatchCase,  ChbWholeWord,
                              BtnFindNext, BtnReplace, BtnReplaceAll, BtnCancel};
    // Chains each widget to the next one in the array.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QString TReplaceDialog::ReplaceText() const
{
    return EdtReplace->text();
}
