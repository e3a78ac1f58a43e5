/*
 * Carries out the history, diff and restore commands against the repository found from the file's
 * folder. Each one checks its word count first and returns ExitUsage before any repository is
 * touched; it then makes the file path absolute, asks THistory, and writes the result to standard
 * output.
 */
#include "app/cli/RSHistoryCli.h"

#include "app/cli/RSCliConsole.h"
#include "history/RSHistory.h"

#include <QFileInfo>
#include <QLocale>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace
{

// The path is made absolute against the current directory, so relative names typed by the user
// work, and the file need not exist.
QString AbsolutePath(const QString &file)
{
    return QFileInfo(file).absoluteFilePath();
}

// The repository of the file's folder; none is made here.
THistory HistoryOf(const QString &file)
{
    return THistory(QFileInfo(file).absolutePath());
}

} // namespace

int RunHistoryList(const QStringList &Words)
{
    if (Words.size() != 1)
        return CommandLineUsageError(u"history takes one file"_s);
    const QString file = AbsolutePath(Words.first());
    // A fixed English locale keeps the size readable by scripts on any system: 1234567 is always
    // printed as "1,234,567".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const THistoryVersion &version : HistoryOf(file).Versions(file)) {
        PrintLine(stdout, version.ShortId + u"  "_s +
                              version.Time.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u"  "_s +
                              version.Author + u"  "_s + english.toString(version.Size) +
                              u" bytes  "_s + version.Message);
    }
    return ExitDone;
}

int RunHistoryDiff(const QStringList &Words, bool IgnoreBlanks)
{
    if (Words.size() > 3)
        return CommandLineUsageError(u"diff takes a file and at most two versions"_s);
    const QString file = AbsolutePath(Words.first());
    // value() yields an empty string for each version that was left out, so "diff FILE" passes two
    // empty versions.
    const THistoryDiff diff =
        HistoryOf(file).Diff(file, Words.value(1), Words.value(2), IgnoreBlanks);
    // The bytes as they are, as git prints them: a program's own line ends included.
    std::fwrite(diff.Unified.constData(), 1, size_t(diff.Unified.size()), stdout);
    std::fflush(stdout);
    return ExitDone;
}

int RunHistoryRestore(const QStringList &Words, const QString &Author)
{
    if (Words.size() != 2)
        return CommandLineUsageError(u"restore needs a file and a version"_s);
    const QString file = AbsolutePath(Words.first());
    THistory history = HistoryOf(file);
    // Whatever Resolve returns is cut to its first seven characters, the same length as the new
    // commit's id printed below.
    const QString version = history.Resolve(Words.at(1)).left(7);
    const THistory::TCommit commit = history.Restore(file, version, Author);
    // When Made is false nothing was committed, because the file already matched that version.
    PrintLine(stdout, commit.Made ? u"%1 restored from %2 as version %3"_s.arg(
                                        Words.first(), version, commit.Id.left(7))
                                  : u"%1 is already as in %2"_s.arg(Words.first(), version));
    return ExitDone;
}
