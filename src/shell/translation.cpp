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

bool installTranslators(Language language) {
    if (language == Language::Chinese)
        return true;
    auto* app = QCoreApplication::instance();
    // Qt's own texts first: a translator installed later is asked first, so Velqo's win.
    auto* qt = new QTranslator(app);
    if (qt->load(QLocale(QLocale::English), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    auto* own = new QTranslator(app);
    if (!own->load(QStringLiteral(":/i18n/velqo_en.qm")))
        return false;
    QCoreApplication::installTranslator(own);
    return true;
}

} // namespace velqo
