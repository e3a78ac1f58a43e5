#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>

// The translations of the texts that the language files do not hold: the program's own texts
// (tr, Italian and English built with the program) and Qt's own for its standard dialogs and
// buttons (qtbase, from the system's Qt translations). Both follow the language chosen in the
// language menu; a language that has no translation of its own shows the program's texts in
// English and Qt's as Qt writes them.
class TTranslator : public QObject
{
    Q_OBJECT

public:
    explicit TTranslator(QObject *parent = nullptr);
    ~TTranslator() override;

    // Installs the translations for the language Name of a language file ("italiano",
    // "English", ...), replacing those of the language before.
    void SetLanguage(const QString &Name);

    // The locale name ("it", "en") of the language installed last, empty when none.
    QString Locale() const { return m_locale; }

private:
    void Remove();

    QTranslator m_own;
    QTranslator m_qt;
    QString m_locale;
};

// The locale name of a language file's name, in any case ("Italiano" gives "it", "English"
// gives "en"); empty for a name that is not known.
QString LanguageLocale(const QString &Name);
