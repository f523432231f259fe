#pragma once

// The language of the texts shown to people: Chinese, the source language, or English. The
// saved profiles, backups, velqo-cli's --json keys, the settings file and the device protocol
// are the same in either.

#include <QString>

#include <optional>

namespace velqo {

enum class Language { Chinese, English };

// The language --lang names: "zh" or "en"; nothing for any other text.
std::optional<Language> parseLanguage(const QString& name);

// The system locale's: English for an English locale, Chinese for any other.
Language systemLanguage();

// Installs on the application the translators of language: Qt's (qtbase_zh_CN.qm or
// qtbase_en.qm from Qt's translations folder, for the texts of Qt's own dialogs and menus) and,
// for English, Velqo's own (velqo_en.qm, built into the program; Chinese is the source).
// Returns false when Velqo's own translation could not be loaded.
bool installTranslators(Language language);
// The language installTranslators was last given (Chinese before it is called).
Language installedLanguage();

} // namespace velqo
