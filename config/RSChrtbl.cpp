/*
 * Builds a modal picker for the character codes 0 to 126. The constructor lays out one tool button
 * per code in a grid; each button carries its code in the "Tag" property, and the dialog's size is
 * fixed once the selection line has been measured. A click stores the button's code in
 * SelectedCode and rewrites the selection line. Execute clears SelectedCode first and gives it
 * back only when the dialog is accepted. Status tips from the buttons are caught in event and
 * shown in the dialog's own status bar.
 */
#include "config/RSChrtbl.h"

#include "lang/RSLng.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// The highest code that gets a button; the loops run up to and including it, so codes from 127 up
// are never offered.
constexpr int LastCode = 126;
// Buttons per grid row: code 37 sits in row 3, column 7.
constexpr int PerRow = 10;
// Height of each button in pixels; its width is 10 more, so each button is 33 by 23.
constexpr int ButtonSize = 23;

} // namespace

TFCharTable::TFCharTable(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(u"FCharTable"_s);
    TbrChars = new QWidget(this);
    TbrChars->setObjectName(u"TbrChars"_s);
    SbrHint = new QStatusBar(this);
    SbrHint->setObjectName(u"SbrHint"_s);
    SbrHint->setSizeGripEnabled(false);
    LblSelection = new QLabel(this);
    LblSelection->setObjectName(u"LblSelection"_s);
    BtnOk = new QPushButton(this);
    BtnOk->setObjectName(u"BtnOk"_s);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    // The selection line has a row of its own, as wide as its longest text in the loaded
    // language, so that the buttons never cover it.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TbrChars, 1);
    layout->addWidget(SbrHint);
    layout->addWidget(bevel);
    layout->addWidget(LblSelection);
    layout->addLayout(buttons);

    // Captions come first: the width loop below measures texts that begin with SelectionTitle, and
    // SetCaptions sets it.
    SetCaptions();
    CreateCharButtons(TbrChars);
    // Measures the selection line for every code in the label's own font and keeps the widest. The
    // label then never has to grow when a wider caption, such as a three-letter control name or a
    // three-digit code, replaces a narrow one.
    int widest = 0;
    for (int code = 0; code <= LastCode; ++code)
        widest = qMax(widest, LblSelection->fontMetrics().horizontalAdvance(SelectionText(code)));
    LblSelection->setMinimumWidth(widest);
    // The size is fixed at the layout's own hint, grown where needed so that it is never smaller
    // than 304 by 395.
    setFixedSize(sizeHint().expandedTo(QSize(304, 395)));
}

void TFCharTable::SetCaptions()
{
    setWindowTitle(GetLngText(1131));
    BtnOk->setText(GetLngText(1132));
    BtnOk->setToolTip(GetLngText(1133));
    BtnCancel->setText(GetLngText(1134));
    BtnCancel->setToolTip(GetLngText(1135));
    SelectionTitle = GetLngText(1136);
}

QString TFCharTable::CharCaption(int code)
{
    static const char *const controls[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                             "BS",  "TAB", "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                             "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                             "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    // Codes 0 to 31 have no printable glyph, so their buttons show the abbreviation from the
    // table: code 9 shows "TAB" and code 13 shows "CR".
    if (code >= 0 && code < 32)
        return QLatin1StringView(controls[code]);
    // A lone ampersand would be taken as a mnemonic marker on the button and vanish; doubled, it
    // shows as one.
    if (code == '&')
        return u"&&"_s;
    // Any other code becomes the single character of that value, so 65 gives "A".
    return QString(QChar(code));
}

void TFCharTable::CreateCharButtons(QWidget *toolBar)
{
    auto *grid = new QGridLayout(toolBar);
    grid->setSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int code = 0; code <= LastCode; ++code) {
        auto *button = new QToolButton(toolBar);
        button->setObjectName(u"TbnChar"_s + QString::number(code));
        button->setText(CharCaption(code));
        button->setStatusTip(u"ASCII: "_s + QString::number(code));
        // The code travels with the button, so CharButtonClick reads it back with toInt and needs
        // no lookup.
        button->setProperty("Tag", code);
        button->setAutoRaise(true);
        button->setFixedSize(ButtonSize + 10, ButtonSize);
        // Row and column come from division and remainder: code 126 lands in row 12, column 6.
        grid->addWidget(button, code / PerRow, code % PerRow);
        connect(button, &QToolButton::clicked, this, [this, button] { CharButtonClick(button); });
    }
    // The empty row below the last button row, row 13, takes all spare height and keeps the
    // buttons packed at the top.
    grid->setRowStretch(LastCode / PerRow + 1, 1);
}

std::uint8_t TFCharTable::Execute()
{
    // Reset before each showing, so a code picked in an earlier run is not returned by this one.
    SelectedCode = 0;
    return exec() == QDialog::Accepted ? SelectedCode : 0;
}

void TFCharTable::showEvent(QShowEvent *event)
{
    // Each showing starts with the bare title, since no button has been clicked yet in this run.
    LblSelection->setText(SelectionTitle);
    // Centres the dialog on the parent's top-level window rather than on the parent widget itself.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

bool TFCharTable::event(QEvent *event)
{
    // The hints of the buttons go to the dialog's own status bar, never to the main window's.
    if (event->type() == QEvent::StatusTip) {
        // Returning true stops the tip here, so it does not travel on to the parent window's
        // status bar.
        SbrHint->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

QString TFCharTable::SelectionText(int code) const
{
    // "&&" shows one ampersand on the button and stands as one here too.
    const QString caption = code == '&' ? u"&"_s : CharCaption(code);
    // The caption is padded on the left to five characters, which keeps the code aligned whether
    // the caption is "A" or "NUL". Code 65 gives the title, three blanks, four blanks and "A",
    // then "   (ASCII 65)".
    return SelectionTitle + u"   "_s + caption.rightJustified(5, u' ') + u"   (ASCII "_s +
           QString::number(code) + u')';
}

void TFCharTable::CharButtonClick(QToolButton *button)
{
    const int code = button->property("Tag").toInt();
    // The Tag holds 0 to 126, so the narrowing cast loses nothing.
    SelectedCode = std::uint8_t(code);
    LblSelection->setText(SelectionText(code));
}
