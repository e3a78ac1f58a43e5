#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The rules by which a served machine's programs are named, stored and asked for, apart from any
// line or thread: what a punched program is called, where an older file of that name goes, what
// a request program asks for, and the short programs that answer it. Everything here works on
// the decoded text of a program (as a receive stores it) and on the machine's folder.

// The first program number of a program: "O1234", or ":1234" as some controls punch it in ISO,
// at the start of a block (leading blanks and a block-skip "/" allowed), outside comments.
// Nothing when the program holds none.
std::optional<int> FindProgramNumber(const QByteArray &program);

// The file name a program number gives: "O" and the number, then Extension (".NC"); the number
// keeps at least four digits ("O0012.NC").
QString ProgramFileName(int number, const QString &extension);
// The name of a program without a number, from the moment it was received:
// "R20261214-163005" and Extension.
QString TimedFileName(const QDateTime &moment, const QString &extension);

// The name an existing file is moved to before a new program takes its name, beside it:
// "O1234.NC" received on 14 December 2026 at 16:30:05 gives "O1234.20261214-163005.NC"; a
// name already taken gets "-2", "-3"... before the extension. Path is the full path.
QString BackupPath(const QString &path, const QDateTime &moment);

// What a request program asks for: the words of its first comment.
struct TServeRequest {
    enum class TKind { Program, List, Invalid };
    TKind Kind = TKind::Invalid;
    QString Name;   // Program: "O1234", "1234" or a file name, as punched
    QString Block;  // Program: "N500" when the program is to start at that block; else empty
    QString Reason; // Invalid: why, in a few words the control can show ("NO COMMENT")
};
TServeRequest ParseRequest(const QByteArray &program);

// The file of Folder that a request names: "O1234" and "1234" name O1234 with any extension
// (and a file named "1234"), a file name matches with or without its extension; letter case is
// ignored. Only regular files directly inside Folder count: a name with a path, "..", or control
// characters is refused. Path is empty and Reason says why ("NOT FOUND", "AMBIGUOUS",
// "BAD NAME", "NOT A FILE") when no single file answers.
struct TRequestedFile {
    QString Path;
    QString Reason;
};
TRequestedFile FindRequestedFile(const QString &folder, const TServeRequest &request);

// The program to send from block Block ("N500"): the lines before the first numbered block
// (program number, comments, set-up), then from the line that starts with that block to the end.
// Nothing when the program holds no such block.
std::optional<QByteArray> ProgramFromBlock(const QByteArray &program, const QString &block);

// The answer to "(LIST)": a short program under RequestNumber that lists the programs of
// Folder, one comment line each (name, size, date), in upper case, with CR LF line ends.
QByteArray ListProgram(int requestNumber, const QString &folder);
// The answer to a request that cannot be served: a short program under RequestNumber whose
// comment says why ("O1234 NOT FOUND").
QByteArray AnswerProgram(int requestNumber, const QString &reason);
