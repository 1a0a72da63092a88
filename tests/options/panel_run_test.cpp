// The pause panel in the built `zimble` runner, headless, as its dumps show it: the panel's
// type, confirmation and toggle looks, the tutorial's page, and the pause that a trip to the
// background leaves.
#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "tests/support/runner_scratch.h"

namespace {

class PanelRun : public runner_scratch::RunnerScratch {
  protected:
    int runScript(const std::string& script) {
        return runZimble(ZIMBLE_BINARY, std::string("--seed 3 --script '") + ZIMBLE_OPTION_SCRIPTS +
                                            "/" + script + "'");
    }
};

const Json::Value* ofClass(const Json::Value& node, const std::string& name) {
    return runner_scratch::nodeOfClass(node, name);
}

TEST_F(PanelRun, DumpsShowThePausePanelItsConfirmationAndTheTutorial) {
    ASSERT_EQ(runScript("pause_panel.txt"), 0) << output();

    Json::Value paused = dump("paused.json");
    const Json::Value* game = ofClass(paused["scene"], "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE((*game)["frozen"].asBool());
    EXPECT_TRUE((*game)["flow"]["paused"].asBool());
    const Json::Value* panel = ofClass(paused["scene"], "ZimbleOption");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ((*panel)["optionType"].asInt(), 1);
    EXPECT_EQ((*panel)["z"].asInt(), 999);
    EXPECT_FALSE((*panel)["confirm"]["shown"].asBool());
    EXPECT_TRUE((*panel)["music"]["on"].asBool());
    EXPECT_EQ((*panel)["music"]["image"].asString(), "option/option_music1.png");
    EXPECT_EQ((*panel)["sound"]["image"].asString(), "option/option_sound1.png");

    Json::Value confirm = dump("confirm.json");
    panel = ofClass(confirm["scene"], "ZimbleOption");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE((*panel)["confirm"]["shown"].asBool());
    EXPECT_EQ((*panel)["confirm"]["for"].asString(), "menu");

    Json::Value tutorial = dump("tutorial.json");
    EXPECT_EQ(tutorial["stack"].asInt(), 2);
    const Json::Value* pages = ofClass(tutorial["scene"], "ZimbleTutorial");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ((*pages)["page"].asInt(), 2);
    EXPECT_EQ((*pages)["picture"].asString(), "tutorial/tutorial_2.png");
    EXPECT_TRUE((*pages)["nextVisible"].asBool());

    // Back from the tutorial: the same paused game, its panel and confirmation still up.
    Json::Value back = dump("back.json");
    EXPECT_EQ(back["stack"].asInt(), 1);
    panel = ofClass(back["scene"], "ZimbleOption");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE((*panel)["confirm"]["shown"].asBool());
    EXPECT_EQ(back["audio"]["music"].asString(), "sound/mode1_sound.mp3");
    EXPECT_TRUE(back["audio"]["playing"].asBool());

    Json::Value resumed = dump("resumed.json");
    game = ofClass(resumed["scene"], "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE((*game)["frozen"].asBool());
    EXPECT_EQ(ofClass(resumed["scene"], "ZimbleOption"), nullptr);

    // A trip to the background brings the game back paused.
    Json::Value background = dump("background.json");
    game = ofClass(background["scene"], "ZimbleScene");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE((*game)["frozen"].asBool());
    // The 30 frames after coming back did not count as play.
    const Json::Value* before = ofClass(resumed["scene"], "ZimbleScene");
    EXPECT_NEAR((*game)["playTime"].asDouble(), (*before)["playTime"].asDouble(), 0.02);
    panel = ofClass(background["scene"], "ZimbleOption");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ((*panel)["optionType"].asInt(), 1);
    bool said = false;
    for (const Json::Value& line : background["log"]) {
        said = said || line.asString() == "Paused on entering the background";
    }
    EXPECT_TRUE(said);
}

}  // namespace
