/*
 * Renders frames into an SDL surface in memory. open() makes that surface and the view, then hooks
 * draw() into the director; stepFrame() runs the director's main loop, which calls back into
 * draw() after the scene's updates. close() removes the hook and frees the surface.
 */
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
    // The handler captures this object, so it must be gone before the object is; the destructor's
    // close() sees to that.
    director.setDrawHandler([this](Scene* scene) { draw(scene); });
    return true;
}

void HeadlessBackend::draw(Node* scene) { renderer().render(scene, surface_, viewportPixels()); }

void HeadlessBackend::stepFrame() { Director::shared().mainLoop(kFrameTime); }

void HeadlessBackend::close() {
    Director::shared().setDrawHandler(nullptr);
    if (surface_) SDL_FreeSurface(surface_);
    // Nulled so that an explicit close() followed by the destructor's frees the surface only once.
    surface_ = nullptr;
}

}  // namespace eng
