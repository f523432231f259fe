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
// velqo-cli's without --lang: English for an English locale and for the C (POSIX) locale of
// scripts and services, Chinese for any other.
Language commandLineLanguage();

// Installs on the application the translators of language: Qt's (qtbase_zh_CN.qm or
// qtbase_en.qm from Qt's translations folder, for the texts of Qt's own dialogs and menus) and,
// for English, Velqo's own (velqo_en.qm, built into the program; Chinese is the source).
// Returns false when Velqo's own translation could not be loaded.
bool installTranslators(Language language);
// The language installTranslators was last given (Chinese before it is called).
Language installedLanguage();

// A system error's text (strerror's, as Qt's file, socket and port errors carry it) in the
// installed language: the common errno values (and on Windows the system error codes that
// mean them, in FormatMessage's words) have texts of their own; another errno's text
// stays as the system gave it in English and becomes "系统错误 ENAMETOOLONG" in Chinese. A text
// that is no errno's comes back as it is.
QString systemErrorText(const QString& systemText);

} // namespace velqo
