#pragma once

#include <QByteArray>
#include <QString>

// Whether Name is one of the hidden files that this program writes while a file comes in: a
// deferred file's ".NAME.part-HEX" and the server's ".vespira-receive-HEX". They are work in
// progress, never a program: the file list neither shows them nor lets them be sent.
bool IsWorkInProgressName(const QString &Name);

// A file written as its bytes come (a receive). They go to a temporary file beside the target,
// which takes the target's place with the first bytes written: a write that brings nothing
// leaves an existing file as it was, and what came before a failure stays in the target. A
// link is followed, so that the file it names is the one replaced; an existing file's
// permissions carry over.
class TDeferredFile
{
public:
    explicit TDeferredFile(QString path);
    ~TDeferredFile();
    TDeferredFile(const TDeferredFile &) = delete;
    TDeferredFile &operator=(const TDeferredFile &) = delete;

    // Creates the temporary file. False with errorString() set when it cannot be made.
    bool open();
    // Writes every byte; false with errorString() set (the system's reason, such as "No space
    // left on device") when the disk takes them not all. Bytes that did reach the disk take
    // the target's place all the same.
    bool write(const QByteArray &bytes);
    // Closes the file; without any byte written the temporary file goes.
    bool close();

    // True once the file has taken the target's place.
    bool placed() const { return m_placed; }
    QString errorString() const { return m_error; }

private:
    bool fail(int errnum);

    QString m_path; // the file that is replaced, links followed
    QByteArray m_temporary;
    int m_fd = -1;
    qint64 m_written = 0;
    bool m_placed = false;
    QString m_error;
};
