#pragma once

#include "transfer/RSTrans.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The rules by which a served machine's programs are named, stored and asked for, apart from any
// line or thread: what a punched program is called, where an older file of that name goes, what
// a request program asks for, and the short programs that answer it. Everything here works on
// the decoded text of a program (as a receive stores it) and on the machine's folder.

// The program number of a program: the number of its first block, "O1234" (or "o1234"), or
// ":1234" as some controls punch it in ISO, one to eight digits that no further digit or letter
// follows. Blocks end at CR, LF or CR LF. What comes before the first block that says anything
// is passed over: the tape start ("%"), tape feed and control characters, blanks, a block-skip
// "/" and comments. A program whose first block is anything else has no number, whatever
// program numbers come later (a sub-program after the main one, a call): nothing.
std::optional<int> FindProgramNumber(const QByteArray &program);

// Whether a punch stored as Head (its first bytes, or all of them) is line noise rather than a
// program: it has no program number, and holds a control character that no program holds (one
// below a blank other than tab, the line ends, tape feed, DC1 to DC4 and SUB, in any parity) or
// fewer than MinProgramCharacters characters that carry a program.
constexpr qsizetype MinProgramCharacters = 8;
bool IsLineNoise(const QByteArray &head);

// The file name a program number gives: "O" and the number, then Extension (".NC"); the number
// keeps at least four digits ("O0012.NC").
QString ProgramFileName(int number, const QString &extension);
// The name of a program without a number, from the moment it was received:
// "R20261214-163005" and Extension.
QString TimedFileName(const QDateTime &moment, const QString &extension);

// The name an existing file is moved to before a new program takes its name, beside it:
// "O1234.NC" received on 14 December 2026 at 16:30:05 gives "O1234.20261214-163005.NC"; a
// name already taken (by any kind of entry) gets "-2", "-3"... before the extension. Path is
// the full path, and so is the result.
QString BackupPath(const QString &path, const QDateTime &moment);

// The dated backups that BackupPath made of the file Name ("O1234.NC") among Names (those of
// the folder they were moved to): "O1234.20261214-163005.NC", "O1234.20261214-163005-2.NC"...,
// oldest first.
QStringList BackupsOf(const QStringList &names, const QString &name);

// What a request program asks for: the words of its first comment, from the first "(" of the
// program to the next ")" or the end of that line. One word names a program, or is "LIST" in
// any letter case; a second word "N" and digits names the block to start from. Blanks and tabs
// part the words.
struct TServeRequest {
    enum class TKind { Program, List, Invalid };
    TKind Kind = TKind::Invalid;
    QString Name;   // Program: "O1234", "1234" or a file name, as punched
    QString Block;  // Program: "N500" (upper case) when the program is to start there; else empty
    QString Reason; // Invalid: why, in a few words the control can show ("NO COMMENT")

    bool operator==(const TServeRequest &) const = default;
};
// Reasons: "NO COMMENT", "EMPTY COMMENT", "BAD NAME" (a path, "..", control characters, or
// more than 255 characters), "BAD BLOCK" (a second word that is no block number),
// "TOO MANY WORDS".
TServeRequest ParseRequest(const QByteArray &program);

// A folder as a request sees it: its entries, hidden ones aside, in the order of their names,
// each with its full path (as the folder names it), its size and the moment of its last
// change. Target is the regular file the entry leads to, itself or the one a link of the folder
// leads to, when that file is directly inside the folder; empty otherwise (a FIFO, a folder, a
// link that leads elsewhere or nowhere).
struct TFolderEntry {
    QString Name;
    QString Path;
    QString Target;
    qint64 Size = 0;
    QDateTime Modified;

    bool operator==(const TFolderEntry &) const = default;
};
using TFolderListing = QList<TFolderEntry>;
// The listing of Folder; empty when it cannot be read.
TFolderListing ReadProgramFolder(const QString &folder);

// The file of Folder that a request names. "O1234", "1234" and "O01234" name the programs
// numbered 1234: a file whose name, with or without its extension, is such a number. Any other
// name matches a file of that name, or a file whose name without its last extension is that
// name; a file of exactly that name wins over the others. Letter case is ignored. Only entries
// with a Target count: a name with a path, "..", or control characters is refused. Path is
// empty and Reason says why ("NOT FOUND", "AMBIGUOUS", "BAD NAME", "NOT A FILE") when no single
// file answers.
struct TRequestedFile {
    QString Path;
    QString Reason;

    bool operator==(const TRequestedFile &) const = default;
};
TRequestedFile FindRequestedFile(const QString &folder, const TServeRequest &request);
// The same, with the file opened for reading into File: what is sent is what was looked up,
// whatever takes its name afterwards. The regular file itself is opened (the one a link of the
// folder leads to), without following any link and without waiting on a FIFO or a device, and
// is checked on the open file: anything else put in its place meanwhile gives "NOT A FILE".
TRequestedFile OpenRequestedFile(const QString &folder, const TServeRequest &request, QFile &file);

// The program to send from block Block ("N500") of Program, which is open for reading and can
// seek: the lines before the first numbered block (program number, comments, set-up), then
// from the block that has that number to the end. A block begins at the start of the program
// and after each CR or LF; it is numbered when it begins, after blanks and a block-skip "/",
// with "N" and digits, whatever follows them ("N500G1X10." is block 500). Block matches by
// number ("N500" finds "N0500", never "N5000"). Lines keep their own line ends. The device
// reads Program a piece at a time as it is read, so a program of any size is never held in
// memory; Program must stay open while it is read. Nothing when Program holds no such block.
// Raises Error when Program cannot be read.
std::unique_ptr<QIODevice> OpenProgramFromBlock(QIODevice &program, const QString &block);

// The answer programs have the shape of a stored program, so that a send takes them as it takes
// any program of the folder:
//
//     %            the tape start (StartCode)
//     O9999        the request number, four digits at least
//     (...)        one comment line each, upper case
//     M30          the end of the program
//     %            the tape end (EndCode)
//
// with CR LF line ends. A send adds no start or end code of its own: with SendFindStartEnd it
// looks for the machine's codes in the file and sends from the one to the other, and without it
// sends the file as it stands, where the control needs the "%" to begin and end its read. A
// machine whose codes are not "%" passes them here. The text of a comment holds only printable
// characters of Latin-1, in upper case where Latin-1 has it: "(" and ")" (which would end it)
// become "[" and "]", "%" and the two codes (which would end the send) and any other character
// become "-".

// The answer to "(LIST)": a short program under RequestNumber that lists the programs of the
// folder that a request can fetch by the name it shows, that is the entries with a Target whose
// name the comment shows as a request takes it back, one comment line each ("(O1234.NC 1530
// 2026-12-14 16.30)": name, size in bytes, date and time of the last change), in the order of
// the listing. A first line counts them ("(3 PROGRAMS)"); of more than MaxEntries, the first
// MaxEntries are listed and a last line says how many are left out ("(25 MORE NOT LISTED)").
QByteArray ListProgram(int requestNumber, const TFolderListing &listing, int maxEntries,
                       char startCode = '%', char endCode = '%');
// The answer to a request that cannot be served: a short program under RequestNumber whose
// comment says why ("O1234 NOT FOUND").
QByteArray AnswerProgram(int requestNumber, const QString &reason, char startCode = '%',
                         char endCode = '%');

// What a machine's answers depend on beyond the request and its folder.
struct TAnswerRules {
    int RequestNumber = 9999;
    int MaxListEntries = 200;
    TMachineCodes Codes;
};

// What goes back to a machine for a request: a program made for it (Program: a list, or the
// refusal whose reason Refusal gives), or a file of the folder (File, sent from Request.Block
// when the request names one).
struct TRequestAnswer {
    TServeRequest Request;
    QString Refusal;
    QByteArray Program;
    TFolderEntry File;
};

// The answer to Request (as ParseRequest reads it), from the listing of the machine's folder.
// Decides everything that the listing can tell; what only the
// file itself tells (that it can still be opened as it was listed, that it holds the block
// asked for) is the sender's to find out, and refuse with RefuseRequest.
TRequestAnswer AnswerRequest(const TServeRequest &request, const TFolderListing &listing,
                             const TAnswerRules &rules);
// The answer that refuses Request for Reason ("O1234 N500 NOT FOUND").
TRequestAnswer RefuseRequest(const TServeRequest &request, const QString &reason,
                             const TAnswerRules &rules);
// What a request asks for, in the words a journal gives it: "LIST", "O1234 N500", or, of one
// that asks for nothing it can, why ("NO COMMENT").
QString RequestAsked(const TServeRequest &request);
// Opens the file of the folder that answers, as OpenRequestedFile does, into File, and from
// the request's block into Part when it names one: the device to send, or nothing when the
// answer is Answer.Program. Answer becomes the refusal that says why when the file is no longer
// the regular file that was listed ("O1234 NOT A FILE") or holds no such block ("O1234 N500
// NOT FOUND"). Raises Error when the file cannot be read.
QIODevice *OpenAnswerFile(TRequestAnswer &answer, const TAnswerRules &rules, QFile &file,
                          std::unique_ptr<QIODevice> &part);
