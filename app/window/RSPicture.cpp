#include "app/window/RSPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

// libjpeg's headers expect size_t and FILE to be declared already.
#include <jpeglib.h>

#include <jerror.h>

namespace
{

// The largest picture held in memory at once, before or after scaling (256 MB at 4 bytes a
// pixel): a picture beyond it is not shown rather than exhausting the memory.
constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;
// The largest side a picture can be painted at.
constexpr int kMaxSide = 32767;

// A folder listing younger than this is used again while the folder's modification time stays;
// some file systems keep that time too coarsely to notice a picture copied in just now.
constexpr qint64 kListingLifeMs = 2000;

bool TooLarge(const QSize &size)
{
    return size.width() > kMaxSide || size.height() > kMaxSide ||
           qint64(size.width()) * size.height() > kMaxPixels;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the decoder, which frees libjpeg's memory and gives up.
struct TJpegError {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
};

void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegError *>(info->err)->Jump, 1);
}

void JpegEmitMessage(j_common_ptr info, int level)
{
    // A picture that ends early, or whose data stops short of its last block, would show grey
    // where its data is missing: treat it as damaged. Other warnings (stray bytes that some
    // cameras leave) are harmless.
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        std::longjmp(reinterpret_cast<TJpegError *>(info->err)->Jump, 1);
}

// Everything the decoder changes lives here, on the heap, so that a jump back to setjmp finds
// it intact and skips no destructor.
struct TJpegDecode {
    jpeg_decompress_struct Info{};
    TJpegError Error{};
    std::function<QSize(const QSize &)> TargetOf; // the wanted size, from the picture's own
    QImage Image;
    QSize Source;
    QSize Target;
    bool Cmyk = false;
};

// Reads the header, picks the reduction and decodes. Returns false for a damaged, truncated or
// too large picture. An empty target stops after the header, with a null image.
bool RunJpegDecode(TJpegDecode *d, QByteArrayView data)
{
    d->Info.err = jpeg_std_error(&d->Error.Pub);
    d->Error.Pub.error_exit = JpegErrorExit;
    d->Error.Pub.emit_message = JpegEmitMessage;
    if (setjmp(d->Error.Jump)) {
        jpeg_destroy_decompress(&d->Info);
        return false;
    }
    jpeg_create_decompress(&d->Info);
    jpeg_mem_src(&d->Info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d->Info, TRUE);
    d->Source = QSize(int(d->Info.image_width), int(d->Info.image_height));
    d->Target = d->TargetOf(d->Source);
    if (d->Target.isEmpty() || TooLarge(d->Target)) {
        jpeg_destroy_decompress(&d->Info);
        return d->Target.isEmpty();
    }

    // The smallest reduction that still covers the target; enlarging is left to the scaling.
    d->Info.scale_denom = 8;
    for (unsigned int num = 1; num <= 8; ++num) {
        d->Info.scale_num = num;
        jpeg_calc_output_dimensions(&d->Info);
        if (int(d->Info.output_width) >= d->Target.width() &&
            int(d->Info.output_height) >= d->Target.height())
            break;
    }

    QImage::Format format = QImage::Format_RGB32;
    switch (d->Info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d->Info.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d->Info.out_color_space = JCS_CMYK;
        d->Cmyk = true;
        break;
    default:
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        d->Info.out_color_space = JCS_EXT_BGRX;
#else
        d->Info.out_color_space = JCS_EXT_XRGB;
#endif
        break;
    }
    jpeg_start_decompress(&d->Info);
    const QSize output(int(d->Info.output_width), int(d->Info.output_height));
    if (!TooLarge(output))
        d->Image = QImage(output, format);
    if (d->Image.isNull()) {
        jpeg_destroy_decompress(&d->Info);
        return false;
    }
    while (d->Info.output_scanline < d->Info.output_height) {
        JSAMPROW row = d->Image.scanLine(int(d->Info.output_scanline));
        jpeg_read_scanlines(&d->Info, &row, 1);
    }
    jpeg_finish_decompress(&d->Info);
    jpeg_destroy_decompress(&d->Info);
    return true;
}

// CMYK rows as libjpeg gives them, four bytes a pixel, turned into RGB in place. Adobe's
// pictures store the four inks inverted.
void CmykToRgb(QImage &image, bool inverted)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar *pixel = image.scanLine(y);
        auto *out = reinterpret_cast<QRgb *>(pixel);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            int c = pixel[0], m = pixel[1], ye = pixel[2], k = pixel[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                ye = 255 - ye;
                k = 255 - k;
            }
            out[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
        }
    }
}

QImage ScaledTo(const QImage &image, const QSize &size)
{
    if (image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString Extension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace

QStringList ThumbnailCandidates(const QString &Name)
{
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? Name : Name.left(dot);
    return {stem + QStringLiteral(".bmp"), stem + QStringLiteral(".png"),
            stem + QStringLiteral(".jpg")};
}

QSize ThumbScaledSize(const QSize &Picture, int BoxWidth, int BoxHeight)
{
    if (Picture.width() <= 0 || Picture.height() <= 0)
        return {};
    const double sW = double(BoxWidth) / Picture.width();
    const double sH = double(BoxHeight) / Picture.height();
    const double s = sW > sH ? sH : sW;
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    const auto side = [s](int length) {
        const double r = std::nearbyint(length * s);
        if (r <= 0)
            return 0;
        return r >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                            : int(r);
    };
    return {side(Picture.width()), side(Picture.height())};
}

namespace
{

// Decodes a JPEG picture at the size TargetOf gives for its own size. Nothing for a damaged
// picture; a null image for an empty target.
std::optional<TThumbPicture> DecodeJpegTo(QByteArrayView data,
                                          std::function<QSize(const QSize &)> targetOf)
{
    const auto decode = std::make_unique<TJpegDecode>();
    decode->TargetOf = std::move(targetOf);
    if (!RunJpegDecode(decode.get(), data))
        return std::nullopt;
    if (decode->Cmyk)
        CmykToRgb(decode->Image, decode->Info.saw_Adobe_marker);
    TThumbPicture picture;
    picture.SourceSize = decode->Source;
    picture.Size = decode->Target;
    if (!decode->Image.isNull())
        picture.Image = ScaledTo(decode->Image, decode->Target);
    return picture;
}

} // namespace

QImage DecodeJpeg(const QByteArray &Data, const QSize &Target, QSize *SourceSize)
{
    const auto picture = DecodeJpegTo(
        Data, [&Target](const QSize &source) { return Target.isEmpty() ? source : Target; });
    if (SourceSize)
        *SourceSize = picture ? picture->SourceSize : QSize();
    return picture ? picture->Image : QImage();
}

std::optional<TThumbPicture> LoadThumbPicture(const QString &Path, int BoxWidth, int BoxHeight)
{
    TThumbPicture picture;
    const QString kind = Extension(Path);
    if (kind == QLatin1String("jpg")) {
        QFile file(Path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Read rather than mapped: a file cut short by another program while it is decoded
        // must not bring the program down.
        return DecodeJpegTo(file.readAll(), [BoxWidth, BoxHeight](const QSize &source) {
            return ThumbScaledSize(source, BoxWidth, BoxHeight);
        });
    }

    QImageReader reader(Path, kind.toLatin1());
    // A file is read as the kind its extension names, never as another.
    reader.setAutoDetectImageFormat(false);
    picture.SourceSize = reader.size();
    if (!picture.SourceSize.isValid() || picture.SourceSize.isEmpty())
        return std::nullopt;
    picture.Size = ThumbScaledSize(picture.SourceSize, BoxWidth, BoxHeight);
    if (TooLarge(picture.Size))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image))
        return std::nullopt;
    if (!picture.Size.isEmpty())
        picture.Image = ScaledTo(image, picture.Size);
    return picture;
}

QString TThumbPictures::FindPicture(const QString &Folder, const QString &Name)
{
    const QDateTime modified = QFileInfo(Folder).lastModified();
    if (Folder != m_folder || modified != m_folderModified || !m_listed.isValid() ||
        m_listed.hasExpired(kListingLifeMs)) {
        m_folder = Folder;
        m_folderModified = modified;
        m_listed.start();
        m_filesByFoldedName.clear();
        const QStringList files =
            QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &file : files)
            m_filesByFoldedName[file.toCaseFolded()].append(file);
    }
    for (const QString &candidate : ThumbnailCandidates(Name)) {
        const auto found = m_filesByFoldedName.constFind(candidate.toCaseFolded());
        if (found == m_filesByFoldedName.constEnd())
            continue;
        return Folder + (found->contains(candidate) ? candidate : found->first());
    }
    return {};
}

std::optional<TThumbPicture> TThumbPictures::Load(const QString &Path, int BoxWidth, int BoxHeight)
{
    const QFileInfo info(Path);
    if (!info.isFile())
        return std::nullopt;
    const QSize box(BoxWidth, BoxHeight);
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const TEntry &entry = m_entries[i];
        if (entry.Path == Path && entry.FileSize == size && entry.Modified == modified &&
            entry.Box == box) {
            m_entries.move(i, 0);
            return m_entries.first().Picture;
        }
    }
    ++m_decodes;
    m_entries.prepend({Path, size, modified, box, LoadThumbPicture(Path, BoxWidth, BoxHeight)});
    while (m_entries.size() > m_capacity)
        m_entries.removeLast();
    return m_entries.first().Picture;
}

void TThumbPictures::Clear()
{
    m_entries.clear();
    m_folder.clear();
    m_filesByFoldedName.clear();
}
