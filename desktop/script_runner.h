#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "desktop/script.h"

namespace eng {
class Backend;
}

// Plays a parsed script against a backend. Input commands are delivered between frames and
// then one frame runs; `wait` and `frames` run frames; `screenshot` and `dump` look at the
// last frame drawn. The same runner drives a headless run (runToEnd) and a window (the
// window loop calls beforeFrame once per tick).
class ScriptRunner {
  public:
    enum class Status {
        NeedFrame,  // run one frame, then call beforeFrame again
        Finished,   // the script has ended
        Quit,       // the script said quit
        Failed,     // a command failed; error() says which line and why
    };

    ScriptRunner(std::vector<ScriptCommand> commands, eng::Backend& backend,
                 std::string scriptName = "script");

    // Does the work due before the next frame.
    Status beforeFrame();
    // Headless: runs the whole script, stepping the backend's frames.
    Status runToEnd();
    const std::string& error() const { return error_; }

  private:
    struct Step {
        std::function<bool(std::string& error)> action;  // null: run `frames` frames
        long frames = 0;
    };
    void expand(const ScriptCommand& cmd);
    void deliver(std::function<void()> input);

    std::vector<ScriptCommand> commands_;
    eng::Backend& backend_;
    std::string name_;
    size_t next_ = 0;
    int currentLine_ = 0;
    std::deque<Step> steps_;
    bool quit_ = false;
    std::string error_;
};
