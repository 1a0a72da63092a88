#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/runner_options.h"

namespace eng {
class Backend;
}

// Something that plays by itself, frame by frame, in place of a script: the game's playing
// bot, which the game registers (the runner knows nothing of the game).
class FrameDriver {
  public:
    enum class Status { NeedFrame, Finished, Failed };
    virtual ~FrameDriver() = default;
    // Does the work due before the next frame.
    virtual Status beforeFrame() = 0;
    // What the run came to: figures when it finished, the first fault when it failed.
    virtual std::string report() const = 0;
};

using FrameDriverFactory =
    std::function<std::unique_ptr<FrameDriver>(eng::Backend&, const RunnerOptions&)>;
// The maker of --autoplay's driver; empty until the game registers one.
void setAutoplayFactory(FrameDriverFactory factory);
const FrameDriverFactory& autoplayFactory();
