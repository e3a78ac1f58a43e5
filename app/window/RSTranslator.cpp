/*
 * Maps a language file's name to a locale, then installs the program's own translator and Qt's for
 * that locale, dropping the previous language's first, and makes that locale the default.
 */
#include "app/window/RSTranslator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <utility>

using namespace Qt::StringLiterals;

QString LanguageLocale(const QString &Name)
{
    // Language files are named by the users who translate them, in their own language or in
    // Italian.
    static const std::pair<const char16_t *, const char16_t *> names[] = {
        {u"italiano", u"it"},   {u"italian", u"it"},   {u"english", u"en"},
        {u"inglese", u"en"},    {u"deutsch", u"de"},   {u"tedesco", u"de"},
        {u"german", u"de"},     {u"français", u"fr"},  {u"francais", u"fr"},
        {u"francese", u"fr"},   {u"french", u"fr"},    {u"español", u"es"},
        {u"espanol", u"es"},    {u"spagnolo", u"es"},  {u"spanish", u"es"},
        {u"português", u"pt"},  {u"portugues", u"pt"}, {u"portoghese", u"pt"},
        {u"nederlands", u"nl"}, {u"polski", u"pl"},
    };
    // Trimmed and lower-cased before the lookup, so " Italiano " gives "it"; an unknown name falls
    // through to the empty string.
    const QString name = Name.trimmed().toLower();
    for (const auto &[language, locale] : names) {
        if (name == QStringView(language))
            return QString::fromUtf16(locale);
    }
    return QString();
}

TTranslator::TTranslator(QObject *parent) : QObject(parent) {}

TTranslator::~TTranslator()
{
    // The application keeps pointers to installed translators, so both are taken out before the
    // members are destroyed.
    Remove();
}

void TTranslator::Remove()
{
    QCoreApplication::removeTranslator(&m_own);
    QCoreApplication::removeTranslator(&m_qt);
    m_locale.clear();
}

void TTranslator::SetLanguage(const QString &Name)
{
    // Removing first means a name that is unknown or fails to load leaves no earlier translation
    // installed and an empty locale.
    Remove();
    const QString locale = LanguageLocale(Name);
    // Dates, sizes and file kinds in Qt's dialogs are written the language's way too.
    QLocale::setDefault(locale.isEmpty() ? QLocale::system() : QLocale(locale));
    if (locale.isEmpty())
        return;
    // Set even when neither load below succeeds.
    m_locale = locale;
    // Each translator is installed only when its file loaded.
    if (m_own.load(u"vespira_"_s + locale, u":/i18n"_s))
        QCoreApplication::installTranslator(&m_own);
    if (m_qt.load(u"qtbase_"_s + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qt);
}
