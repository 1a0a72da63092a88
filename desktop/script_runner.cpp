/*
 * Plays commands by expanding each into a queue of small steps, where a step is either an action
 * or a number of frames to run. beforeFrame works through the queue until a step needs a frame,
 * and fetches the next command only when the queue is empty, so a command is expanded after all
 * earlier ones have finished. runToEnd alternates beforeFrame with the backend's stepFrame; a
 * window loop does the same from outside. Once a command has failed or quit has run, every later
 * call gives the same answer.
 */
#include "desktop/script_runner.h"

#include <cmath>

#include "desktop/scene_dump.h"
#include "desktop/script_extensions.h"
#include "engine/base/log.h"
#include "engine/platform/backend.h"

namespace {

constexpr double kFrameRate = 60;
constexpr int kDefaultDragSteps = 10;

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, eng::Backend& backend,
                           std::string scriptName)
    : commands_(std::move(commands)), backend_(backend), name_(std::move(scriptName)) {}

// Queues the input and then one frame, so the program sees each input before the next one arrives.
void ScriptRunner::deliver(std::function<void()> input) {
    steps_.push_back({[input](std::string&) {
                          input();
                          return true;
                      },
                      0});
    steps_.push_back({nullptr, 1});
}

// Indexes numbers and args unchecked, relying on the parser's argument checks. The steps run after
// this returns, so they copy their values; the backend is held by reference and must outlive the
// runner.
void ScriptRunner::expand(const ScriptCommand& cmd) {
    const auto& n = cmd.numbers;
    eng::Backend& b = backend_;
    const std::string& c = cmd.name;
    // Down and up go out separately, so a tap takes two frames.
    if (c == "tap") {
        eng::Vec2 p(n[0], n[1]);
        deliver([&b, p] { b.touchDown(p); });
        deliver([&b, p] { b.touchUp(p); });
    } else if (c == "down") {
        eng::Vec2 p(n[0], n[1]);
        deliver([&b, p] { b.touchDown(p); });
    } else if (c == "move") {
        eng::Vec2 p(n[0], n[1]);
        deliver([&b, p] { b.touchMove(p); });
    } else if (c == "up") {
        eng::Vec2 p(n[0], n[1]);
        deliver([&b, p] { b.touchUp(p); });
    } else if (c == "drag") {
        eng::Vec2 from(n[0], n[1]), to(n[2], n[3]);
        int steps = n.size() > 4 ? int(n[4]) : kDefaultDragSteps;
        deliver([&b, from] { b.touchDown(from); });
        for (int i = 1; i <= steps; ++i) {
            // From (0, 0) to (100, 0) in 10 steps, move 3 has t = 0.3 and lands at x = 30. With
            // the touch down and up, such a drag takes 12 frames.
            float t = float(i) / float(steps);
            eng::Vec2 p = from + (to - from) * t;
            if (i == steps) p = to;  // land exactly on the end point
            deliver([&b, p] { b.touchMove(p); });
        }
        deliver([&b, to] { b.touchUp(to); });
    } else if (c == "key") {
        eng::Key key = eng::Key::Return;
        eng::keyFromName(cmd.args[0], key);
        deliver([&b, key] { b.keyPress(key); });
    } else if (c == "pad") {
        eng::PadButton button = eng::PadButton::A;
        eng::padButtonFromName(cmd.args[0], button);
        deliver([&b, button] { b.padButton(button); });
    } else if (c == "back") {
        deliver([&b] { b.backKey(); });
    } else if (c == "background") {
        deliver([&b] { b.enterBackground(); });
    } else if (c == "foreground") {
        deliver([&b] { b.enterForeground(); });
    } else if (c == "wait") {
        // "wait 0.5" gives 30 frames, and a wait under half a frame rounds to none.
        steps_.push_back({nullptr, std::lround(n[0] * kFrameRate)});
    } else if (c == "frames") {
        steps_.push_back({nullptr, long(n[0])});
    } else if (c == "screenshot") {
        std::string path = cmd.args[0];
        // No frame step follows, so a screenshot and a dump on consecutive lines show the same
        // frame.
        steps_.push_back(
            {[&b, path](std::string& error) { return b.saveScreenshot(path, error); }, 0});
    } else if (c == "dump") {
        std::string path = cmd.args[0];
        steps_.push_back({[path](std::string& error) { return writeDump(path, error); }, 0});
    } else if (c == "quit") {
        steps_.push_back({[this](std::string&) {
                              quit_ = true;
                              return true;
                          },
                          0});
    } else if (const ScriptExtension* ext = findScriptCommand(c)) {
        // Copied out of the registry, so replacing or clearing the command cannot disturb a step
        // already queued.
        ScriptCommandFn run = ext->run;
        std::vector<std::string> args = cmd.args;
        std::string name = c;
        steps_.push_back({[run, args, name](std::string& error) {
                              if (run(args, error)) return true;
                              if (error.empty()) error = name + " failed";
                              return false;
                          },
                          0});
        steps_.push_back({nullptr, 1});
    } else {
        // The parser lets nothing else through; guard anyway.
        steps_.push_back({[c](std::string& error) {
                              error = "unknown command '" + c + "'";
                              return false;
                          },
                          0});
    }
}

ScriptRunner::Status ScriptRunner::beforeFrame() {
    // A failure is final: later calls report it again and run nothing.
    if (!error_.empty()) return Status::Failed;
    for (;;) {
        if (quit_) return Status::Quit;
        if (steps_.empty()) {
            if (next_ >= commands_.size()) return Status::Finished;
            const ScriptCommand& cmd = commands_[next_++];
            currentLine_ = cmd.line;
            expand(cmd);
            continue;
        }
        Step& step = steps_.front();
        if (!step.action) {
            if (step.frames <= 0) {
                steps_.pop_front();
                continue;
            }
            // The step stays at the front while it counts down. With frames = 2, two calls return
            // NeedFrame and the third finds 0, drops the step and moves on.
            --step.frames;
            return Status::NeedFrame;
        }
        std::string error;
        // The action is moved out and its step dropped before it runs, so `step` must not be used
        // from here on.
        auto action = std::move(step.action);
        steps_.pop_front();
        if (!action(error)) {
            error_ = name_ + " line " + std::to_string(currentLine_) + ": " + error;
            eng::logWarning("Script error in %s", error_.c_str());
            // Drops what is left of the failed command, such as the frame queued after an
            // extension's run.
            steps_.clear();
            return Status::Failed;
        }
    }
}

ScriptRunner::Status ScriptRunner::runToEnd() {
    for (;;) {
        Status s = beforeFrame();
        if (s != Status::NeedFrame) return s;
        backend_.stepFrame();
    }
}
