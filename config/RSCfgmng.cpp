#include "config/RSCfgmng.h"

#include "config/RSCfgext.h"
#include "platform/Error.h"
#include "platform/Folders.h"
#include "platform/PortName.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <bitset>
#include <optional>

namespace
{

const QString kSeparator = QStringLiteral("{--------------------------------}");

// Leading and trailing blanks and control characters go.
QString trimLine(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && line[end - 1].unicode() <= 0x20)
        --end;
    return line.sliced(begin, end - begin);
}

// A decimal integer with an optional sign, after blanks as a hand-edited file may have them;
// nothing when the text is none or does not fit 32 bits.
std::optional<int> decimalInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + (u - u'0');
        if (value > qint64(2147483647) + (negative ? 1 : 0))
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

// One line of the store as the reader sees it.
struct StoreLine {
    bool carriesNothing = false; // empty or comment
    int key = 0;
    QString payload;
};

// Where a store line is, for the messages.
struct LinePlace {
    const QString &fileName;
    int lineNumber; // from 1
};

[[noreturn]] void conversionError(const LinePlace &place, const QString &text)
{
    throw Error(
        QCoreApplication::translate("TCfgSerial",
                                    "The file \"%1\", line %2: \"%3\" is not a valid integer.")
            .arg(place.fileName, QString::number(place.lineNumber), TextFile::excerpt(text)));
}

StoreLine splitLine(const QString &line, const LinePlace &place)
{
    const QString t = trimLine(line);
    StoreLine result;
    if (t.isEmpty() || t.startsWith(QLatin1Char('{'))) {
        result.carriesNothing = true;
        return result;
    }
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return result; // key 0, empty payload
    const QString keyText = t.first(hash);
    const std::optional<int> key = decimalInteger(keyText);
    if (!key)
        conversionError(place, keyText);
    result.key = *key;
    result.payload = t.sliced(hash + 1);
    return result;
}

// The payload's fields; the last one takes the rest of the line, commas included. Missing
// fields are empty.
QStringList payloadFields(const QString &payload, int count)
{
    QStringList fields;
    qsizetype from = 0;
    for (int i = 0; i < count - 1; ++i) {
        const qsizetype comma =
            from <= payload.size() ? payload.indexOf(QLatin1Char(','), from) : -1;
        if (comma < 0)
            break;
        fields.append(payload.sliced(from, comma - from));
        from = comma + 1;
    }
    fields.append(from <= payload.size() ? payload.sliced(from) : QString());
    while (fields.size() < count)
        fields.append(QString());
    return fields;
}

// Reading a field: an accepted value is held as written, anything else takes the replacement.
QString codeField(const QString &text)
{
    const std::optional<int> v = decimalInteger(text);
    return v && *v >= 0 && *v <= 255 ? text : QString();
}

QString rangedField(const QString &text, int low, int high, const QString &replacement)
{
    const std::optional<int> v = decimalInteger(text);
    return v && *v >= low && *v <= high ? text : replacement;
}

std::uint8_t choiceField(const QString &text)
{
    const std::optional<int> v = decimalInteger(text);
    return v && *v >= 0 && *v <= 2 ? std::uint8_t(*v) : 0;
}

QString textField(const QString &text, const QString &replacement)
{
    return text.isEmpty() ? replacement : text;
}

bool boolField(const QString &text)
{
    return text == QLatin1String("1");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

void applyLine(TCfgSerial &cfg, const StoreLine &line, const LinePlace &place)
{
    switch (line.key) {
    case 2: {
        const QStringList f = payloadFields(line.payload, 5);
        cfg.WorkingDir = !f[0].isEmpty() && QFileInfo(f[0]).isDir() ? f[0] : ProgramFolder();
        if (f[1].isEmpty()) {
            cfg.Coding = 0;
        } else {
            const std::optional<int> coding = decimalInteger(f[1]);
            if (!coding)
                conversionError(place, f[1]);
            // Taken as an 8-bit number as it stands; the engine knows codings 0 to 2.
            cfg.Coding = std::uint8_t(*coding);
        }
        cfg.StartCode = codeField(f[2]);
        cfg.EndCode = codeField(f[3]);
        cfg.SendCode = codeField(f[4]);
        break;
    }
    case 3: {
        const QStringList f = payloadFields(line.payload, 6);
        cfg.ComPort = textField(f[0], QStringLiteral("COM1"));
        cfg.Speed = rangedField(f[1], 0, 256000, QStringLiteral("9600"));
        cfg.Parity = choiceField(f[2]);
        cfg.DataBits = rangedField(f[3], 5, 8, QStringLiteral("8"));
        cfg.StopBits =
            f[4] == QLatin1String("1") || f[4] == QLatin1String("1.5") || f[4] == QLatin1String("2")
                ? f[4]
                : QStringLiteral("1");
        cfg.FlowControl = choiceField(f[5]);
        break;
    }
    case 4: {
        const QStringList f = payloadFields(line.payload, 7);
        cfg.MessageBefore = boolField(f[0]);
        cfg.StartNullChar = textField(f[1], QStringLiteral("0"));
        cfg.EndNullChar = textField(f[2], QStringLiteral("0"));
        cfg.SendRemoveLines = textField(f[3], QStringLiteral("0"));
        cfg.SendFindStartEnd = boolField(f[4]);
        cfg.SendWaitSignal = boolField(f[5]);
        cfg.StayOpen = boolField(f[6]);
        break;
    }
    case 5: {
        const QStringList f = payloadFields(line.payload, 3);
        cfg.ReceiveRemoveLines = textField(f[0], QStringLiteral("0"));
        cfg.ReceiveFindStartEnd = boolField(f[1]);
        cfg.ReceiveWaitSignal = boolField(f[2]);
        break;
    }
    default:
        break;
    }
}

QStringList blockLines(const TCfgSerial &cfg, const QString &name)
{
    const QChar c = QLatin1Char(',');
    return {
        QStringLiteral("1#") + name,
        QStringLiteral("2#") + cfg.WorkingDir + c + QString::number(cfg.Coding) + c +
            cfg.StartCode + c + cfg.EndCode + c + cfg.SendCode,
        QStringLiteral("3#") + cfg.ComPort + c + cfg.Speed + c + QString::number(cfg.Parity) + c +
            cfg.DataBits + c + cfg.StopBits + c + QString::number(cfg.FlowControl),
        QStringLiteral("4#") + boolText(cfg.MessageBefore) + c + cfg.StartNullChar + c +
            cfg.EndNullChar + c + cfg.SendRemoveLines + c + boolText(cfg.SendFindStartEnd) + c +
            boolText(cfg.SendWaitSignal) + c + boolText(cfg.StayOpen),
        QStringLiteral("5#") + cfg.ReceiveRemoveLines + c + boolText(cfg.ReceiveFindStartEnd) + c +
            boolText(cfg.ReceiveWaitSignal),
        kSeparator,
    };
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A field that a comma would split, or a line break would cut, could not be read back as it was
// saved: the block would load other values, or not at all.
void checkStorable(const TCfgSerial &cfg, const QString &name, const QString &fileName)
{
    const auto refuse = [&](const char *what, const QString &value) {
        throw Error(QCoreApplication::translate(
                        "TCfgSerial", "The configuration \"%1\" cannot be saved in the file "
                                      "\"%2\": %3 \"%4\" holds a comma or a line break.")
                        .arg(name, fileName, QCoreApplication::translate("TCfgSerial", what),
                             TextFile::excerpt(value)));
    };
    if (holdsLineBreak(name))
        refuse(QT_TRANSLATE_NOOP("TCfgSerial", "the name"), name);
    const std::pair<const char *, const QString *> inner[] = {
        {QT_TRANSLATE_NOOP("TCfgSerial", "the working folder"), &cfg.WorkingDir},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the start code"), &cfg.StartCode},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the end code"), &cfg.EndCode},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the port"), &cfg.ComPort},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the speed"), &cfg.Speed},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the data bits"), &cfg.DataBits},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the stop bits"), &cfg.StopBits},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the NUL characters before"), &cfg.StartNullChar},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the NUL characters after"), &cfg.EndNullChar},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the lines to drop when sending"), &cfg.SendRemoveLines},
        {QT_TRANSLATE_NOOP("TCfgSerial", "the lines to drop when receiving"),
         &cfg.ReceiveRemoveLines},
    };
    for (const auto &[what, value] : inner) {
        if (value->contains(QLatin1Char(',')) || holdsLineBreak(*value))
            refuse(what, *value);
    }
    if (holdsLineBreak(cfg.SendCode))
        refuse(QT_TRANSLATE_NOOP("TCfgSerial", "the transmit-request code"), cfg.SendCode);
}

// Copies the store to old.crs in the program folder and returns the store's lines. An earlier
// backup is replaced only once the new one is complete, so that a full disk never leaves the
// store without one. The store itself is not touched.
QStringList backUpStore(const QString &fileName)
{
    const QString backup = ConfigBackupFile();
    if (!QFileInfo::exists(fileName))
        throw Error(QCoreApplication::translate(
                        "TCfgSerial", "Cannot back up the file \"%1\" to \"%2\": the file does "
                                      "not exist. Nothing was changed.")
                        .arg(fileName, backup));
    const QByteArray bytes = TextFile::readBytes(fileName);
    try {
        TextFile::writeBytes(backup, bytes);
    } catch (const Error &e) {
        throw Error(e.message() + u' ' +
                    QCoreApplication::translate("TCfgSerial", "The file \"%1\" was left unchanged.")
                        .arg(fileName));
    }
    return TextFile::splitLines(TextFile::fromCp1252(bytes));
}

void writeStore(const QString &fileName, const QStringList &lines)
{
    try {
        TextFile::writeLines(fileName, lines);
    } catch (const Error &e) {
        throw Error(e.message() + u' ' +
                    QCoreApplication::translate("TCfgSerial",
                                                "The file \"%1\" keeps its previous content, "
                                                "which is also in \"%2\".")
                        .arg(fileName, ConfigBackupFile()));
    }
}

// Rewrites the store without the first block named name, putting replacement (when not empty)
// in its place, or at the end when there is no such block.
void rewriteStore(const QString &fileName, const QString &name, const QStringList &replacement)
{
    const QStringList old = backUpStore(fileName);
    QStringList lines;
    int i = 0;
    bool found = false;
    // Up to the block: trimmed, empty lines dropped.
    for (; i < old.size(); ++i) {
        const StoreLine line = splitLine(old[i], {fileName, i + 1});
        if (!line.carriesNothing && line.key == 1 && line.payload == name) {
            found = true;
            ++i;
            break;
        }
        const QString t = trimLine(old[i]);
        if (!t.isEmpty())
            lines.append(t);
    }
    lines += replacement;
    // The rest of the replaced block goes, up to the next block; from there on every line
    // stays exactly as it was.
    if (found) {
        for (; i < old.size(); ++i) {
            const StoreLine line = splitLine(old[i], {fileName, i + 1});
            if (!line.carriesNothing && line.key == 1)
                break;
        }
        for (; i < old.size(); ++i)
            lines.append(old[i]);
    }
    writeStore(fileName, lines);
}

// The header line that names the format's version; an import looks for it.
QString versionLine()
{
    return QStringLiteral("{ Version 1.0") + QString(20, QLatin1Char(' ')) + QLatin1Char('}');
}

// The index of the 1# line of the first block named name (exact comparison); the number of
// lines when there is none.
int findBlock(const QStringList &lines, const QString &name, const QString &fileName)
{
    int i = 0;
    for (; i < lines.size(); ++i) {
        const StoreLine line = splitLine(lines[i], {fileName, i + 1});
        if (!line.carriesNothing && line.key == 1 && line.payload == name)
            break;
    }
    return i;
}

// Applies the lines of the block whose 1# line is at index first, up to the next block; the
// keys of the fields it held.
std::bitset<6> applyBlock(TCfgSerial &cfg, const QStringList &lines, int first,
                          const QString &fileName)
{
    std::bitset<6> seen;
    for (int i = first + 1; i < lines.size(); ++i) {
        const LinePlace place{fileName, i + 1};
        const StoreLine line = splitLine(lines[i], place);
        if (line.carriesNothing)
            continue;
        if (line.key == 1)
            break;
        applyLine(cfg, line, place);
        if (line.key >= 2 && line.key <= 5)
            seen.set(std::size_t(line.key));
    }
    return seen;
}

// Fills cfg from the first block named name; false, cfg untouched, when there is none.
bool loadBlock(TCfgSerial &cfg, const QStringList &lines, const QString &name,
               const QString &fileName)
{
    const int i = findBlock(lines, name, fileName);
    if (i == lines.size())
        return false;
    cfg.ConfigName = name;
    const std::bitset<6> seen = applyBlock(cfg, lines, i, fileName);
    // The counts and flags of a block without its 4# or 5# line take their defaults, as
    // missing fields do: another machine's values, or none at all, would make every transfer
    // of this machine fail or go wrong.
    for (const int key : {4, 5}) {
        if (!seen.test(std::size_t(key)))
            applyLine(cfg, StoreLine{false, key, QString()}, {fileName, 0});
    }
    return true;
}

} // namespace

TConfigName CleanConfigName(const QString &Name)
{
    if (std::any_of(Name.cbegin(), Name.cend(),
                    [](QChar c) { return TextFile::isControl(c.unicode()); }))
        return {Name, TConfigName::ControlCharacter};
    TConfigName result{trimLine(Name)};
    if (result.Name.isEmpty())
        result.Problem = TConfigName::Blank;
    return result;
}

QString ConfigNameInUse(const QStringList &Names, const QString &Name)
{
    for (const QString &used : Names) {
        if (used.compare(Name, Qt::CaseInsensitive) == 0)
            return used;
    }
    return QString();
}

QString ConfigBackupFile()
{
    return ProgramFolder() + QStringLiteral("old.crs");
}

void TCfgSerial::SetDefaults()
{
    ConfigName = QStringLiteral("Default");
    WorkingDir = ProgramFolder();
    StartCode.clear();
    EndCode.clear();
    SendCode.clear();
    Coding = 0;
    ComPort = QStringLiteral("COM1");
    Speed = QStringLiteral("9600");
    Parity = 0;
    DataBits = QStringLiteral("8");
    StopBits = QStringLiteral("1");
    FlowControl = 0;
    StartNullChar = QStringLiteral("0");
    EndNullChar = QStringLiteral("0");
    MessageBefore = false;
    SendRemoveLines = QStringLiteral("0");
    SendFindStartEnd = false;
    SendWaitSignal = false;
    StayOpen = false;
    ReceiveRemoveLines = QStringLiteral("0");
    ReceiveFindStartEnd = false;
    ReceiveWaitSignal = false;
}

void TCfgSerial::LoadConfig(const QString &FileName, const QString &Name)
{
    // A name with a line break is never offered, so it names no machine either.
    if (FileName.isEmpty() || holdsLineBreak(Name))
        return;
    loadBlock(*this, TextFile::readLines(FileName), Name, FileName);
}

void TCfgSerial::SaveConfig(const QString &FileName, const QString &Name) const
{
    if (FileName.isEmpty())
        return;
    checkStorable(*this, Name, FileName);
    rewriteStore(FileName, Name, blockLines(*this, Name));
}

bool TCfgSerial::SavedIn(const QString &FileName, const QString &Name) const
{
    if (FileName.isEmpty())
        return true;
    if (holdsLineBreak(Name))
        return false;
    // Both sides as the store gives them back: a block written in a shorter form, or a value
    // that reading replaces, is no change.
    TCfgSerial held = *this;
    if (!loadBlock(held, TextFile::readLines(FileName), Name, FileName))
        return false;
    TCfgSerial written = *this;
    loadBlock(written, blockLines(*this, Name), Name, FileName);
    return held == written;
}

void TCfgSerial::DeleteConfig(const QString &FileName, const QString &Name) const
{
    if (FileName.isEmpty())
        return;
    rewriteStore(FileName, Name, {});
}

void TCfgSerial::AssignTo(TCfgSerial &Dest) const
{
    Dest = *this;
}

void TCfgSerial::ExportConfig(const QString &FileName, const QString &Name,
                              const TMachineExtra *Extra) const
{
    if (FileName.isEmpty())
        return;
    checkStorable(*this, Name, FileName);
    QStringList lines{
        kSeparator,
        QStringLiteral("{ Files exported config. Vespira }"),
        versionLine(),
        QStringLiteral("{ Ne pas modifier manuellement   }"),
        QStringLiteral("{ Do not modify manually         }"),
        kSeparator,
    };
    lines += blockLines(*this, Name);
    // Before the closing separator, inside the block.
    if (Extra)
        lines.insert(lines.size() - 1, QStringLiteral("6#") + MachineExtraPayload(*Extra));
    TextFile::writeLines(FileName, lines);
}

bool TCfgSerial::ImportConfig(const QString &FileName, TMachineExtra *Extra)
{
    if (FileName.isEmpty())
        return false;
    const QStringList lines = TextFile::readLines(FileName);
    const QLatin1String version("Version");
    int i = 0;
    for (;; ++i) {
        if (i == lines.size())
            return false;
        const QString t = trimLine(lines[i]);
        const qsizetype at = t.indexOf(version);
        if (!t.startsWith(QLatin1Char('{')) || at < 0)
            continue;
        // The rest of the line without its closing brace.
        QString number = t.sliced(at + version.size());
        number.chop(1);
        if (trimLine(number) == QLatin1String("1.0"))
            break;
    }
    for (++i; i < lines.size(); ++i) {
        const StoreLine line = splitLine(lines[i], {FileName, i + 1});
        if (!line.carriesNothing && line.key == 1)
            break;
    }
    if (i == lines.size())
        return true;
    ConfigName = splitLine(lines[i], {FileName, i + 1}).payload;
    applyBlock(*this, lines, i, FileName);
    if (Extra) {
        *Extra = TMachineExtra();
        for (int j = i + 1; j < lines.size(); ++j) {
            const StoreLine line = splitLine(lines[j], {FileName, j + 1});
            if (line.carriesNothing)
                continue;
            if (line.key == 1)
                break;
            if (line.key == 6)
                *Extra = ParseMachineExtraPayload(line.payload);
        }
    }
    return true;
}

void CreateDefaultConfigFile(const QString &FileName, const QString &Port)
{
    if (FileName.isEmpty())
        return;
    const QString port = Port.isEmpty() || Port.contains(QLatin1Char(',')) || holdsLineBreak(Port)
                             ? QStringLiteral("COM1")
                             : Port;
    TextFile::writeLines(
        FileName,
        {
            kSeparator,
            QStringLiteral("{ File di configurazione Vespira }"),
            QStringLiteral("{ Version 1.0") + QString(20, QLatin1Char(' ')) + QLatin1Char('}'),
            QStringLiteral("{ Non modificare manualmente     }"),
            QStringLiteral("{ Do not modify manually         }"),
            kSeparator,
            QStringLiteral("1#Default"),
            QStringLiteral("2#") + ProgramFolder() + QStringLiteral(",0,,"),
            QStringLiteral("3#") + port + QStringLiteral(",9600,0,8,1,0"),
            QStringLiteral("4#0,0,0,0,0,0"),
            QStringLiteral("5#0,0,0"),
        });
}

QStringList ConfigsOnPort(const QString &FileName, const QString &Port, const QString &Except)
{
    QStringList names;
    ReadConfigNames(FileName, names);
    if (names.isEmpty())
        return {};
    const QStringList lines = TextFile::readLines(FileName);
    QStringList found;
    for (const QString &name : std::as_const(names)) {
        TCfgSerial cfg;
        if (name != Except && loadBlock(cfg, lines, name, FileName) &&
            SameDevice(cfg.ComPort, Port) && !found.contains(name))
            found << name;
    }
    return found;
}

void ReadConfigNames(const QString &FileName, QStringList &Names)
{
    if (FileName.isEmpty())
        return;
    const QStringList lines = TextFile::readLines(FileName);
    Names.clear();
    for (int i = 0; i < lines.size(); ++i) {
        const StoreLine line = splitLine(lines[i], {FileName, i + 1});
        // A name with a line break (a bare CR inside the line) could be neither chosen nor
        // saved in the settings: it is not offered.
        if (!line.carriesNothing && line.key == 1 && !holdsLineBreak(line.payload))
            Names.append(line.payload);
    }
}

QString StoredWorkingDir(const QString &FileName, const QString &Name)
{
    if (FileName.isEmpty() || holdsLineBreak(Name))
        return QString();
    const QStringList lines = TextFile::readLines(FileName);
    QString folder;
    for (int i = findBlock(lines, Name, FileName) + 1; i < lines.size(); ++i) {
        const StoreLine line = splitLine(lines[i], {FileName, i + 1});
        if (line.carriesNothing)
            continue;
        if (line.key == 1)
            break;
        if (line.key == 2)
            folder = payloadFields(line.payload, 5).at(0);
    }
    return folder;
}
