/*
 * Checks which language file is loaded for a pair of locales, one reported by the platform and one
 * by the engine, and what text lookups then return. The load() helper sets both locales and the
 * fixture folder, empties the log and the recorded platform calls, runs init() and stores what it
 * logged and called in a Loaded. The tests read the texts, the log and the calls from there. Both
 * locale settings are put back after each load, while the resource root stays on the last folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Classes/ZimbleLanguage.h"
#include "desktop/runner_options.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/language.h"
#include "engine/platform/platform_calls.h"

namespace {

bool logged(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Each comparison adds 1 or 0, so the sum is the number of calls with that name.
int countCalls(const Json::Value& calls, const std::string& name) {
    int n = 0;
    for (const Json::Value& c : calls) n += c["name"].asString() == name;
    return n;
}

// Loads the texts with the phone reporting `platformLocale`, the engine `engineLocale`, and
// the language files taken from fixture folder `folder`.
struct Loaded {
    ZimbleLanguage language;
    std::vector<std::string> log;
    Json::Value calls;
};

// May be used again on the same Loaded: init() runs anew, and the log and calls are overwritten.
void load(Loaded& out, const std::string& platformLocale, const std::string& engineLocale,
          const std::string& folder) {
    RunnerOptions options;
    options.language = platformLocale;
    setRunnerOptions(options);
    eng::setLanguageOverride(engineLocale);
    eng::FileUtils::shared().setResourceRoot(std::string(ZIMBLE_PROFILE_FIXTURES) + "/" + folder);
    eng::FileUtils::shared().setSearchPaths({});
    eng::setLogQuiet(true);
    // Both records are emptied right before init(), so what is taken afterwards comes from init()
    // alone.
    eng::takeLogLines();
    eng::takePlatformCalls();
    out.language.init();
    out.log = eng::takeLogLines();
    out.calls = eng::takePlatformCalls();
    eng::setLanguageOverride("");
    setRunnerOptions(RunnerOptions());
}

TEST(ZimbleLanguage, ChoosesTheFileFromThePlatformThenTheEngine) {
    struct Case {
        const char* platform;
        const char* engine;
        const char* file;
        int platformAsks;  // once for the log, once per comparison made
    };
    // The number of asks shows how far the choice went. zh_TW is settled by the first comparison,
    // so with the log's ask that makes 2; zh_HK needs the second comparison and makes 3. zh_Tx
    // passes like zh_TW, so the match does not need the whole name. When both comparisons fail the
    // count is also 3 and the engine's language decides: zh_CN with en_US gives "en".
    const Case cases[] = {
        {"zh_TW", "en_US", "zh-Hant", 2},
        {"zh_HK", "en_US", "zh-Hant", 3},
        {"zh_Tx", "fr_FR", "zh-Hant", 2},
        {"zh_CN", "zh_CN", "zh", 3},
        {"zh_CN", "en_US", "en", 3},
        {"zh", "zh_TW", "zh", 3},  // the engine's Chinese, whatever its script
        {"en_US", "en_US", "en", 3},
        {"en_GB", "zh_HK", "zh", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " / " + c.engine);
        Loaded loaded;
        load(loaded, c.platform, c.engine, "lang");
        EXPECT_EQ(loaded.language.getText("which"), c.file);
        EXPECT_EQ(countCalls(loaded.calls, "getLanguage"), c.platformAsks);
        EXPECT_TRUE(logged(loaded.log, "Initializing ZimbleLanguage"));
        EXPECT_TRUE(logged(loaded.log, std::string("android lang ") + c.platform));
    }
}

TEST(ZimbleLanguage, GetTextGivesTheStringOrNothing) {
    Loaded loaded;
    load(loaded, "zh_TW", "en_US", "lang");
    EXPECT_EQ(loaded.language.getText("menu.classic.text"), "經典");
    // The second load goes into the same object and must replace the Chinese text with the English
    // one.
    load(loaded, "en_US", "en_US", "lang");
    EXPECT_EQ(loaded.language.getText("menu.classic.text"), "Classic");
    EXPECT_EQ(loaded.language.getText("menu.oven.text"), "");
    EXPECT_EQ(loaded.language.getText("not.a.string"), "");
    EXPECT_EQ(loaded.language.getText("nested"), "");
    EXPECT_EQ(loaded.language.getText("nested.a"), "");
    EXPECT_FALSE(logged(eng::takeLogLines(), "menu.oven.text")) << "a missing key logs nothing";
}

// What the reader delivered before the error stays; the rest gives empty texts.
TEST(ZimbleLanguage, MissingOrMalformedFileLogsAndGivesEmptyTexts) {
    struct Case {
        const char* folder;
        bool openFails;
        const char* which;
    };
    for (const Case& c : {Case{"lang_none", true, ""}, Case{"lang_malformed", false, "en"}}) {
        SCOPED_TRACE(c.folder);
        Loaded loaded;
        load(loaded, "en_US", "en_US", c.folder);
        EXPECT_EQ(logged(loaded.log, "file is open fail!"), c.openFails);
        // Expected in both cases: a file that can't be opened also ends in a parse error.
        EXPECT_TRUE(logged(loaded.log, "Json::Reader Parse error!"));
        EXPECT_EQ(loaded.language.getText("which"), c.which);
        EXPECT_EQ(loaded.language.getText("menu.classic.text"), "");
    }
}

TEST(ZimbleLanguage, SharedLanguageIsMadeOnce) {
    // The first call may build the object and log that, so the log is emptied before the second
    // call is judged.
    ZimbleLanguage* first = ZimbleLanguage::sharedLanguage();
    eng::takeLogLines();
    EXPECT_EQ(ZimbleLanguage::sharedLanguage(), first);
    EXPECT_FALSE(logged(eng::takeLogLines(), "Initializing ZimbleLanguage"));
}

}  // namespace
