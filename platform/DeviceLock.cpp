#include "platform/DeviceLock.h"

#include "platform/FileError.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

DeviceLock::Result DeviceLock::acquire(const QString &path)
{
    release();
    m_error.clear();
    int fd = -1;
    do {
        fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A terminal made exclusive by another program refuses every other open but root's.
        if (errno == EBUSY)
            return Result::Busy;
        m_error = SystemErrorText(errno);
        return Result::Failed;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::Busy;
        m_error = SystemErrorText(error);
        return Result::Failed;
    }
#ifdef TIOCGEXCL
    // Root gets through the exclusive mode of another program's open terminal; it must not
    // take the line from under that program either.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        ::close(fd);
        return Result::Busy;
    }
#endif
    m_fd = fd;
    return Result::Taken;
}

void DeviceLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
