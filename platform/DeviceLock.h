#pragma once

#include <QString>

// Holds a device for this program while it has the device open. The lock is an advisory lock
// (flock) on a descriptor of its own, and so on the device itself: every path that names the
// device (a symlink, /dev/serial/by-id/...) meets the same lock, and it binds root as well as
// any other user. It goes with the object, or with the process when that ends.
class DeviceLock
{
public:
    enum class Result {
        Taken, // the device is held by this object
        Busy,  // another open port (of this or another process) holds it
        Failed // the device could not be opened; error() tells why
    };

    DeviceLock() = default;
    ~DeviceLock() { release(); }
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;

    // Opens the device without waiting for a carrier and without touching its settings or its
    // queues, and takes the lock. A terminal that another program has made exclusive counts as
    // busy too: whoever runs this program, it never shares a line that is in use.
    Result acquire(const QString &path);
    void release();
    bool held() const { return m_fd >= 0; }
    // The system's reason when acquire() failed.
    const QString &error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};
