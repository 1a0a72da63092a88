#pragma once

#include "engine/platform/backend.h"

namespace eng {

// No display, no sound card: frames are drawn into an offscreen picture laid out as the usual
// window surface is, with the same renderer as the window, and time advances by exactly 1/60 s
// a frame.
class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(const BackendOptions& options);
    ~HeadlessBackend() override;

    bool isHeadless() const override { return true; }
    bool open() override;
    bool waitForNextFrame() override { return true; }
    void stepFrame() override;
    SDL_Surface* frameSurface() const override { return surface_; }
    void close() override;

  private:
    void draw(Node* scene);

    int width_, height_;
    SDL_Surface* surface_ = nullptr;
};

}  // namespace eng
