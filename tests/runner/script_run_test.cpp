// Plays scripts in-process against the headless backend and a recording layer, to check
// when and where each input arrives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/script.h"
#include "desktop/script_extensions.h"
#include "desktop/script_runner.h"
#include "engine/base/log.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "tests/runner/recording_app.h"

namespace {

using eng::Director;
using runner_test::Event;
using runner_test::events;

// Each test starts with the recording app launched on a headless backend and one frame already
// run, which is why the first input of a script is recorded at frame 1.
class ScriptRun : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        Director::shared().resetForTests();
        events().clear();
        clearScriptCommands();
        backend_ = eng::Backend::create({.headless = true, .frameWidth = 160, .frameHeight = 256});
        ASSERT_TRUE(backend_->open());
        ASSERT_TRUE(backend_->launch());
        backend_->stepFrame();  // the scene enters, as in the runner
    }
    void TearDown() override {
        // The director ends during a pass of its loop, so one pass is run while the backend still
        // exists. Only then is the backend dropped and the director reset.
        Director::shared().end();
        Director::shared().mainLoop(0);
        backend_.reset();
        Director::shared().resetForTests();
        clearScriptCommands();
        eng::takeLogLines();
        eng::setLogQuiet(false);
    }
    // Parses and plays a whole script, and returns how it ended. Bad syntax is reported with
    // EXPECT, since a function that returns a value cannot use ASSERT. The name "test.txt" is only
    // a label that appears in error messages.
    ScriptRunner::Status play(const std::string& text, std::string* error = nullptr) {
        ParsedScript s = parseScript(text);
        EXPECT_TRUE(s.ok()) << formatScriptError(s.errors.at(0));
        ScriptRunner runner(s.commands, *backend_, "test.txt");
        ScriptRunner::Status status = runner.runToEnd();
        if (error) *error = runner.error();
        return status;
    }

    // launch() is not handed an application, so this one has to exist before it is called. Being
    // declared before backend_, it is also destroyed after it.
    runner_test::RecordingApp app_;
    std::unique_ptr<eng::Backend> backend_;
};

TEST_F(ScriptRun, InputArrivesBetweenFramesAndEachRunsOneFrame) {
    ASSERT_EQ(play("tap 10 20\ndrag 0 0 100 50 4\nback\nwait 0.1\nframes 3\n"),
              ScriptRunner::Status::Finished);
    // The drag covers 100 x 50 in 4 steps, so each move adds 25 and 12.5 and the last lands on the
    // end point. With the press and the release that makes 6 frames, 3 to 8.
    const std::vector<Event> expected = {
        {"began", 1, 10, 20},   {"ended", 2, 10, 20},  {"began", 3, 0, 0},
        {"moved", 4, 25, 12.5}, {"moved", 5, 50, 25},  {"moved", 6, 75, 37.5},
        {"moved", 7, 100, 50},  {"ended", 8, 100, 50}, {"back", 9},
    };
    EXPECT_EQ(events(), expected);
    // 1 launch frame, 2 tap, 6 drag, 1 back, 6 wait (0.1 s at 1/60), 3 frames.
    EXPECT_EQ(Director::shared().totalFrames(), 19u);
    // Headless frames advance by a fixed 1/60 s and not by the clock, so the total can be checked
    // closely.
    EXPECT_NEAR(Director::shared().totalTime(), 19.0 / 60, 1e-6);
}

TEST_F(ScriptRun, DragDefaultsToTenSteps) {
    ASSERT_EQ(play("drag 0 0 10 0\n"), ScriptRunner::Status::Finished);
    // One press, ten moves of 1 point each and one release. The release repeats the last move's
    // position, one frame later.
    ASSERT_EQ(events().size(), 12u);
    EXPECT_EQ(events()[0], (Event{"began", 1, 0, 0}));
    EXPECT_EQ(events()[1], (Event{"moved", 2, 1, 0}));
    EXPECT_EQ(events()[10], (Event{"moved", 11, 10, 0}));
    EXPECT_EQ(events()[11], (Event{"ended", 12, 10, 0}));
}

TEST_F(ScriptRun, SeparateDownMoveUpAndBackgroundCancelsTheTouch) {
    ASSERT_EQ(play("down 5 5\nmove 6 7\nbackground\nforeground\nup 1 1\n"),
              ScriptRunner::Status::Finished);
    // The cancel comes before the background callback in the same frame, at the last position the
    // touch had, (6, 7).
    const std::vector<Event> expected = {
        {"began", 1, 5, 5}, {"moved", 2, 6, 7}, {"cancelled", 3, 6, 7},
        {"background", 3},  {"foreground", 4},
    };
    // The up after the cancel reaches nobody.
    EXPECT_EQ(events(), expected);
}

TEST_F(ScriptRun, QuitStopsTheScript) {
    EXPECT_EQ(play("frames 2\nquit\nframes 50\n"), ScriptRunner::Status::Quit);
    // One launch frame and two from "frames 2"; quit itself runs none.
    EXPECT_EQ(Director::shared().totalFrames(), 3u);
}

TEST_F(ScriptRun, FailingExtensionIsAScriptErrorWithItsLine) {
    int runs = 0;
    // runs is captured by reference. That works because play() finishes the script before this
    // test returns.
    registerScriptCommand("boom", nullptr,
                          [&runs](const std::vector<std::string>& args, std::string& error) {
                              ++runs;
                              if (args.empty()) return true;
                              error = "went off: " + args[0];
                              return false;
                          });
    std::string error;
    EXPECT_EQ(play("boom\nframes 2\nboom now\ntap 1 1\n", &error), ScriptRunner::Status::Failed);
    EXPECT_EQ(runs, 2);
    // The runner puts the script's name and line in front of the text the command left in error.
    EXPECT_EQ(error, "test.txt line 3: went off: now");
    // The first boom ran a frame after it; nothing after the failing line ran.
    EXPECT_EQ(Director::shared().totalFrames(), 4u);
    EXPECT_TRUE(events().empty());
}

TEST_F(ScriptRun, UnwritableDumpFailsAtItsLine) {
    std::string error;
    // The path is not tried when the script is parsed, so the failure comes only when the dump
    // runs.
    EXPECT_EQ(play("frames 1\ndump /nonexistent/dir/state.json\nframes 5\n", &error),
              ScriptRunner::Status::Failed);
    EXPECT_NE(error.find("line 2: cannot write dump file"), std::string::npos) << error;
    // One launch frame and one from "frames 1". The failed dump adds none, and "frames 5" is not
    // reached.
    EXPECT_EQ(Director::shared().totalFrames(), 2u);
}

}  // namespace
