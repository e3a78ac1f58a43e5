#pragma once

#include <QByteArray>
#include <QFlags>
#include <QObject>
#include <QString>

// The communication log: collects the lines of a transfer while it runs and appends them to the
// log file (Windows-1252, CR LF) when it is over, so that logging every byte never touches the
// log file during the transfer. The user chooses which kinds of line are written.
// A transfer with a line per byte collects about 35 bytes of text per byte on the line: once the
// pending lines pass SpillThreshold they move, in one block, to a spill file beside the log file
// (its name, the process id, a unique part and ".spill"), so that memory stays bounded whatever
// the transfer's size.
// Save appends the spill file and then the lines still in memory, in order, and removes it.
// A file that cannot be written is never raised as an error: Reset and Save return false, and a
// failed Save or spill emits Beep(), which the window connects to the system's beep.
class TRSLog : public QObject
{
    Q_OBJECT

public:
    enum TItemToLog {
        itlStatus = 0x1, // status lines
        itlTiming = 0x2, // elapsed time on byte lines
        itlCode = 0x4,   // control-code lines
        itlData = 0x8,   // data lines
    };
    Q_DECLARE_FLAGS(TITLArray, TItemToLog)
    Q_FLAG(TITLArray)
    using TLogItems = TITLArray;

    // The kind of a line given to Write; other values write nothing.
    enum TWriteKind : quint8 {
        wkStatus = 0, // Text, with itlStatus
        wkTxCode = 1, // transmitted control code, with itlCode
        wkTxData = 2, // transmitted data byte, with itlData
        wkRxCode = 3, // received control code, with itlCode
        wkRxData = 4, // received data byte, with itlData
        wkText = 5,   // Text, always
    };

    explicit TRSLog(QObject *Owner = nullptr);
    ~TRSLog() override;

    QString Filename;
    bool Enabled = true;
    TITLArray LogItems;
    // Bytes of pending lines held in memory before they move to the spill file.
    qsizetype SpillThreshold = 4 * 1024 * 1024;

    // Starts the log file anew with its header and drops the pending lines (the spill file
    // included). False when the log is disabled, has no file name, or the file could not be
    // written.
    bool Reset();

    // Appends the pending lines to the log file (creating it with its header when missing) and
    // drops them. True when there was nothing to do or everything was written; on a failure
    // the lines are dropped all the same, Beep() is emitted and the result is false.
    bool Save();

    // Builds one line of the given kind and keeps it for the next Save. Time is the elapsed
    // time in milliseconds, Value the byte of a byte line, Text the text of a status or free-text
    // line; a kind ignores the arguments it does not use. An empty text adds no line. When the
    // pending lines pass SpillThreshold they move to the spill file; if that fails, the pending
    // lines are dropped and Beep() is emitted, as for a failed Save.
    void Write(quint32 Time, quint8 Value, const QString &Text, quint8 Kind);

    // Removes the spill files of this log file that a program which was killed left behind:
    // those whose process is gone. A command running beside the window keeps its own.
    void RemoveStaleSpills() const;

signals:
    // A Save could not write the log file, or the pending lines could not be spilled.
    void Beep();

private:
    void makeRoom(qsizetype Bytes);
    void spillIfFull();
    void dropSpill();
    void appendText(const QString &Text);
    void appendByteLine(quint32 Time, quint8 Value, bool Transmitted, bool Data);

    // The pending lines exactly as they go into the file (Windows-1252, each ended by CR LF), in
    // one buffer: a transfer logs a line per byte, and a buffer of bytes costs nothing per line.
    QByteArray PendingLines;
    // The spill file that holds the earlier pending lines, empty while there is none.
    QString m_spillFile;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TRSLog::TITLArray)
