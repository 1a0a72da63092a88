#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Classes/ZimbleHttp.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "engine/platform/director.h"
#include "engine/platform/platform_calls.h"
#include "tests/engine/services/loopback_server.h"
#include "tests/game/game_world.h"
#include "tests/ranking/fake_bridge.h"

// A headless world with a ranking server of its own on 127.0.0.1: the client posts to its
// "/postranking", the device identifier is "ABC123", the profile holds the ranks 11, 22 and 33
// (saved), and the main menu of a returning player runs.
class RankingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world::reset();
        eng::HttpClient::shared().restart();
        eng::HttpClient::shared().setTimeoutForConnect(2);
        eng::HttpClient::shared().setTimeoutForRead(2);
        ZimbleHttp::setEndpoint(server.url("/postranking"));
        setTestDeviceId("ABC123");
        storeRanks(11, 22, 33);
        http()->takeActivity();
        user()->watchedStory = true;  // a returning player: no story over the menu
        eng::Director::shared().runWithScene(ZimbleMenu::scene());
        world::frames(1);
        eng::takeLogLines();
        eng::takePlatformCalls();
    }
    void TearDown() override {
        eng::HttpClient::shared().restart();
        ZimbleHttp::setEndpoint("");
        setTestDeviceId("ABC123");
    }

    static ZimbleHttp* http() { return ZimbleHttp::sharedHttp(); }
    static ZimbleUser* user() { return ZimbleUser::sharedUser(); }

    static void storeRanks(int classic, int blitz, int third) {
        user()->mode1Rank = classic;
        user()->mode2Rank = blitz;
        user()->mode3Rank = third;
        user()->writeFile();
    }
    static std::vector<int> ranks() {
        return {user()->mode1Rank, user()->mode2Rank, user()->mode3Rank};
    }
    static std::string profileText() {
        std::ifstream in(world::profilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs engine frames (the HTTP client hands its replies over in them) until every post has
    // had its reply handled; false if that takes longer than `limit` of real time.
    bool awaitReplies(std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (http()->outstanding() > 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world::frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Whether a log line since the last call holds `part`; `lines` gets them all.
    static bool loggedPart(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    static std::string joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }

    loopback::Server server;
};
