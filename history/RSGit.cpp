/*
 * Collects the libgit2 helpers the history shares. EnsureLibrary starts libgit2 once. Check turns
 * a negative libgit2 result into Error, joining Context with the thread's last libgit2 message
 * from LastError. OidText renders an object id as hex text. HostName gives a cleaned computer
 * name.
 */
#include "history/RSGit.h"

#include "platform/Error.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace HistoryGit
{

void EnsureLibrary()
{
    // A function's static is made once, whatever threads arrive at the same time.
    static const int started = git_libgit2_init();
    Q_UNUSED(started);
}

QString LastError()
{
    const git_error *error = git_error_last();
    return error && error->message ? QString::fromUtf8(error->message).trimmed() : QString();
}

void Check(int Result, const QString &Context)
{
    if (Result >= 0)
        return;
    const QString reason = LastError();
    throw Error(reason.isEmpty() ? QString(Context + u'.') : QString(Context + u": "_s + reason));
}

QString OidText(const git_oid &Id)
{
    char text[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(text, sizeof text, &Id);
    return QString::fromLatin1(text);
}

QString HostName()
{
    QString name = QSysInfo::machineHostName();
    for (QChar &c : name) {
        // Anything but ASCII letters and digits, '-', '_' and '.' becomes '-', so a host named
        // "Shop PC" gives "Shop-PC".
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_' && c != u'.')
            c = u'-';
    }
    // Leading dots and dashes are stripped, so a name made only of them, or an empty one, falls
    // back to "localhost".
    while (name.startsWith(u'.') || name.startsWith(u'-'))
        name.remove(0, 1);
    return name.isEmpty() ? u"localhost"_s : name;
}

} // namespace HistoryGit
