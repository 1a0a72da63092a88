#pragma once

#include <string>

namespace eng {

enum class LanguageType {
    English,
    Chinese,
    French,
    German,
    Italian,
    Russian,
    Spanish,
    Korean,
    Japanese,
    Other,
};

// The device's language, from its locale.
LanguageType currentLanguage();
// The locale as language_COUNTRY ("zh_TW", "en_US"): the override if one is set, else the first
// of LC_ALL, LC_MESSAGES, LANG that is set, without its encoding (".UTF-8") and modifier
// ("@euro"). "C", "POSIX" or nothing at all count as "en_US".
std::string currentLocaleString();
// Forces a locale (runner, tests); empty goes back to the environment.
void setLanguageOverride(const std::string& locale);

// The language of a locale string such as "zh_TW" or "fr" (exposed for tests and tools).
LanguageType languageForLocale(const std::string& locale);

}  // namespace eng
