// Playing by the keys and the gamepad in the built `zimble` runner, headless: the board's
// cursor, the hint and pause keys, the back key and the menus' buttons, all through the
// runner's `key` and `pad` commands.
#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/runner_scratch.h"

namespace {

// A Blitz board without a line where swapping (3, 4) with (4, 4) lines up row 4's columns
// 1 to 3. Rows top (7) first.
const char* kBoard =
    "board 3,4,5,1,2,3,7,7/2,3,4,5,1,7,2,3/1,2,3,4,5,1,2,3/5,6,6,3,6,5,1,2/"
    "4,5,1,2,3,4,5,1/3,4,5,1,2,3,4,5/2,3,4,5,1,2,3,4/1,2,3,4,5,1,2,3\n";

// A new profile's first menu shows the story: a tap closes it.
const char* kPastStory = "frames 2\ntap 160 256\nframes 2\n";

// From the menu into a Blitz game on kBoard, past its ready popup.
std::string blitzOnBoard() {
    return std::string(kPastStory) + "tap 240 206\nframes 1\n" + kBoard + "wait 3\n";
}

const Json::Value& ofClass(const Json::Value& state, const std::string& name) {
    static const Json::Value kNone;
    const Json::Value* n = runner_scratch::nodeOfClass(state["scene"], name);
    return n ? *n : kNone;
}

std::string cellText(const Json::Value& cell) {
    if (!cell.isArray()) return "none";
    return std::to_string(cell[0].asInt()) + "," + std::to_string(cell[1].asInt());
}

class KeysGame : public runner_scratch::RunnerScratch {
  protected:
    // Runs `script` headless; dumps land in the scratch folder.
    void run(const std::string& script) {
        std::ofstream(dir_ + "/script.txt") << script;
        ASSERT_EQ(runZimble(ZIMBLE_BINARY, "--seed 3 --script script.txt"), 0) << output();
    }
};

TEST_F(KeysGame, CursorSelectsAndSwapsByTheTouchRulesWithKeysOrPad) {
    // The same three presses on the keyboard and on a pad: show, select, swap right.
    struct Case {
        const char* name;
        std::vector<std::string> presses;
    };
    const std::vector<Case> cases = {
        {"keys", {"key RIGHT", "key RETURN", "key RIGHT"}},
        {"pad", {"pad DPAD_RIGHT", "pad A", "pad DPAD_RIGHT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(blitzOnBoard() + "dump start.json\n" + c.presses[0] + "\nframes 1\ndump shown.json\n" +
            c.presses[1] + "\nframes 1\ndump selected.json\n" + c.presses[2] +
            "\nwait 1.5\ndump swapped.json\n");
        const Json::Value start = dump("start.json"), shown = dump("shown.json"),
                          selected = dump("selected.json"), swapped = dump("swapped.json");
        EXPECT_FALSE(ofClass(start, "ZimbleCursor")["shown"].asBool());
        // The first press shows the cursor on (3, 4) without moving it.
        EXPECT_TRUE(ofClass(shown, "ZimbleCursor")["shown"].asBool());
        EXPECT_EQ(cellText(ofClass(shown, "ZimbleCursor")["cell"]), "3,4");
        EXPECT_EQ(cellText(ofClass(shown, "ZimbleScene")["focusedHead"]), "none");
        EXPECT_EQ(cellText(ofClass(selected, "ZimbleScene")["focusedHead"]), "3,4");
        // The swap made the line: points, and the cursor went along with the piece.
        EXPECT_GT(ofClass(swapped, "ZimbleScene")["score"].asInt(), 0);
        EXPECT_EQ(cellText(ofClass(swapped, "ZimbleCursor")["cell"]), "4,4");
        EXPECT_EQ(cellText(ofClass(swapped, "ZimbleScene")["focusedHead"]), "none");
    }
}

TEST_F(KeysGame, ReturnTwiceDeselectsAndTheMouseHidesTheCursor) {
    run(blitzOnBoard() +
        "key UP\nkey RETURN\nframes 1\ndump on.json\nkey RETURN\nframes 1\ndump off.json\n"
        "tap 160 20\nframes 1\ndump mouse.json\n");
    EXPECT_EQ(cellText(ofClass(dump("on.json"), "ZimbleScene")["focusedHead"]), "3,4");
    const Json::Value off = dump("off.json");
    EXPECT_EQ(cellText(ofClass(off, "ZimbleScene")["focusedHead"]), "none");
    EXPECT_EQ(ofClass(off, "ZimbleScene")["score"].asInt(), 0);
    EXPECT_TRUE(ofClass(off, "ZimbleCursor")["shown"].asBool());
    EXPECT_FALSE(ofClass(dump("mouse.json"), "ZimbleCursor")["shown"].asBool());
}

TEST_F(KeysGame, TheBoardsEdgeStopsTheCursorAndSwapsNothing) {
    // Right from column 3: 4, 5, 6, 7, and a fifth press stays on 7. Then with the piece in
    // (7, 4) selected, one more right swaps nothing; down from row 4 to 0 and one more.
    std::string presses = "key RIGHT\n";  // shows it
    for (int i = 0; i < 5; ++i) presses += "key RIGHT\n";
    run(blitzOnBoard() + presses + "frames 1\ndump right.json\nkey RETURN\nkey RIGHT\n" +
        "wait 1\ndump edge.json\nkey RETURN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\n" +
        "key DOWN\nframes 1\ndump bottom.json\n");
    EXPECT_EQ(cellText(ofClass(dump("right.json"), "ZimbleCursor")["cell"]), "7,4");
    const Json::Value edge = dump("edge.json");
    EXPECT_EQ(cellText(ofClass(edge, "ZimbleCursor")["cell"]), "7,4");
    // Still selected, nothing moved or scored.
    EXPECT_EQ(cellText(ofClass(edge, "ZimbleScene")["focusedHead"]), "7,4");
    EXPECT_EQ(ofClass(edge, "ZimbleScene")["score"].asInt(), 0);
    EXPECT_EQ(cellText(ofClass(dump("bottom.json"), "ZimbleCursor")["cell"]), "7,0");
}

TEST_F(KeysGame, EscapeDeselectsFirstAndOnlyThenAsksToQuit) {
    run(blitzOnBoard() +
        "key LEFT\nkey RETURN\nkey ESCAPE\nframes 1\ndump deselected.json\n"
        "key BACKSPACE\nframes 1\ndump asked.json\n");
    const Json::Value deselected = dump("deselected.json");
    EXPECT_EQ(cellText(ofClass(deselected, "ZimbleScene")["focusedHead"]), "none");
    EXPECT_FALSE(ofClass(deselected, "ZimbleScene")["quitMenu"].asBool());
    const Json::Value asked = dump("asked.json");
    EXPECT_TRUE(ofClass(asked, "ZimbleScene")["quitMenu"].asBool());
    // The question takes the keys: the buttons the keys reach are its yes and no.
    EXPECT_TRUE(asked["keys"]["modal"].asBool());
    EXPECT_EQ(asked["keys"]["buttons"].asInt(), 2);
}

TEST_F(KeysGame, HPressesTheHintAndPThePause) {
    // Classic, where a hint costs five seconds of the clock.
    run(std::string(kPastStory) + "tap 80 206\nframes 1\n" + kBoard +
        "wait 3\ndump before.json\nkey H\ndump hinted.json\nwait 1\nkey P\nframes 1\n"
        "dump paused.json\nwait 2\ndump still.json\nkey RIGHT\nframes 1\ndump first.json\n"
        "key LEFT\nframes 1\ndump resume.json\nkey RETURN\nframes 2\ndump resumed.json\n");
    const Json::Value before = ofClass(dump("before.json"), "ZimbleScene");
    const Json::Value hinted = ofClass(dump("hinted.json"), "ZimbleScene");
    EXPECT_NEAR(hinted["gameTime"].asDouble() - before["gameTime"].asDouble(), 5.0, 0.1);
    EXPECT_GT(hinted["hintTime"].asDouble(), 0);
    const Json::Value paused = dump("paused.json"), still = dump("still.json");
    EXPECT_TRUE(ofClass(paused, "ZimbleScene")["frozen"].asBool());
    // Frozen means the clock stands.
    EXPECT_DOUBLE_EQ(ofClass(still, "ZimbleScene")["gameTime"].asDouble(),
                     ofClass(paused, "ZimbleScene")["gameTime"].asDouble());
    EXPECT_TRUE(ofClass(paused, "ZimbleScene")["flow"]["paused"].asBool());
    // The panel's six buttons have the keys: music first, resume last.
    const Json::Value first = dump("first.json"), resume = dump("resume.json");
    EXPECT_TRUE(first["keys"]["modal"].asBool());
    EXPECT_EQ(first["keys"]["buttons"].asInt(), 6);
    EXPECT_EQ(first["keys"]["focus"]["image"].asString(), "option/option_music1.png");
    EXPECT_EQ(resume["keys"]["focus"]["image"].asString(), "option/option_resume1.png");
    const Json::Value resumed = dump("resumed.json");
    EXPECT_FALSE(ofClass(resumed, "ZimbleScene")["frozen"].asBool());
    EXPECT_TRUE(ofClass(resumed, "ZimbleOption").isNull());
}

TEST_F(KeysGame, TheMenuIsPlayedToABlitzGameByKeysAlone) {
    // Return closes the first-start story; then the menu's buttons in their order.
    run("frames 2\ndump story.json\nkey RETURN\nframes 2\nkey RIGHT\nframes 1\ndump first.json\n"
        "key RIGHT\nframes 1\ndump second.json\nkey RETURN\nframes 2\ndump game.json\n");
    EXPECT_FALSE(ofClass(dump("story.json"), "ZimbleStory").isNull());
    const Json::Value first = dump("first.json"), second = dump("second.json");
    EXPECT_EQ(first["keys"]["focus"]["image"].asString(), "menu/menu_button1_1.png");
    EXPECT_EQ(second["keys"]["focus"]["image"].asString(), "menu/menu_button2_1.png");
    const Json::Value game = dump("game.json");
    EXPECT_EQ(ofClass(game, "ZimbleScene")["gameMode"].asInt(), 1);
    // The new screen starts with no focus on any button.
    EXPECT_TRUE(game["keys"]["focus"].isNull());
}

TEST_F(KeysGame, BadKeyNamesAreScriptErrors) {
    std::ofstream(dir_ + "/script.txt") << "frames 1\nkey TAB\npad Z\nkey\n";
    const std::string cmd = "cd '" + dir_ + "' && '" + ZIMBLE_BINARY + "' --headless --writable '" +
                            dir_ + "/data' --script script.txt > output.txt 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string out = output();
    EXPECT_NE(out.find("line 2: key: unknown key 'TAB'"), std::string::npos) << out;
    EXPECT_NE(out.find("line 3: pad: unknown button 'Z'"), std::string::npos) << out;
    EXPECT_NE(out.find("line 4: key takes 1 argument, got 0"), std::string::npos) << out;
}

}  // namespace
