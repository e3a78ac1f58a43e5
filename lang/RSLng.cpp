#include "lang/RSLng.h"

#include "platform/Error.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace
{

constexpr int LngSlots = 301;

// The table that the windows show. Readers copy it under the lock, which costs a reference
// count; the loader swaps in a whole new one.
struct TCurrentLng {
    QMutex Mutex;
    TLngTable Table;
};

TCurrentLng &CurrentLng()
{
    static TCurrentLng current;
    return current;
}

// The slot of a catalogue number, or -1 when the table has none for it.
int LngSlot(int Number)
{
    const int slot = Number % 1000;
    return (Number > 0 && slot >= 0 && slot < LngSlots) ? slot : -1;
}

// Every entry of a folder that is a file, hidden and system ones included.
QStringList FolderFiles(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The folders that language and help files are found in, in order: the program folder, then
// the shared folder of an installed copy, whose files serve where the program folder has none.
QStringList LanguageFolders()
{
    QStringList folders{ProgramFolder()};
    if (!SharedFolder().isEmpty() && SharedFolder() != ProgramFolder())
        folders.append(SharedFolder());
    return folders;
}

// A whole decimal number: an optional sign and at least one digit, nothing else.
bool ToWholeNumber(const QString &Digits, int &Number)
{
    qsizetype i = 0;
    if (!Digits.isEmpty() && (Digits[0] == u'+' || Digits[0] == u'-'))
        i = 1;
    if (i == Digits.size())
        return false;
    for (qsizetype k = i; k < Digits.size(); ++k) {
        if (Digits[k] < u'0' || Digits[k] > u'9')
            return false;
    }
    bool ok = false;
    Number = Digits.toInt(&ok, 10);
    return ok;
}

// The errors of FillText, shown in the language of the program's own texts.
Error FillError(const char *Reason, const QString &Text, int Position = 0)
{
    const QString message = QCoreApplication::translate("TLngText", Reason);
    return Error(Position > 0 ? message.arg(Text, QString::number(Position)) : message.arg(Text));
}

} // namespace

TLngTarget::~TLngTarget() = default;

QString FillText(const QString &Text, const QStringList &Args)
{
    QString message;
    message.reserve(Text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        const QChar following = i + 1 < Text.size() ? Text.at(i + 1) : QChar();
        if (c == u'%') {
            if (following == u'%') {
                message += u'%';
            } else if (following == u's') {
                if (next >= Args.size())
                    throw FillError(
                        QT_TRANSLATE_NOOP("TLngText",
                                          "The text \"%1\" has more placeholders than values."),
                        Text);
                message += Args.at(next++);
            } else {
                throw FillError(QT_TRANSLATE_NOOP("TLngText", "The text \"%1\" has a \"%\" at "
                                                              "position %2 that starts no "
                                                              "placeholder."),
                                Text, int(i + 1));
            }
            ++i;
        } else if (c == u'\\' && following == u'n') {
            message += u'\n';
            ++i;
        } else {
            message += c;
        }
    }
    if (next < Args.size())
        throw FillError(
            QT_TRANSLATE_NOOP("TLngText", "The text \"%1\" has more values than placeholders."),
            Text);
    return message;
}

TLngTable::TLngTable() : m_texts(LngSlots) {}

QString TLngTable::Text(int Number) const
{
    const int slot = LngSlot(Number);
    return slot < 0 ? QString() : m_texts.at(slot);
}

void TLngTable::SetText(int Number, const QString &Text)
{
    const int slot = LngSlot(Number);
    if (slot >= 0)
        m_texts[slot] = Text;
}

TLngTable CurrentLngTable()
{
    TCurrentLng &current = CurrentLng();
    const QMutexLocker lock(&current.Mutex);
    return current.Table;
}

void PublishLngTable(const TLngTable &Table)
{
    TCurrentLng &current = CurrentLng();
    TLngTable previous = Table;
    {
        const QMutexLocker lock(&current.Mutex);
        current.Table.swap(previous);
    }
}

QString GetLngText(int Number)
{
    return CurrentLngTable().Text(Number);
}

void SetLngText(int Number, const QString &Text)
{
    TCurrentLng &current = CurrentLng();
    const QMutexLocker lock(&current.Mutex);
    current.Table.SetText(Number, Text);
}

QString TrimLngLine(const QString &Line)
{
    qsizetype first = 0;
    qsizetype last = Line.size();
    while (first < last && Line[first].unicode() <= 32)
        ++first;
    while (last > first && Line[last - 1].unicode() <= 32)
        --last;
    return Line.mid(first, last - first);
}

QString FindFileIn(const QString &Folder, const QString &Name, const QString &Extension)
{
    const QString wanted = Name + Extension;
    QString found;
    for (const QString &file : FolderFiles(Folder)) {
        if (file == wanted)
            return Folder + file;
        // On a case-sensitive file system two spellings may stand side by side: the first
        // in name order serves, so the choice does not hang on the listing order.
        if (found.isEmpty() && file.compare(wanted, Qt::CaseInsensitive) == 0)
            found = file;
    }
    return found.isEmpty() ? QString() : Folder + found;
}

QString FindProgramFile(const QString &Name, const QString &Extension)
{
    for (const QString &folder : LanguageFolders()) {
        if (QString path = FindFileIn(folder, Name, Extension); !path.isEmpty())
            return path;
    }
    return QString();
}

bool LanguageFileExists(const QString &Name)
{
    return !FindProgramFile(Name, QStringLiteral(".lng")).isEmpty();
}

QStringList LanguageFileNames()
{
    QStringList names;
    for (const QString &folder : LanguageFolders()) {
        for (const QString &file : FolderFiles(folder)) {
            // A language of the program folder hides the shared file of the same name.
            if (file.size() > 4 && file.endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive) &&
                (folder == ProgramFolder() || !names.contains(file, Qt::CaseInsensitive)))
                names.append(file);
        }
    }
    return names;
}

TLngLine SplitLngLine(const QString &Line)
{
    TLngLine entry;
    const qsizetype hash = Line.indexOf(u'#');
    if (hash < 0)
        return entry;
    const QString digits = Line.left(hash);
    if (!ToWholeNumber(digits, entry.Number))
        throw Error(QCoreApplication::translate("TLngText", "\"%1\" is not a whole number.")
                        .arg(TextFile::excerpt(digits)));
    entry.Text = Line.mid(hash + 1);
    return entry;
}

void ApplyLngLine(const QString &Line, TLngTarget *Target, TLngTable &Table)
{
    const TLngLine entry = SplitLngLine(Line);
    if (entry.Number >= 1 && entry.Number <= 999) {
        if (Target)
            Target->SetElementText(entry.Number, entry.Text);
    } else if (entry.Number > 1000) {
        Table.SetText(entry.Number, entry.Text);
    }
}

void ApplyLngLine(const QString &Line, TLngTarget *Target)
{
    TLngTable table = CurrentLngTable();
    ApplyLngLine(Line, Target, table);
    PublishLngTable(table);
}

void LoadLanguage(const QString &Name, TLngTarget *Target)
{
    QString name = Name.toLower();
    if (!LanguageFileExists(name))
        name = QStringLiteral("Italiano");

    QString path = FindProgramFile(name, QStringLiteral(".lng"));
    if (path.isEmpty())
        path = ProgramFolder() + name + QStringLiteral(".lng"); // the read names it in its error
    const QStringList lines = TextFile::readLines(path);

    // The new texts start as the current ones; those before a line that stops the load stay.
    TLngTable table = CurrentLngTable();
    {
        const auto publish = qScopeGuard([&table] { PublishLngTable(table); });
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = TrimLngLine(lines[i]);
            if (line.isEmpty() || line.startsWith(u'{'))
                continue;
            try {
                ApplyLngLine(line, Target, table);
            } catch (const Error &e) {
                throw Error(QCoreApplication::translate("TLanguage",
                                                        "Language file %1, line %2: \"%3\": %4")
                                .arg(QDir::toNativeSeparators(path), QString::number(i + 1),
                                     TextFile::excerpt(line), e.message()));
            }
        }
    }

    if (Target)
        Target->SetHelpFile(FindProgramFile(name, QStringLiteral(".hlp")));
}
