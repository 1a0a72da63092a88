#include "engine/platform/headless/headless_backend.h"

#include <SDL.h>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/render/image.h"
#include "engine/render/scene_renderer.h"
#include "engine/scene/scene.h"

namespace eng {

namespace {
constexpr float kFrameTime = 1.0f / 60;
}

HeadlessBackend::HeadlessBackend(const BackendOptions& options)
    : width_(options.frameWidth > 0 ? options.frameWidth : kHeadlessWidth),
      height_(options.frameHeight > 0 ? options.frameHeight : kHeadlessHeight) {}

HeadlessBackend::~HeadlessBackend() { close(); }

bool HeadlessBackend::open() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, kTexturePixelFormat);
    if (!surface_) {
        logWarning("Headless: cannot make a %dx%d picture: %s", width_, height_, SDL_GetError());
        return false;
    }
    SDL_FillRect(surface_, nullptr, SDL_MapRGBA(surface_->format, 0, 0, 0, 255));
    AudioEngine::shared().useSilentBackend();
    setUpView(Size(float(width_), float(height_)));
    Director& director = Director::shared();
    director.setAnimationInterval(kFrameTime);
    // Frames only mark the picture out of date; it is drawn when asked for.
    director.setDrawHandler([this](Scene*) { stale_ = true; });
    stale_ = true;
    return true;
}

void HeadlessBackend::drawNow() {
    stale_ = false;
    if (surface_) renderer().render(Director::shared().runningScene(), surface_, viewportPixels());
}

SDL_Surface* HeadlessBackend::frameSurface() const {
    // Drawing changes the cached picture, not what the backend shows.
    if (stale_) const_cast<HeadlessBackend*>(this)->drawNow();
    return surface_;
}

void HeadlessBackend::stepFrame() { Director::shared().mainLoop(kFrameTime); }

void HeadlessBackend::close() {
    Director::shared().setDrawHandler(nullptr);
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

}  // namespace eng
