#pragma once

#include "engine/platform/backend.h"

namespace eng {

// No display, no sound card: time advances by exactly 1/60 s a frame, and the picture is drawn
// only when someone looks at it (frameSurface(), a screenshot), into an offscreen picture laid
// out as the usual window surface is, with the same renderer as the window, so it is what the
// window would show at that frame.
class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(const BackendOptions& options);
    ~HeadlessBackend() override;

    bool isHeadless() const override { return true; }
    bool open() override;
    bool waitForNextFrame() override { return true; }
    void stepFrame() override;
    // Draws the running scene first if it changed since the last look.
    SDL_Surface* frameSurface() const override;
    void close() override;

  private:
    void drawNow();

    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    // A frame ran since the picture was last drawn.
    bool stale_ = true;
};

}  // namespace eng
