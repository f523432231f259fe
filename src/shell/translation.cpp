#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velqo {

std::optional<Language> parseLanguage(const QString& name) {
    if (name == QLatin1String("zh"))
        return Language::Chinese;
    if (name == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

Language systemLanguage() {
    return QLocale::system().language() == QLocale::English ? Language::English : Language::Chinese;
}

namespace {
Language installed = Language::Chinese;
} // namespace

Language installedLanguage() {
    return installed;
}

bool installTranslators(Language language) {
    installed = language;
    auto* app = QCoreApplication::instance();
    // Qt's own texts (the file dialog, its errors, the context menus of edits) in the language
    // of the rest of the window: Debian's qt6-translations-l10n, Windows' deployed
    // translations. Installed first: a translator installed later is asked first, so Velqo's
    // own win.
    const QLocale qtLocale = language == Language::Chinese
                                 ? QLocale(QLocale::Chinese, QLocale::China)
                                 : QLocale(QLocale::English);
    auto* qt = new QTranslator(app);
    if (qt->load(qtLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    if (language == Language::Chinese)
        return true; // Velqo's texts are Chinese in the source
    auto* own = new QTranslator(app);
    if (!own->load(QStringLiteral(":/i18n/velqo_en.qm")))
        return false;
    QCoreApplication::installTranslator(own);
    return true;
}

} // namespace velqo
