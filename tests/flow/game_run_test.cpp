// Whole games in the built `zimble` runner, headless: the scripts under scripts/ start a mode
// from the main menu, make no move and dump the game at each stage up to the summary.
#include <gtest/gtest.h>
#include <json/value.h>

#include <functional>
#include <string>

#include "tests/support/runner_scratch.h"

namespace {

// Each test runs a script once to its end and then reads the dumps it left, one file per stage.
class GameRun : public runner_scratch::RunnerScratch {
  protected:
    // Runs `script` (a file under scripts/) with the dumps written to the scratch directory.
    int runScript(const std::string& script) {
        // The options travel as one string, hence the single quotes around the script's path. The
        // seed is fixed so that a repeated run starts from the same random source.
        return runZimble(ZIMBLE_BINARY, std::string("--seed 7 --script '") + ZIMBLE_FLOW_SCRIPTS +
                                            "/" + script + "'");
    }
};

using runner_scratch::findNode;
using runner_scratch::logged;

// The result points into `state`, so the dump has to stay in a variable for as long as the node is
// used; it is null when no such node is found.
const Json::Value* ofClass(const Json::Value& state, const std::string& name) {
    return runner_scratch::nodeOfClass(state["scene"], name);
}

bool hasLabel(const Json::Value& state, const std::string& text) {
    return findNode(state["scene"], [&](const Json::Value& n) {
               return n["class"].asString() == "LabelTTF" && n["text"].asString() == text;
           }) != nullptr;
}

// Writes the calls in order as "name(a, b) " with a space after each, so one string comparison
// checks names, arguments and order together. The expected strings therefore end in a space.
std::string platformCalls(const Json::Value& state) {
    std::string out;
    for (const Json::Value& call : state["platform"]) {
        out += call["name"].asString() + "(";
        for (Json::ArrayIndex i = 0; i < call["args"].size(); ++i) {
            // asString also turns numbers into text, so numeric and string arguments can be
            // written the same way.
            out += (i ? ", " : "") + call["args"][i].asString();
        }
        out += ") ";
    }
    return out;
}

// The summary's shown values and the checks both modes share once the game is over.
void expectSummary(const Json::Value& state, int mode, const std::string& seconds) {
    const Json::Value* game = ofClass(state, "ZimbleScene");
    // A failed ASSERT leaves only this helper; the test that called it goes on with its next line.
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE((*game)["gameOver"].asBool());
    // The delay is positive while "Time's up!" is showing and reads -1 once the summary has taken
    // over.
    EXPECT_DOUBLE_EQ((*game)["gameOverDelay"].asDouble(), -1);
    EXPECT_FALSE((*game)["flow"]["stepScheduled"].asBool());
    const Json::Value* summary = ofClass(state, "ZimbleSummary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ((*summary)["gameMode"].asInt(), mode);
    EXPECT_EQ((*summary)["score"].asInt(), 0);
    // The field holds bare seconds while the label shows a unit, so "48" gets its "s" here and can
    // be compared with the same text as the label.
    EXPECT_EQ((*summary)["elapsedTime"].asString() + "s", seconds);
    EXPECT_EQ((*summary)["z"].asInt(), 999);
    // At y 0 the summary has finished coming down.
    EXPECT_DOUBLE_EQ((*summary)["y"].asDouble(), 0);
}

TEST_F(GameRun, ClassicGameRunsFromItsLevelCardToTheSummary) {
    ASSERT_EQ(runScript("classic_game.txt"), 0) << output();

    Json::Value card = dump("classic_1_card.json");
    const Json::Value* game = ofClass(card, "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE((*game)["frozen"].asBool());
    // The Classic clock starts at 50 rather than 0, so every later comparison with the play time
    // has to take 50 off first.
    EXPECT_DOUBLE_EQ((*game)["gameTime"].asDouble(), 50);
    EXPECT_EQ(card["audio"]["music"].asString(), "sound/mode1_sound.mp3");
    EXPECT_TRUE(card["audio"]["playing"].asBool());
    // The card is known by its shape: a sprite at z 1 with a left-anchored LEVEL label somewhere
    // below it.
    const Json::Value* levelCard = findNode(card["scene"], [](const Json::Value& n) {
        return n["z"].asInt() == 1 &&
               findNode(n,
                        [](const Json::Value& m) {
                            return m["text"].asString() == "LEVEL" &&
                                   m["anchor"][0].asDouble() == 0 &&
                                   m["class"].asString() == "LabelTTF";
                        }) != nullptr &&
               n["class"].asString() == "Sprite";
    });
    EXPECT_NE(levelCard, nullptr) << "the level card";

    Json::Value playing = dump("classic_2_playing.json");
    // `game` has to be looked up again in each dump; the old pointer would still show the values
    // of the stage before.
    game = ofClass(playing, "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE((*game)["frozen"].asBool());
    EXPECT_GT((*game)["gameTime"].asDouble(), 50);
    // The clock advances by pace times the seconds played, so what it has gained over 50 must
    // equal playTime * pace.
    EXPECT_NEAR((*game)["gameTime"].asDouble() - 50,
                (*game)["playTime"].asDouble() * (*game)["flow"]["pace"].asDouble(), 1e-3);

    Json::Value alert = dump("classic_3_alert.json");
    game = ofClass(alert, "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE((*game)["flow"]["alerting"].asBool());
    EXPECT_EQ((*game)["score"].asInt(), 0) << "no move was made";
    int alerts = 0;
    for (const Json::Value& e : alert["audio"]["effects"]) {
        // The comparison counts as 1 or 0, which makes the sum the number of alert sounds played
        // so far.
        alerts += e["file"].asString() == "sound/alert.mp3";
    }
    EXPECT_GE(alerts, 5);

    Json::Value timeout = dump("classic_4_timeout.json");
    game = ofClass(timeout, "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(logged(timeout, "timeout calling"));
    EXPECT_GT((*game)["gameOverDelay"].asDouble(), 0);
    EXPECT_LE((*game)["flow"]["remaining"].asDouble(), 0);
    // Time runs out after about 47.3 s of play, then the delay counts down from 1.5. With 1.0 s of
    // delay left, the play time is 47.3 + 0.5 = 47.8.
    EXPECT_NEAR((*game)["playTime"].asDouble(), 47.3 + 1.5 - (*game)["gameOverDelay"].asDouble(),
                0.05);
    EXPECT_TRUE(hasLabel(timeout, "Time's up!"));

    Json::Value summary = dump("classic_5_summary.json");
    // 47.3 s of play and the 1.5 s delay make 48.8 s, which is shown cut to whole seconds as 48.
    expectSummary(summary, 0, "48s");
    // The leaderboard call carries the mode and then the score, and comes after the advertisement.
    EXPECT_EQ(platformCalls(summary), "showFullAds(gamegift) updateLeaderboard(0, 0) ");
    EXPECT_FALSE(hasLabel(summary, "Time's up!"));

    Json::Value values = dump("classic_6_values.json");
    expectSummary(values, 0, "48s");
    const Json::Value& shown = (*ofClass(values, "ZimbleSummary"))["shown"];
    EXPECT_EQ(shown["score"].asString(), "0");
    EXPECT_EQ(shown["best"].asString(), "0");
    EXPECT_EQ(shown["pop"].asString(), "0");
    EXPECT_EQ(shown["elapsedTime"].asString(), "48s");
    EXPECT_FALSE((*ofClass(values, "ZimbleSummary"))["award"].asBool()) << "0 is no new best";
}

TEST_F(GameRun, BlitzGameRunsItsMinuteAndEndsInTheSummary) {
    ASSERT_EQ(runScript("blitz_game.txt"), 0) << output();

    Json::Value ready = dump("blitz_1_ready.json");
    const Json::Value* game = ofClass(ready, "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE((*game)["frozen"].asBool());
    EXPECT_DOUBLE_EQ((*game)["gameTime"].asDouble(), 0);
    // The limit is 60 with the clock starting at 0, so Blitz lasts its full minute.
    EXPECT_DOUBLE_EQ((*game)["flow"]["timeLimit"].asDouble(), 60);
    EXPECT_TRUE(hasLabel(ready, "Ready? Go!"));

    Json::Value playing = dump("blitz_2_playing.json");
    game = ofClass(playing, "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE((*game)["frozen"].asBool());
    // The clock is plain seconds of play.
    EXPECT_NEAR((*game)["gameTime"].asDouble(), (*game)["playTime"].asDouble(), 1e-3);
    EXPECT_GT((*game)["gameTime"].asDouble(), 28);

    Json::Value timeout = dump("blitz_3_timeout.json");
    game = ofClass(timeout, "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(logged(timeout, "timeout calling"));
    EXPECT_GT((*game)["gameOverDelay"].asDouble(), 0);
    // The same sum as in Classic with 60 s of play: when 0.5 s of the delay is left, the play time
    // is 60 + 1.0 = 61.
    EXPECT_NEAR((*game)["playTime"].asDouble(), 60 + 1.5 - (*game)["gameOverDelay"].asDouble(),
                0.05);
    EXPECT_TRUE(hasLabel(timeout, "Time's up!"));

    Json::Value summary = dump("blitz_4_summary.json");
    // 60 s of play and the 1.5 s delay make 61.5 s, shown as 61.
    expectSummary(summary, 1, "61s");
    EXPECT_EQ(platformCalls(summary), "showFullAds(gamegift) updateLeaderboard(1, 0) ");

    Json::Value values = dump("blitz_5_values.json");
    const Json::Value& shown = (*ofClass(values, "ZimbleSummary"))["shown"];
    EXPECT_EQ(shown["score"].asString(), "0");
    EXPECT_EQ(shown["elapsedTime"].asString(), "61s");
}

}  // namespace
