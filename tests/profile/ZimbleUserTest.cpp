/*
 * Exercises loading and saving of the player's profile on real files. The fixture points the
 * engine's writable path at a fresh directory, so that ZimbleUser reads and writes user.json
 * there. A test puts a prepared file in place or none, calls init(), and checks the fields and the
 * log; after a save it parses the file again or compares its bytes. Since taking the log lines
 * also empties the log, each check sees what was logged since the last take.
 */
#include <gtest/gtest.h>
#include <json/reader.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons rely on.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Json::Value parseFile(const fs::path& path) {
    Json::Value v;
    std::ifstream in(path, std::ios::binary);
    Json::Reader().parse(in, v, false);
    return v;
}

bool logged(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A fresh writable directory for each test, removed afterwards.
class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zimble-profile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        eng::setLogQuiet(true);
        eng::FileUtils::shared().setWritablePath(dir_.string());
        eng::takeLogLines();
    }
    // The engine is turned away from the directory before it is deleted.
    void TearDown() override {
        eng::FileUtils::shared().setWritablePath("");
        fs::remove_all(dir_);
    }
    fs::path userFile() const { return dir_ / "user.json"; }
    // copy_file throws when the target exists, so a test that uses several fixtures must remove
    // user.json in between.
    void useFixture(const std::string& name) {
        fs::copy_file(fs::path(ZIMBLE_PROFILE_FIXTURES) / name, userFile());
    }

    fs::path dir_;
};

TEST_F(ProfileTest, NoFileCreatesAndSavesANewProfile) {
    ZimbleUser user;
    user.init();
    EXPECT_TRUE(logged(eng::takeLogLines(), "NEW USER"));
    ASSERT_TRUE(fs::exists(userFile()));

    Json::Value saved = parseFile(userFile());
    EXPECT_EQ(saved["achievement"].asString(), std::string(14, 'N'));
    EXPECT_EQ(saved["volume"].asDouble(), 0.5);
    EXPECT_EQ(saved["sfx"].asDouble(), 0.5);
    for (const char* key :
         {"mode1_item1", "mode1_item2", "mode1_item3", "mode1_item4", "mode1_rank", "mode2_rank",
          "mode3_rank", "mode1_best", "mode2_best", "mode3_best", "coin", "pop"}) {
        // The type is checked as well as the value because a missing member would also read as 0.
        // Only isInt() shows that the key was written.
        EXPECT_TRUE(saved[key].isInt()) << key;
        EXPECT_EQ(saved[key].asInt(), 0) << key;
    }
    for (const char* key : {"watchedStory", "likeUser", "isRefuseGoogle", "isLoginGoogle"}) {
        EXPECT_TRUE(saved[key].isBool() && !saved[key].asBool()) << key;
    }
    EXPECT_TRUE(saved["submitScore"].isArray() && saved["submitScore"].empty());
    EXPECT_TRUE(saved["scoreRecord"].isArray() && saved["scoreRecord"].empty());
    EXPECT_FALSE(saved["sinceDate"].asString().empty());
    // A new profile is stamped once: both dates hold the same text, and the field in memory
    // matches the file.
    EXPECT_EQ(saved["sinceDate"], saved["lastUpdate"]);
    EXPECT_EQ(user.sinceDate, saved["sinceDate"].asString());
}

// One fixture file each, and what the loaded profile must hold.
struct LoadCase {
    const char* fixture;
    std::function<void(const ZimbleUser&)> check;
    const char* logPart;  // a line that must be logged, or null
};

TEST_F(ProfileTest, LoadsEachFixtureSoundly) {
    const std::string n14(14, 'N');
    // Each check runs on a freshly loaded profile. A short achievement text is filled up with N to
    // 14 characters, so Y becomes Y and thirteen N; one of 20 characters is kept whole.
    const LoadCase cases[] = {
        {"achievement_short.json",
         [](const ZimbleUser& u) { EXPECT_EQ(u.achievement, "Y" + std::string(13, 'N')); },
         nullptr},
        {"achievement_long.json",
         [](const ZimbleUser& u) { EXPECT_EQ(u.achievement, "YNYNYNYNYNYNYNYNYNYN"); }, nullptr},
        {"negatives.json",
         [](const ZimbleUser& u) {
             // The limit at zero is not general: an item, a rank and a best score come out as 0,
             // while coin and pop keep their negative values.
             EXPECT_EQ(u.mode1Item1, 4);
             EXPECT_EQ(u.mode1Item2, 0);
             EXPECT_EQ(u.mode2Rank, 0);
             EXPECT_EQ(u.mode3Best, 0);
             EXPECT_EQ(u.coin, -3);
             EXPECT_EQ(u.pop, -5);
         },
         nullptr},
        {"score_record_object.json",
         [](const ZimbleUser& u) {
             EXPECT_TRUE(u.scoreRecords.empty());
             EXPECT_TRUE(u.submitScores.empty());
             // -1 means that no record exists for the level, which sets it apart from a score of
             // 0.
             EXPECT_EQ(u.getLevel(3), -1);
         },
         nullptr},
        {"bad_entries.json",
         [](const ZimbleUser& u) {
             // A failing ASSERT returns from this lambda only, which is enough to keep the
             // indexing below from running past the end.
             ASSERT_EQ(u.submitScores.size(), 2u);
             EXPECT_EQ(u.submitScores[0]->level, 2);
             EXPECT_EQ(u.submitScores[0]->score, 30);
             EXPECT_EQ(u.submitScores[0]->sinceDate, "a");
             EXPECT_EQ(u.submitScores[1]->level, 0);  // "two" is no number
             EXPECT_EQ(u.submitScores[1]->score, 5);
             // Non-objects, a numeric name and a 128-character name are dropped; a
             // 127-character name fits.
             ASSERT_EQ(u.scoreRecords.size(), 2u);
             // The name sits in a fixed array whose last usable index is 127. With 127 characters
             // the closing null takes that place, so a name of 128 has no room for it.
             EXPECT_EQ(std::string(u.scoreRecords[0]->level), std::string(127, 'l'));
             EXPECT_EQ(u.scoreRecords[0]->score, 60);
             EXPECT_EQ(u.scoreRecords[0]->level[127], '\0');
             EXPECT_EQ(u.getLevel(3), 70);
         },
         "level name of 128 characters is too long"},
        {"wrong_types.json",
         [n14](const ZimbleUser& u) {
             EXPECT_FALSE(u.watchedStory);
             EXPECT_EQ(u.volume, 0.5f);
             // A wrong type does not always give the new profile's value: volume falls back to
             // 0.5, but sfx becomes 0.
             EXPECT_EQ(u.sfx, 0.0f);
             EXPECT_EQ(u.coin, 0);
             EXPECT_EQ(u.mode1Best, 0);
             EXPECT_EQ(u.achievement, n14);
         },
         "\"coin\" is not a 32-bit integer"},
        {"root_array.json",
         [n14](const ZimbleUser& u) {
             EXPECT_EQ(u.achievement, n14);
             EXPECT_EQ(u.volume, 0.5f);
         },
         "the root is not an object"},
        {"malformed.json",
         [n14](const ZimbleUser& u) {
             EXPECT_EQ(u.achievement, n14);
             EXPECT_EQ(u.mode1Best, 0);
         },
         "Json::Reader Parse error!"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        fs::remove(userFile());
        useFixture(c.fixture);
        // The text is kept from before init() to show that loading leaves the file alone, even
        // when values were corrected in memory.
        const std::string before = readText(userFile());
        ZimbleUser user;
        user.init();
        std::vector<std::string> lines = eng::takeLogLines();
        EXPECT_TRUE(logged(lines, "EXISTING USER"));
        if (c.logPart) {
            EXPECT_TRUE(logged(lines, c.logPart)) << c.logPart;
        }
        c.check(user);
        EXPECT_EQ(readText(userFile()), before) << "loading must not save";
    }
}

// Everything loaded is saved again in the styled writer's layout, unknown members aside.
TEST_F(ProfileTest, SavedFileIsByteExactApartFromItsTimeStamp) {
    useFixture("full.json");
    ZimbleUser user;
    user.init();
    user.writeFile();

    std::string text = readText(userFile());
    // This is the styled writer's form of a member: three spaces of indent and a space on both
    // sides of the colon. A change of layout makes the search fail.
    const std::string key = "   \"lastUpdate\" : \"";
    size_t start = text.find(key);
    ASSERT_NE(start, std::string::npos);
    start += key.size();
    size_t end = text.find('"', start);
    const std::string stamp = text.substr(start, end - start);
    EXPECT_NE(stamp, "Mon Dec 21 10:00:00 2026");
    EXPECT_FALSE(stamp.empty());
    // The time differs from run to run, so it is swapped for the marker that the expected file
    // holds in the same place. Everything else must match byte for byte.
    text.replace(start, end - start, "@SAVE_TIME@");
    EXPECT_EQ(text, readText(fs::path(ZIMBLE_PROFILE_FIXTURES) / "full_saved.json"));
    EXPECT_EQ(user.lastUpdate, "Mon Dec 21 10:00:00 2026") << "the field keeps the loaded time";

    // Loading the saved file gives the same profile again.
    ZimbleUser again;
    again.init();
    EXPECT_EQ(again.coin, 99999999);
    EXPECT_EQ(again.getLevel(2), 800);
    ASSERT_EQ(again.submitScores.size(), 1u);
    EXPECT_EQ(again.submitScores[0]->score, 1200);
    EXPECT_TRUE(again.likeUser);
    EXPECT_EQ(again.mode3Best, 7);
}

TEST_F(ProfileTest, SetLevelKeepsTheBestScoreAndTheFirstDate) {
    ZimbleUser user;
    user.init();
    EXPECT_EQ(user.getLevel(3), -1);
    user.setLevel(3, 500);
    // A marker takes the place of the real date, because two calls within one second could give
    // equal dates and hide an overwrite.
    user.scoreRecords.back()->sinceDate = "first";
    // 200 is below the stored 500, so neither the score nor the number of records changes. The
    // later 900 is higher and replaces the score in the same record.
    user.setLevel(3, 200);
    ASSERT_EQ(user.scoreRecords.size(), 1u);
    EXPECT_STREQ(user.scoreRecords[0]->level, "level_3");
    EXPECT_EQ(user.getLevel(3), 500);
    user.setLevel(3, 900);
    EXPECT_EQ(user.getLevel(3), 900);
    EXPECT_EQ(user.scoreRecords[0]->sinceDate, "first");
    // The smallest int is written as a difference because 2147483648 itself does not fit an int.
    // Its name has the minus sign after the underscore.
    user.setLevel(-2147483647 - 1, 1);
    EXPECT_STREQ(user.scoreRecords[1]->level, "level_-2147483648");
    EXPECT_EQ(user.getLevel(-2147483647 - 1), 1);
    EXPECT_EQ(user.getLevel(4), -1);
}

// A save that fails half-way (here the file-size limit stops the write) leaves the old
// profile whole and loadable, and is logged.
TEST_F(ProfileTest, FailedSaveKeepsTheOldFile) {
    useFixture("full.json");
    const std::string before = readText(userFile());
    ZimbleUser user;
    user.init();
    user.coin = 7;

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file-size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write returns an error instead, so this must come before the limit is
    // set.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, to 64 bytes, which is less than the profile needs. The hard
    // limit stays, so the old value can be set again without special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    user.writeFile();
    // The limit holds for the whole process, so it is lifted before anything else writes a file,
    // and the signal handler is put back after it.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(logged(eng::takeLogLines(), "the profile could not be saved"));
    EXPECT_EQ(readText(userFile()), before);
    EXPECT_EQ(user.coin, 7);
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename(), "user.json") << "no temporary file is left";
    }
    // A second object reads what is really on disk: 99999999 from the fixture, not the unsaved 7
    // that the first object still holds.
    ZimbleUser reloaded;
    reloaded.init();
    EXPECT_EQ(reloaded.coin, 99999999);

    // The next save goes through.
    user.writeFile();
    EXPECT_EQ(parseFile(userFile())["coin"].asInt(), 7);
}

// A crash between writing the temporary file and renaming it leaves that file beside the old
// profile: the profile still loads from the old file, and the next save replaces it.
TEST_F(ProfileTest, SaveInterruptedBeforeTheRenameLeavesTheOldProfile) {
    useFixture("full.json");
    {
        // The inner block closes the stream, so the half-written text is on disk before init()
        // runs. Its coin of 1 differs from the fixture's 99999999, which shows which file was
        // loaded.
        std::ofstream tmp(dir_ / ".user.json.Ab12Cd", std::ios::binary);
        tmp << "{\n   \"coin\" : 1";
    }
    ZimbleUser user;
    user.init();
    EXPECT_EQ(user.coin, 99999999);
    EXPECT_EQ(user.getLevel(1), 300);
    user.coin = 5;
    user.writeFile();
    EXPECT_EQ(parseFile(userFile())["coin"].asInt(), 5);
}

// The sign-in flags saved through their setters reach the file with the profile as last saved.
TEST_F(ProfileTest, FlagSaveWritesTheLastSavedProfileWithTheFlag) {
    useFixture("full.json");
    ZimbleUser user;
    user.init();
    user.coin = 1;  // not saved yet: the flag's save does not read the engine's fields
    // The setter saves by itself, without writeFile(). It adds the flag to the profile as last
    // saved, so the file keeps coin 99999999 although the field is 1, and gets a new time stamp.
    user.setRefuseGoogle(true);
    Json::Value saved = parseFile(userFile());
    EXPECT_TRUE(saved["isRefuseGoogle"].asBool());
    EXPECT_TRUE(saved["isLoginGoogle"].asBool());
    EXPECT_EQ(saved["coin"].asInt(), 99999999);
    EXPECT_EQ(saved["scoreRecord"].size(), 2u);
    EXPECT_NE(saved["lastUpdate"].asString(), "Mon Dec 21 10:00:00 2026");
    EXPECT_TRUE(user.refuseGoogle());

    user.setLoginGoogle(false);
    // A full save takes the fields as they are now, so coin 1 reaches the file at last. Both flags
    // go with it: the refusal set earlier stays true beside the new false.
    user.writeFile();
    saved = parseFile(userFile());
    EXPECT_TRUE(saved["isRefuseGoogle"].asBool());
    EXPECT_FALSE(saved["isLoginGoogle"].asBool());
    EXPECT_EQ(saved["coin"].asInt(), 1);
}

}  // namespace
