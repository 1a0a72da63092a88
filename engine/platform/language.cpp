/*
 * Works out the user's language from a locale string. A non-empty override wins over the
 * environment variables; either one passes through normalise(), and languageForLocale() looks up
 * its language part in a table. A mutex guards the override, which threads share.
 */
#include "engine/platform/language.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace eng {
namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}

std::string& overrideLocale() {
    static std::string locale;
    return locale;
}

// "zh_TW.UTF-8@cjk" -> "zh_TW"; "C", "POSIX" and nothing -> "en_US".
std::string normalise(std::string locale) {
    size_t cut = locale.find_first_of(".@");
    if (cut != std::string::npos) locale.resize(cut);
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en_US";
    return locale;
}

}  // namespace

void setLanguageOverride(const std::string& locale) {
    std::lock_guard lock(overrideMutex());
    overrideLocale() = locale;
}

std::string currentLocaleString() {
    {
        // Held while normalise() takes its copy, so a concurrent setLanguageOverride() cannot
        // change the string mid-read.
        std::lock_guard lock(overrideMutex());
        if (!overrideLocale().empty()) return normalise(overrideLocale());
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset: an empty LC_ALL with LANG=fr_FR gives
        // "fr_FR".
        if (value && *value) return normalise(value);
    }
    return "en_US";
}

LanguageType languageForLocale(const std::string& locale) {
    std::string lang;
    for (char c : normalise(locale)) {
        if (c == '_' || c == '-') break;
        // "PT-br" becomes "pt", which the table lacks, so it ends as Other. The cast matters where
        // char is signed: tolower() is undefined for negative values other than EOF.
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Entry {
        const char* code;
        LanguageType type;
    };
    static const Entry table[] = {
        {"en", LanguageType::English},  {"zh", LanguageType::Chinese},
        {"fr", LanguageType::French},   {"de", LanguageType::German},
        {"it", LanguageType::Italian},  {"ru", LanguageType::Russian},
        {"es", LanguageType::Spanish},  {"ko", LanguageType::Korean},
        {"ja", LanguageType::Japanese},
    };
    for (const Entry& e : table) {
        if (lang == e.code) return e.type;
    }
    return LanguageType::Other;
}

LanguageType currentLanguage() { return languageForLocale(currentLocaleString()); }

}  // namespace eng
