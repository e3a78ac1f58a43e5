#include "lang/RSMsg.h"

#include "lang/RSLng.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace
{

// The box's fixed parts, in pixels. The height never changes; the width follows the message.
constexpr int ClientHeight = 89;
constexpr int DesignWidth = 236;
constexpr int PnlLeftWidth = 48;
constexpr int PnlBottomHeight = 41;
constexpr int ImageSize = 32;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonTop = 8;
// Room around the widest line, on top of the icon's width.
constexpr int WidthMargin = 30;

int ShowBox(QWidget *Owner, TFMessage::TMsgKind Kind, const QString &Text, const QStringList &Args,
            int SafeResult = mrNo)
{
    TFMessage box(Owner);
    return box.ShowMessage(Kind, Text, Args, SafeResult);
}

} // namespace

TFMessage::TFMessage(QWidget *Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      PnlLeft(new QWidget(this)), ImgMessage(new QLabel(PnlLeft)), PnlBottom(new QWidget(this)),
      BtnOk(new QPushButton(PnlBottom)), BtnCancel(new QPushButton(PnlBottom)),
      LblMessage(new QLabel(this))
{
    PnlLeft->setObjectName(u"PnlLeft"_s);
    ImgMessage->setObjectName(u"ImgMessage"_s);
    PnlBottom->setObjectName(u"PnlBottom"_s);
    BtnOk->setObjectName(u"BtnOk"_s);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    LblMessage->setObjectName(u"LblMessage"_s);

    ImgMessage->resize(ImageSize, ImageSize);
    BtnOk->resize(ButtonWidth, ButtonHeight);
    BtnCancel->resize(ButtonWidth, ButtonHeight);
    // Enter answers the button with the focus, which each message settles.
    BtnOk->setAutoDefault(true);
    BtnCancel->setAutoDefault(true);
    // File names and other values must show as they are, never as markup.
    LblMessage->setTextFormat(Qt::PlainText);
    LblMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LblMessage->setWordWrap(true);

    const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxCritical,
                                            QStyle::SP_MessageBoxInformation,
                                            QStyle::SP_MessageBoxQuestion};
    for (std::size_t i = 0; i < ImlMessage.size(); ++i)
        ImlMessage[i] = style()->standardIcon(icons[i], nullptr, this).pixmap(ImageSize, ImageSize);

    setFixedSize(DesignWidth, ClientHeight);
    AlignPanels();

    connect(BtnOk, &QPushButton::clicked, this, [this] { done(OkResult); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrNo); });
}

int TFMessage::ShowMessage(TMsgKind Kind, const QString &Text, const QStringList &Args,
                           int SafeResult)
{
    PrepareMessage(Text, Args);

    const auto kind = static_cast<std::size_t>(Kind);
    static constexpr int Titles[] = {1201, 1202, 1203};
    setWindowTitle(GetLngText(Titles[kind]));
    ImgMessage->setPixmap(ImlMessage[kind]);

    const int p = PnlBottom->width();
    if (Kind == TMsgKind::Confirm) {
        BtnOk->setText(GetLngText(1206));
        OkResult = mrYes;
        BtnCancel->setText(GetLngText(1207));
        BtnOk->move(p / 4 - BtnOk->width() / 2, ButtonTop);
        BtnCancel->move((p / 4) * 3 - BtnCancel->width() / 2, ButtonTop);
        BtnCancel->show();
    } else {
        BtnOk->setText(GetLngText(1204));
        OkResult = mrOk;
        BtnOk->move((p - BtnOk->width()) / 2, ButtonTop);
        BtnCancel->hide();
    }
    BtnOk->show();
    // Enter, pressed out of habit, gives the answer that loses nothing.
    QPushButton *answer = Kind == TMsgKind::Confirm && SafeResult != mrYes ? BtnCancel : BtnOk;
    answer->setDefault(true);
    answer->setFocus();

    PlaceMessage(parentWidget());
    return exec();
}

void TFMessage::PrepareMessage(const QString &Text, const QStringList &Args)
{
    // The line breaks come from the text's own marks only; a value that happens to hold the
    // characters "\n" is shown as it is.
    const QString message = FillText(Text, Args);
    setFixedSize(MeasureMessageWidth(message) + ImgMessage->width() + WidthMargin, ClientHeight);
    AlignPanels();
    LblMessage->setText(message);
}

int TFMessage::MeasureMessageWidth(const QString &Message) const
{
    const QFontMetrics metrics(LblMessage->font());
    int widest = 0;
    const QStringList lines = Message.split(u'\n');
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

void TFMessage::PlaceMessage(const QWidget *Owner)
{
    ImgMessage->move((PnlLeft->width() - ImgMessage->width()) / 2,
                     (PnlLeft->height() - ImgMessage->height()) / 2);
    if (!Owner)
        return;
    // The point may lie off the screen; the box is left there, as the owner's place decides.
    const QPoint corner =
        Owner->isWindow() ? QPoint((Owner->width() - width()) / 2, (Owner->height() - height()) / 2)
                          : QPoint(0, Owner->height());
    move(Owner->mapToGlobal(corner));
}

void TFMessage::reject()
{
    done(mrCancel);
}

void TFMessage::AlignPanels()
{
    // The bottom panel spans the whole width; the icon panel and the text share what is above.
    const int top = height() - PnlBottomHeight;
    PnlBottom->setGeometry(0, top, width(), PnlBottomHeight);
    PnlLeft->setGeometry(0, 0, PnlLeftWidth, top);
    LblMessage->setGeometry(PnlLeftWidth, 0, width() - PnlLeftWidth, top);
}

int MsgError(QWidget *Owner, const QString &Text, const QStringList &Args)
{
    return ShowBox(Owner, TFMessage::TMsgKind::Error, Text, Args);
}

int MsgInfo(QWidget *Owner, const QString &Text, const QStringList &Args)
{
    return ShowBox(Owner, TFMessage::TMsgKind::Info, Text, Args);
}

int MsgConfirm(QWidget *Owner, const QString &Text, const QStringList &Args, int SafeResult)
{
    return ShowBox(Owner, TFMessage::TMsgKind::Confirm, Text, Args, SafeResult);
}
