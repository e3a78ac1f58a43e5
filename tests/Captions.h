#pragma once

#include "lang/RSLng.h"
#include "lang/RSLngDefault.h"
#include "platform/TextFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

// The captions of windows checked against the language files, not against copies of them.

// The entries of a language as its file gives them, read as the loader reads them: the default
// Italian catalogue ("Italiano"), or a language file of the program's lang/ folder ("English").
inline QHash<int, QString> CatalogueOf(const QString &language)
{
    const QStringList lines =
        language == u"Italiano"
            ? DefaultLanguageLines()
            : TextFile::readLines(QStringLiteral(VESPIRA_TEST_DATA "/../../lang/") + language +
                                  QStringLiteral(".lng"));
    QHash<int, QString> entries;
    for (const QString &line : lines) {
        const QString t = TrimLngLine(line);
        if (!t.isEmpty() && !t.startsWith(u'{')) {
            const TLngLine entry = SplitLngLine(t);
            entries.insert(entry.Number, entry.Text);
        }
    }
    return entries;
}

// Makes a language's texts the current ones, as loading its file does (without a window).
inline void LoadCatalogue(const QString &language)
{
    TLngTable table = CurrentLngTable();
    const QHash<int, QString> entries = CatalogueOf(language);
    for (auto e = entries.cbegin(); e != entries.cend(); ++e) {
        if (e.key() > 1000)
            table.SetText(e.key(), e.value());
    }
    PublishLngTable(table);
}

// The text of entry Number of a language (the main window's elements, 1..999, included).
inline QString CatalogueText(int number, const QString &language = QStringLiteral("Italiano"))
{
    return CatalogueOf(language).value(number);
}

// A text that a window shows, and the entry of the language that it must be.
struct TCaption {
    QString Shown;
    int Number;
};

// Compares each shown text with its entry in the language's catalogue.
inline void CompareCaptions(const QList<TCaption> &captions,
                            const QString &language = QStringLiteral("Italiano"))
{
    const QHash<int, QString> catalogue = CatalogueOf(language);
    for (const TCaption &c : captions) {
        const QString expected = catalogue.value(c.Number);
        QVERIFY2(!expected.isEmpty() && c.Shown == expected,
                 qPrintable(QStringLiteral("entry %1: \"%2\" shown, \"%3\" in %4")
                                .arg(c.Number)
                                .arg(c.Shown, expected, language)));
    }
}
