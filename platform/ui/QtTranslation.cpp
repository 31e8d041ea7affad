/*
 * Installs Qt's own translated texts for a language given as a code or a name. The language is
 * resolved to a locale, its qtbase catalogue is loaded, and only then does it replace the current
 * translator, so a failed load leaves that one in place.
 */
#include "platform/ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

QPointer<QTranslator> g_translator;

// The locale a language code or name stands for; C when none does.
QLocale LocaleOf(const QString& language)
{
    const QString text = language.trimmed();
    if (text.isEmpty())
        return QLocale(QLocale::Spanish, QLocale::Spain);
    // Codes are tried first, then English names, then native ones: "de", "German" and "Deutsch"
    // all give German.
    const QLocale byCode(text.toLower());
    if (byCode.language() != QLocale::C)
        return byCode;
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
        const auto candidate = static_cast<QLocale::Language>(l);
        if (QLocale::languageToString(candidate).compare(text, Qt::CaseInsensitive) == 0)
            return QLocale(candidate);
        const QLocale locale(candidate);
        // Qt substitutes another locale when it has no data for a language, so the language is
        // checked before its native name is compared.
        if (locale.language() == candidate && locale.nativeLanguageName().compare(text, Qt::CaseInsensitive) == 0)
            return locale;
    }
    return QLocale::c();
}

bool Load(QTranslator& translator, const QLocale& locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (locale.language() == QLocale::C)
        return false;
    return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder);
}

void Replace(QTranslator* translator)
{
    if (g_translator) {
        // The application may already have destroyed the translator as its child; the QPointer is
        // then null and this is skipped.
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
    }
    g_translator = translator;
    if (translator)
        QCoreApplication::installTranslator(translator);
}

} // namespace

bool InstallQtTranslation(const QString& Language)
{
    const QLocale locale = LocaleOf(Language);
    // Qt's texts are English already.
    if (locale.language() == QLocale::English) {
        Replace(nullptr);
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    // When the language has no catalogue, Spanish is tried, the locale for empty text.
    if (!Load(*translator, locale) && !Load(*translator, LocaleOf(QString()))) {
        delete translator;
        return false;
    }
    Replace(translator);
    return true;
}
