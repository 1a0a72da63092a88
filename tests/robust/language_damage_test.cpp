// The texts against a damaged language file: the game starts with empty texts and a log line,
// never an exception.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/ZimbleLanguage.h"
#include "desktop/runner_options.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/language.h"
#include "tests/engine/services/temp_dir.h"

namespace {

// Matches `part` anywhere within a single line; with no lines at all the answer is false.
bool logged(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(LanguageDamage, BrokenLanguageFileGivesEmptyTextsAndALogLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
        const char* which;  // what loads from before the fault
    } cases[] = {
        {"nested a thousand deep",
         "{\"which\": \"en\", \"x\": " + std::string(1000, '[') + std::string(1000, ']') + "}",
         "Json::Reader Parse error!", "en"},
        {"over 16 MB", "{\"which\": \"en\"}" + std::string(eng::kMaxFileBytes, ' '), "larger than",
         ""},
    };
    RunnerOptions options;
    options.language = "en_US";
    setRunnerOptions(options);
    eng::setLanguageOverride("en_US");
    eng::setLogQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("lang_en.json", c.text);
        // With the root at this case's own folder and no search paths, the lang_en.json just
        // written is the one meant to load.
        eng::FileUtils::shared().setResourceRoot(dir.path());
        eng::FileUtils::shared().setSearchPaths({});
        // Drops lines logged so far, so that those taken after init() come from this case alone.
        eng::takeLogLines();
        ZimbleLanguage language;
        EXPECT_NO_THROW(language.init());
        std::vector<std::string> lines = eng::takeLogLines();
        EXPECT_TRUE(logged(lines, c.reason));
        // The deep file has "which" ahead of the nesting, so "en" survives. The large one is valid
        // JSON, 15 bytes of object plus kMaxFileBytes spaces, but it is refused for its size and
        // gives not even "which".
        EXPECT_EQ(language.getText("which"), c.which);
        EXPECT_EQ(language.getText("menu.classic.text"), "");
    }
    // These settings are process-wide and would reach later tests; the resource root still names
    // the last case's folder, whose TempDir is already destroyed.
    eng::FileUtils::shared().reset();
    eng::setLanguageOverride("");
    setRunnerOptions(RunnerOptions());
}

}  // namespace
