/*
 * Writes a received file through a hidden temporary file beside its target. The constructor
 * follows links once. open refuses an existing target that is not a regular file, creates the
 * temporary exclusively and copies the target's permission bits. Each write loops until every byte
 * is out, and renames the temporary over the target once any byte has landed. close only releases
 * the descriptor; the destructor unlinks a temporary that never took the target's place.
 */
#include "platform/DeferredFile.h"

#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The path that a chain of links ends at (the path itself when it is no link).
QString followLinks(QString path)
{
    // The loop stops after 40 hops, so that a loop of links ends; whatever path it has reached by
    // then is returned as it stands.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        path = info.symLinkTarget();
    }
    return path;
}

} // namespace

bool IsWorkInProgressName(const QString &Name)
{
    // The pattern is compiled once. For example, ".notes.txt.part-3fa9" and ".vespira-receive-0c1"
    // match, but ".part-3fa9" does not, because a name must come before ".part-".
    static const QRegularExpression pattern(
        QStringLiteral("^\\.(vespira-receive-|.+\\.part-)[0-9a-f]+$"));
    return Name.startsWith(QLatin1Char('.')) && pattern.match(Name).hasMatch();
}

TDeferredFile::TDeferredFile(QString path) : m_path(followLinks(std::move(path))) {}

TDeferredFile::~TDeferredFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_placed && !m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

bool TDeferredFile::fail(int errnum)
{
    m_error = SystemErrorText(errnum);
    return false;
}

bool TDeferredFile::open()
{
    // A device or FIFO is never replaced by a file.
    struct stat info {
    };
    const bool exists = ::stat(QFile::encodeName(m_path).constData(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        m_error = TextFile::notRegular(info.st_mode);
        return false;
    }
    const QFileInfo target(m_path);
    const QByteArray stem =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName());
    // Each try draws a fresh random suffix, and only EEXIST retries: 101 tries in all, after which
    // the errno is reported and m_temporary is left empty.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary =
            stem + ".part-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt == 100)) {
            m_temporary.clear();
            return fail(errno);
        }
    }
    if (exists)
        ::fchmod(m_fd, info.st_mode & 07777);
    return true;
}

bool TDeferredFile::write(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    int error = 0;
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 without an error is taken as a full disk.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        data += n;
        left -= n;
        m_written += n;
    }
    // What reached the disk is kept, also when the rest of the bytes did not.
    if (!m_placed && m_written > 0) {
        // The rename is tried after every write until it succeeds, so a later write can still
        // place the file after an earlier rename failed.
        if (::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0)
            return fail(errno);
        m_placed = true;
    }
    return error == 0 || fail(error);
}

bool TDeferredFile::close()
{
    const int fd = std::exchange(m_fd, -1);
    // m_fd is cleared before closing, so neither a second close() nor the destructor closes the
    // descriptor again. An EINTR from close counts as closed.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    return true;
}
