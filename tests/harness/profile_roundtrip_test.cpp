// A profile holding text that is not valid UTF-8 (a damaged or hand-edited file) loads the way
// it will be saved: load, save, load again and save again give the same file, and nothing is
// dropped on the way. Found by fuzzing the profile loader: a level name of 127 bytes with one
// bad byte was kept, saved with a 3-byte replacement character, and dropped at the next start
// as too long for its field.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The saved text without the time of the save.
std::string withoutSaveTime(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"lastUpdate\"") == std::string::npos) out += line + "\n";
    return out;
}

struct BadTextCase {
    const char* name;
    std::string profile;
    size_t records;  // score records kept
};

TEST(ProfileRoundTrip, TextThatIsNotUtf8LoadsAsItWillBeSaved) {
    eng::setLogQuiet(true);
    char tmpl[] = "/tmp/zimble-roundtrip-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    eng::FileUtils::shared().setWritablePath(std::string(tmpl) + "/");
    const std::string path = ZimbleUser::filePath();
    // 127 bytes fit the name field; the bad byte is saved as a 3-byte replacement character.
    const std::string tooLong = std::string(126, 'l') + "\xff";
    const std::string fits = std::string(124, 'l') + "\xff";
    const BadTextCase cases[] = {
        {"a level name that outgrows its field",
         R"({"scoreRecord":[{"level":")" + tooLong + R"(","score":5}]})", 0},
        {"a level name that still fits",
         R"({"scoreRecord":[{"level":")" + fits + R"(","score":5}]})", 1},
        {"a short level name", "{\"scoreRecord\":[{\"level\":\"level_\xc3\",\"score\":5}]}", 1},
        {"the achievements", "{\"achievement\":\"YN\xfe\xffNNNNNNNNNNNN\",\"coin\":3}", 0},
        {"a date", "{\"sinceDate\":\"\xe2\x82\",\"coin\":3}", 0},
    };
    for (const BadTextCase& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.profile;
        ZimbleUser first;
        first.init();
        EXPECT_EQ(first.scoreRecords.size(), c.records) << c.name;
        first.writeFile();
        const std::string once = readAll(path);
        ZimbleUser second;
        second.init();
        EXPECT_EQ(second.scoreRecords.size(), c.records) << c.name;
        EXPECT_EQ(second.achievement, first.achievement) << c.name;
        EXPECT_EQ(second.sinceDate, first.sinceDate) << c.name;
        second.writeFile();
        EXPECT_EQ(withoutSaveTime(readAll(path)), withoutSaveTime(once)) << c.name;
    }
    std::filesystem::remove_all(tmpl);
    eng::FileUtils::shared().reset();
}

}  // namespace
