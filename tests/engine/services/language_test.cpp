/*
 * Checks how the locale string and language are derived from the environment variables and from an
 * explicit override. The fixture empties all these sources first, so each test sets just the ones
 * it needs, and the machine's own locale has no influence.
 */
#include "engine/platform/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using eng::LanguageType;

// Clears the locale variables for one test and puts them back afterwards.
class LanguageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            if (const char* v = std::getenv(kVars[i])) saved_[i] = v;
            unsetenv(kVars[i]);
        }
        eng::setLanguageOverride("");
    }
    void TearDown() override {
        eng::setLanguageOverride("");
        for (int i = 0; i < 3; ++i) {
            // A variable that was set but empty is restored as such, apart from one that was not
            // set.
            if (saved_[i]) {
                setenv(kVars[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kVars[i]);
            }
        }
    }

    // Listed from strongest to weakest.
    static constexpr const char* kVars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
};

TEST_F(LanguageTest, LocaleMapsToLanguage) {
    struct Case {
        const char* lang;
        const char* locale;
        LanguageType language;
    } cases[] = {
        {"zh_TW.UTF-8", "zh_TW", LanguageType::Chinese},
        {"zh_CN.UTF-8", "zh_CN", LanguageType::Chinese},
        {"zh_HK", "zh_HK", LanguageType::Chinese},
        {"en_US.UTF-8", "en_US", LanguageType::English},
        {"fr_FR.UTF-8@euro", "fr_FR", LanguageType::French},
        {"de_DE@euro", "de_DE", LanguageType::German},
        {"ja_JP.eucJP", "ja_JP", LanguageType::Japanese},
        {"ko_KR", "ko_KR", LanguageType::Korean},
        {"pt_BR.UTF-8", "pt_BR", LanguageType::Other},
        {"C", "en_US", LanguageType::English},
        {"C.UTF-8", "en_US", LanguageType::English},
        {"POSIX", "en_US", LanguageType::English},
        {"", "en_US", LanguageType::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // Only LANG is set, so it decides alone. Encoding and modifier are cut off:
        // "fr_FR.UTF-8@euro" gives fr_FR, and "de_DE@euro" gives de_DE without a dot. C, POSIX and
        // an empty value fall back to en_US.
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(eng::currentLocaleString(), c.locale);
        EXPECT_EQ(eng::currentLanguage(), c.language);
    }
}

TEST_F(LanguageTest, VariablesTakePrecedenceInOrder) {
    EXPECT_EQ(eng::currentLocaleString(), "en_US");  // nothing set at all
    // Variables are added from weakest to strongest, and each new one must hide those already set.
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(eng::currentLocaleString(), "fr_FR");
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    EXPECT_EQ(eng::currentLocaleString(), "de_DE");
    setenv("LC_ALL", "zh_TW.UTF-8", 1);
    EXPECT_EQ(eng::currentLocaleString(), "zh_TW");
    setenv("LC_ALL", "", 1);  // set but empty counts as unset
    EXPECT_EQ(eng::currentLocaleString(), "de_DE");
}

TEST_F(LanguageTest, OverrideWinsUntilCleared) {
    // LC_ALL is the strongest variable, so beating it shows that the override beats them all.
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    eng::setLanguageOverride("zh_HK");
    EXPECT_EQ(eng::currentLocaleString(), "zh_HK");
    EXPECT_EQ(eng::currentLanguage(), LanguageType::Chinese);
    // Clearing brings LC_ALL back at once, so no earlier result may be kept.
    eng::setLanguageOverride("");
    EXPECT_EQ(eng::currentLocaleString(), "fr_FR");
    EXPECT_EQ(eng::currentLanguage(), LanguageType::French);
}

}  // namespace
