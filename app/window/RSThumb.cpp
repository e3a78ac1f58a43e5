#include "app/window/RSThumb.h"

#include "prefs/RSAppliCfg.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

namespace
{

// Width in pixels that one character of the caption takes in the small title bar; the
// control is widened so that the caption fits, with room for two more.
constexpr int kCaptionCharWidth = 7;

} // namespace

TFThumb::TFThumb(const TAppliCfg &Settings, QWidget *Owner)
    : QWidget(Owner, Qt::Tool | Qt::WindowTransparentForInput), m_settings(Settings)
{
    setObjectName(QStringLiteral("FThumb"));
    // The preview follows the mouse over the file list; it never takes the keyboard from it,
    // and the mouse passes through it to the list, which would otherwise see the mouse leave
    // and hide it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    ImgThumb = new QLabel(this);
    ImgThumb->setObjectName(QStringLiteral("ImgThumb"));
    ImgThumb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImgThumb->setGeometry(0, 0, 300, 200);
    resize(300, 200);
}

void TFThumb::ShowThumbnail(const QString &Folder, const QString &Name)
{
    const QString path = m_pictures.FindPicture(Folder, Name);
    const std::optional<TThumbPicture> picture =
        path.isEmpty() ? std::nullopt
                       : m_pictures.Load(path, m_settings.ThumbWidth, m_settings.ThumbHeight);
    if (!picture) {
        hide();
        return;
    }

    const QString caption = QFileInfo(path).fileName();
    const int width = std::max(picture->Size.width(), int(caption.size() + 2) * kCaptionCharWidth);
    const QSize control(width, picture->Size.height());
    ImgThumb->setPixmap(QPixmap::fromImage(picture->Image));
    ImgThumb->setGeometry(QRect(QPoint(0, 0), control));
    setWindowTitle(caption);
    // The window holds the control exactly; the window manager adds the small title bar.
    resize(control);
    show();
}
