#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The pictures of the thumbnail preview: which picture file belongs to a list entry, the size it
// is shown at, and its decoding. A picture stored beside a part program has the program's name
// with the extension ".bmp", ".png" or ".jpg"; Windows bitmaps and PNG pictures are read by Qt,
// JPEG pictures by libjpeg, which decodes a large photo straight at a reduced size.

// The picture names that may belong to Name, in the order they are looked for: the extension
// (the part after the last dot) replaced by ".bmp", ".png" and ".jpg", or those appended to a
// name without a dot.
QStringList ThumbnailCandidates(const QString &Name);

// The size of a picture scaled into a box, keeping its proportions: the smaller of the two
// scales wins, so a small picture is enlarged and a large one reduced. Each side is rounded to
// the nearest integer, halves to the even neighbour; a box with a negative side gives 0.
QSize ThumbScaledSize(const QSize &Picture, int BoxWidth, int BoxHeight);

// A picture decoded at the size it is shown at.
struct TThumbPicture {
    QImage Image;     // scaled to Size; null when Size is empty
    QSize Size;       // ThumbScaledSize of the picture's own size
    QSize SourceSize; // the picture's own size
};

// Decodes the picture file Path (its kind taken from its extension) scaled into the box.
// Returns nothing when the file cannot be read, is not a picture of its kind, is damaged or
// truncated, or would be too large to hold.
std::optional<TThumbPicture> LoadThumbPicture(const QString &Path, int BoxWidth, int BoxHeight);

// A JPEG picture in memory decoded at Target size. libjpeg reduces the picture while it
// decodes (scaling its DCT blocks by 1/8 to 8/8) to the smallest size that still covers
// Target, and the rest is a smooth scaling. An empty Target decodes the full picture.
// Returns a null image for a damaged or truncated picture; SourceSize then receives an invalid
// size, otherwise the picture's own size.
QImage DecodeJpeg(const QByteArray &Data, const QSize &Target, QSize *SourceSize = nullptr);

// Finds and decodes pictures for the preview, keeping the last few decoded ones, so that moving
// the mouse across one entry decodes its picture once. A decoded picture is used again while
// its file keeps its size and modification time and the box is the same. The folder listing
// used for the case-insensitive lookup is kept while the folder's modification time stays.
class TThumbPictures
{
public:
    explicit TThumbPictures(int Capacity = 8) : m_capacity(Capacity) {}

    // The path of the first candidate of Name that exists as a file in Folder (a path ending
    // with "/"), names compared without regard to case as on the PC; empty when there is none.
    // A name spelled exactly as the candidate wins over one that differs only by case.
    QString FindPicture(const QString &Folder, const QString &Name);

    // The picture of Path scaled into the box, from the cache or decoded now.
    std::optional<TThumbPicture> Load(const QString &Path, int BoxWidth, int BoxHeight);

    // Number of decodes so far (pictures that did not come from the cache).
    int Decodes() const { return m_decodes; }
    void Clear();

private:
    struct TEntry {
        QString Path;
        qint64 FileSize = 0;
        QDateTime Modified;
        QSize Box;
        std::optional<TThumbPicture> Picture; // nothing for a damaged file
    };

    int m_capacity;
    int m_decodes = 0;
    QList<TEntry> m_entries; // most recently used first

    QString m_folder;
    QDateTime m_folderModified;
    QElapsedTimer m_listed;
    QHash<QString, QStringList> m_filesByFoldedName; // folded name -> names on disk
};
