#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Whole-file reads and writes for tests that compare files byte for byte, and files that
// are not what a data file should be.

// The file's bytes, or "<unreadable>" when it cannot be opened.
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The golden cases of a kind (tests/data/<kind>/<case>/): the names of the case folders that
// hold the file marker, sorted, so that a table has one row per folder.
inline QStringList CaseFolders(const QString &kindFolder, const QString &marker)
{
    QStringList cases;
    const QDir kind(kindFolder);
    for (const QString &name : kind.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo::exists(kind.filePath(name) + u'/' + marker))
            cases.append(name);
    }
    return cases;
}

// A FIFO in place of a data file: a plain open of it waits for a peer for ever.
inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Caps the size of every file this process writes, for as long as it lives: a write past the
// cap fails as on a full disk (with EFBIG, the signal that would end the process ignored).
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = m_previous;
        cap.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::signal(SIGXFSZ, m_signal);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
};

// A folder on a small filesystem of its own (a tmpfs of 200 KB, which only root may mount),
// which Fill leaves without a free byte: every write into it fails as on a full disk.
class TFullDisk
{
public:
    TFullDisk()
    {
        m_mounted = m_dir.isValid() && ::getuid() == 0 &&
                    ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                            "size=200k") == 0;
    }
    ~TFullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk &) = delete;
    TFullDisk &operator=(const TFullDisk &) = delete;

    bool Mounted() const { return m_mounted; }
    QString Folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString Path(const QString &name) const { return Folder() + name; }

    // Takes every free byte with a file of its own.
    void Fill() const
    {
        const int fd = ::open(QFile::encodeName(Path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(fd, block.constData(), 1) > 0) {
        }
        ::close(fd);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Skips the test when no full disk can be made (not root, or no tmpfs).
#define REQUIRE_FULL_DISK(disk)                                                                    \
    do {                                                                                           \
        if (!(disk).Mounted())                                                                     \
            QSKIP(                                                                                 \
                "a full disk needs a small tmpfs, which this process may not mount (root only)");  \
    } while (false)

// Makes a folder refuse every change (a new file, a rename, a removal) as a share that turned
// read-only does, while a file already open in it may still be written: a read-only mount of the
// folder over itself for root, whom permissions do not bind, and its permissions otherwise.
// Refuses() tells whether it does.
class TReadOnlyFolder
{
public:
    explicit TReadOnlyFolder(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        if (::geteuid() != 0) {
            ::chmod(m_folder.constData(), 0555);
            return;
        }
        m_mounted =
            ::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted && ::mount(nullptr, m_folder.constData(), nullptr,
                                 MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::umount2(m_folder.constData(), MNT_DETACH);
            m_mounted = false;
        }
    }
    ~TReadOnlyFolder()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
        else
            ::chmod(m_folder.constData(), 0755);
    }
    TReadOnlyFolder(const TReadOnlyFolder &) = delete;
    TReadOnlyFolder &operator=(const TReadOnlyFolder &) = delete;

    bool Refuses() const
    {
        const QByteArray probe = m_folder + "/.probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
