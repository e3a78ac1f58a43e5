// The translation files against the texts that the code uses: lupdate refreshes a copy of each
// from the sources, as the update_translations target does, and the copy must hold nothing new,
// nothing unfinished and nothing that the code no longer uses.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace
{

// One translation from a TS file: its text and whether it counts as done.
struct TMessage {
    QString Translation;
    bool Finished = false;
};

// Messages by "context: source".
using TMessages = QMap<QString, TMessage>;

// Reads a TS file into a map keyed by context and quoted source. Each name element sets the
// context and each source element sets the text for the next translation. A translation is
// finished only if it has no type attribute and is not empty. A file that cannot be opened gives
// an empty map.
TMessages ReadTs(const QString &Path)
{
    TMessages messages;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        // End elements, text and other nodes give false here and are passed over.
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == "name"_L1) {
            context = xml.readElementText();
        } else if (xml.name() == "source"_L1) {
            source = xml.readElementText();
        } else if (xml.name() == "translation"_L1) {
            const QString type = xml.attributes().value("type"_L1).toString();
            TMessage message;
            // IncludeChildElements also collects the text of child elements, as in a plural
            // translation split into numerus forms.
            message.Translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            message.Finished = type.isEmpty() && !message.Translation.isEmpty();
            messages.insert(context + u": \""_s + source + u'"', message);
        }
    }
    return messages;
}

// The numbered markers (%1, %2, %n) of a text, each once.
QSet<QString> Markers(const QString &Text)
{
    // Markers are compared as sets, so order and repeats do not matter: "%1 di %2 (%1)" gives {%1,
    // %2}.
    static const QRegularExpression marker(u"%(\\d+|n)"_s);
    QSet<QString> found;
    for (const QRegularExpressionMatch &m : marker.globalMatch(Text))
        found.insert(m.captured());
    return found;
}

} // namespace

class TstTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void upToDate_data();
    void upToDate();

private:
    QTemporaryDir m_dir;
};

void TstTranslations::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The build passes all TS files as one string separated by '|'.
    const QStringList tsFiles = QStringLiteral(VESPIRA_TS_FILES).split(u'|');
    QStringList copies;
    for (const QString &ts : tsFiles) {
        const QString copy = m_dir.filePath(QFileInfo(ts).fileName());
        // lupdate works on copies in the temporary folder, so the test never rewrites the
        // checked-in files.
        QVERIFY2(QFile::copy(ts, copy), qPrintable(ts));
        copies << copy;
    }

    // The project that update_translations hands to lupdate: the same sources and include paths.
    const QString project = m_dir.filePath(u"project.json"_s);
    QProcess generate;
    // A CMake script run with -P fills the project template into project.json.
    generate.start(QStringLiteral(VESPIRA_CMAKE),
                   {u"-DIN_FILE="_s + QStringLiteral(VESPIRA_LUPDATE_PROJECT),
                    u"-DOUT_FILE="_s + project, u"-P"_s,
                    QStringLiteral(VESPIRA_LUPDATE_PROJECT_SCRIPT)});
    QVERIFY(generate.waitForFinished(-1));
    QVERIFY2(generate.exitCode() == 0, generate.readAllStandardError().constData());

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // -no-obsolete drops texts the code no longer uses, and -locations none leaves out source
    // positions, so only the messages themselves can differ.
    lupdate.start(QStringLiteral(VESPIRA_LUPDATE),
                  QStringList{u"-project"_s, project, u"-no-obsolete"_s, u"-locations"_s, u"none"_s,
                              u"-ts"_s} +
                      copies);
    QVERIFY(lupdate.waitForFinished(-1));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
}

void TstTranslations::upToDate_data()
{
    QTest::addColumn<QString>("ts");
    for (const QString &ts : QStringLiteral(VESPIRA_TS_FILES).split(u'|'))
        QTest::newRow(qPrintable(QFileInfo(ts).fileName())) << ts;
}

void TstTranslations::upToDate()
{
    QFETCH(QString, ts);
    // kept is the file as checked in; fresh is the copy that lupdate refreshed.
    const TMessages kept = ReadTs(ts);
    const TMessages fresh = ReadTs(m_dir.filePath(QFileInfo(ts).fileName()));
    QVERIFY(!fresh.isEmpty());

    QStringList problems;
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
        // A new text appears only in fresh. A text found in both must be finished and must carry
        // the same markers as its source, which is the part of the key after the first `: "`.
        if (!kept.contains(it.key()))
            problems << u"missing: "_s + it.key();
        else if (!it->Finished)
            problems << u"unfinished: "_s + it.key();
        else if (Markers(it->Translation) != Markers(it.key().section(u": \""_s, 1)))
            problems << u"markers differ: "_s + it.key() + u" -> \""_s + it->Translation + u'"';
    }
    // Texts that lupdate removed from the copy still sit in the checked-in file and count as
    // unused.
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (!fresh.contains(it.key()))
            problems << u"no longer used by the code: "_s + it.key();
    }
    QVERIFY2(problems.isEmpty(),
             qPrintable(QFileInfo(ts).fileName() +
                        u" is not up to date with the code (cmake --build build --target "
                        "update_translations, then translate):\n  "_s +
                        problems.join(u"\n  "_s)));
}

QTEST_GUILESS_MAIN(TstTranslations)
#include "tst_translations.moc"
