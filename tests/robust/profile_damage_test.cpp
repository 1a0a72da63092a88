// The profile against damaged or hostile save files: loading never throws, blocks or reads
// without end; whatever cannot be loaded is kept beside as "user.json.broken"; and what is
// saved can always be loaded again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/files/json_reader.h"
#include "tests/engine/services/temp_dir.h"

namespace {

namespace fs = std::filesystem;

bool logged(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"k\":";
    text += "1";
    return text + std::string(depth, '}');
}

class ProfileDamageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::FileUtils::shared().setWritablePath(dir.path());
        eng::takeLogLines();
    }
    void TearDown() override { eng::FileUtils::shared().setWritablePath(""); }

    fs::path userFile() const { return dir / "user.json"; }
    fs::path brokenFile() const { return dir / "user.json.broken"; }

    // The saved profile, parsed as strictly as a later start will parse it.
    Json::Value savedProfile() const {
        std::string text;
        EXPECT_EQ(eng::FileUtils::readRegularFile(userFile(), text), eng::ReadStatus::Ok);
        Json::Value v;
        std::string error;
        EXPECT_TRUE(eng::parseJson(text, v, &error)) << error << "\n" << text;
        return v;
    }

    TempDir dir;
};

// Things that are no profile at all: they are moved aside whole, and a new profile is saved
// in their place at once.
TEST_F(ProfileDamageTest, UnreadableProfileIsKeptAsideAndANewOneSaved) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> keptWhole;  // checks user.json.broken
        const char* reason;
    } cases[] = {
        {"directory",
         [](const fs::path& p) {
             fs::create_directory(p);
             std::ofstream(p / "inside") << "x";
         },
         [](const fs::path& p) { return fs::exists(p / "inside"); }, "directory"},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         [](const fs::path& p) { return fs::is_fifo(p); }, "not a regular file"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path& p) { return fs::read_symlink(p) == "/dev/zero"; },
         "not a regular file"},
        {"over 16 MB",
         [](const fs::path& p) {
             std::ofstream(p) << "{\"coin\": 7" << std::string(eng::kMaxFileBytes, ' ') << "}";
         },
         [](const fs::path& p) { return fs::file_size(p) == eng::kMaxFileBytes + 11; },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(userFile());
        fs::remove_all(brokenFile());
        c.make(userFile());
        ZimbleUser user;
        EXPECT_NO_THROW(user.init());
        std::vector<std::string> lines = eng::takeLogLines();
        EXPECT_TRUE(logged(lines, c.reason));
        EXPECT_TRUE(logged(lines, "kept as"));
        EXPECT_TRUE(logged(lines, "NEW USER"));
        EXPECT_TRUE(c.keptWhole(brokenFile()));
        EXPECT_TRUE(fs::is_regular_file(userFile()));
        EXPECT_EQ(savedProfile()["coin"].asInt(), 0);
    }
}

// A file that reads but does not parse: a copy is kept, the readable part loads, and the next
// save replaces the file with one that parses.
TEST_F(ProfileDamageTest, ProfileThatDoesNotParseIsCopiedAsideAndLoadsWhatItCan) {
    struct Case {
        const char* what;
        std::string text;
        int coin;  // what loads from the part before the fault
    } cases[] = {
        {"arrays a thousand deep", "{\"coin\": 40, \"x\": " + nestedArrays(1000) + "}", 40},
        {"objects a thousand deep", "{\"coin\": 41, \"x\": " + nestedObjects(1000) + "}", 41},
        {"cut short", "{\"coin\": 42, \"pop\": 3", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("user.json.broken", "an older broken profile");
        dir.write("user.json", c.text);
        ZimbleUser user;
        EXPECT_NO_THROW(user.init());
        std::vector<std::string> lines = eng::takeLogLines();
        EXPECT_TRUE(logged(lines, "Json::Reader Parse error!"));
        EXPECT_TRUE(logged(lines, "EXISTING USER"));
        EXPECT_EQ(readWholeFile(brokenFile()), c.text) << "one copy kept: the newest";
        EXPECT_EQ(readWholeFile(userFile()), c.text) << "left until the next save";
        EXPECT_EQ(user.coin, c.coin);
        user.writeFile();
        EXPECT_EQ(savedProfile()["coin"].asInt(), c.coin);
        EXPECT_EQ(readWholeFile(brokenFile()), c.text);
    }
}

// A number that does not fit its field keeps the default, and nothing non-finite is saved:
// jsoncpp writes infinity as 1e+9999, which no reader takes back.
TEST_F(ProfileDamageTest, NumbersThatDoNotFitKeepTheirDefaults) {
    dir.write("user.json",
              "{\"sfx\": 1e39, \"volume\": -1e39, \"coin\": 1e10, \"pop\": 12, "
              "\"mode1_best\": 3000000000}");
    ZimbleUser user;
    user.init();
    std::vector<std::string> lines = eng::takeLogLines();
    EXPECT_TRUE(logged(lines, "\"sfx\" is out of range"));
    EXPECT_TRUE(logged(lines, "\"volume\" is out of range"));
    EXPECT_TRUE(logged(lines, "\"coin\" is not a 32-bit integer"));
    EXPECT_FLOAT_EQ(user.sfx, 0.5f);
    EXPECT_FLOAT_EQ(user.volume, 0.5f);
    EXPECT_EQ(user.coin, 0);
    EXPECT_EQ(user.mode1Best, 0);
    EXPECT_EQ(user.pop, 12);
    user.writeFile();
    Json::Value saved = savedProfile();
    EXPECT_EQ(saved["sfx"].asDouble(), 0.5);
    EXPECT_EQ(saved["volume"].asDouble(), 0.5);

    // Fields set out of range in memory are saved as their defaults too.
    for (float bad : {INFINITY, -INFINITY, NAN}) {
        user.volume = bad;
        user.sfx = 0.0f;
        user.writeFile();
        saved = savedProfile();
        EXPECT_EQ(saved["volume"].asDouble(), 0.5) << bad;
        EXPECT_EQ(saved["sfx"].asDouble(), 0.0);
    }
}

// Temporaries of killed saves are cleared at start; the profile itself loads as it was.
TEST_F(ProfileDamageTest, StartRemovesTemporariesOfKilledSaves) {
    dir.write("user.json", "{\"coin\": 9}");
    dir.write(".user.json.Xy12Ab", "{\"coin\": ");
    dir.write(".user.json.Q9w8E7", "");
    ZimbleUser user;
    user.init();
    EXPECT_EQ(user.coin, 9);
    EXPECT_FALSE(fs::exists(dir / ".user.json.Xy12Ab"));
    EXPECT_FALSE(fs::exists(dir / ".user.json.Q9w8E7"));
    EXPECT_TRUE(logged(eng::takeLogLines(), "interrupted save"));
}

}  // namespace
