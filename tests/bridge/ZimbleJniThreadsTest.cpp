// The activity's thread sets the sign-in flags while the engine's thread keeps changing and
// saving the profile: the saves never overlap (ThreadSanitizer build) and the last flag wins.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "jni/ZimbleJniNative.h"

namespace {

Json::Value load(const std::filesystem::path& file) {
    Json::Value v;
    std::ifstream in(file);
    EXPECT_TRUE(Json::Reader().parse(in, v, false)) << "a whole file after every save";
    return v;
}

TEST(ZimbleJniThreads, FlagSavesFromTheActivityThreadNeverOverlapTheEngineSaves) {
    char tmpl[] = "/tmp/zimble-flags-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    eng::setLogQuiet(true);
    eng::FileUtils::shared().setWritablePath(dir.string());

    std::atomic<bool> started{false};
    std::thread activity([&] {
        started = true;
        for (int i = 0; i < 60; ++i) {
            // The first call may be the one that creates the profile.
            ZIMBLE_JNI_METHOD(updateRefuseGoogle)(nullptr, nullptr, i % 2 ? 2 : 0);
            ZIMBLE_JNI_METHOD(updateLoginGoogle)(nullptr, nullptr, i % 3 == 0);
            EXPECT_EQ(ZIMBLE_JNI_METHOD(isRefuseGoogle)(nullptr, nullptr),
                      i % 2 ? JNI_TRUE : JNI_FALSE);
        }
        ZIMBLE_JNI_METHOD(updateRefuseGoogle)(nullptr, nullptr, 1);
        ZIMBLE_JNI_METHOD(updateLoginGoogle)(nullptr, nullptr, 1);
    });
    while (!started) std::this_thread::yield();
    ZimbleUser* user = ZimbleUser::sharedUser();
    for (int i = 0; i < 60; ++i) {
        user->coin = i;
        user->setLevel(i % 5, i);
        user->writeFile();
        EXPECT_TRUE(load(dir / "user.json").isObject());
    }
    activity.join();

    // The engine's frame loop is not running now: the flags are in the file already.
    Json::Value saved = load(dir / "user.json");
    EXPECT_TRUE(saved["isRefuseGoogle"].asBool());
    EXPECT_TRUE(saved["isLoginGoogle"].asBool());
    // And the engine's next save keeps them, with its own fields.
    user->writeFile();
    saved = load(dir / "user.json");
    EXPECT_TRUE(saved["isRefuseGoogle"].asBool());
    EXPECT_TRUE(saved["isLoginGoogle"].asBool());
    EXPECT_EQ(saved["coin"].asInt(), 59);
    EXPECT_EQ(saved["scoreRecord"].size(), 5u);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename(), "user.json") << "no temporary file is left";
    }
    eng::FileUtils::shared().setWritablePath("");
    std::filesystem::remove_all(dir);
}

}  // namespace
