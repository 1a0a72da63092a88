// What both backends share: the director's set-up, input delivery and screenshots.
#include <cmath>

#include "engine/base/log.h"
#include "engine/input/key_dispatcher.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/application.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "engine/platform/headless/headless_backend.h"
#include "engine/platform/sdl/sdl_backend.h"
#include "engine/platform/view.h"
#include "engine/render/image.h"
#include "engine/render/scene_renderer.h"

namespace eng {

namespace {
// The mouse, and a script's touches, are one finger.
constexpr int kTouchId = 0;
}  // namespace

// The window itself comes later: SdlBackend's constructor keeps the requested size, and its open()
// creates the window.
std::unique_ptr<Backend> Backend::create(const BackendOptions& options) {
    if (options.headless) return std::make_unique<HeadlessBackend>(options);
    return std::make_unique<SdlBackend>(options);
}

Backend::Backend()
    : view_(std::make_unique<View>()), renderer_(std::make_unique<SceneRenderer>()) {}

// The shared director can outlive this backend, so it must not keep a pointer to view_, which is
// freed after this body. The view is cleared only while it is still this one. The draw handler
// that SdlBackend installs captures the backend, so it has to go too.
Backend::~Backend() {
    Director& director = Director::shared();
    if (director.openGLView() == view_.get()) director.setOpenGLView(nullptr);
    director.setDrawHandler(nullptr);
}

void Backend::setUpView(Size framePixels) {
    Director& director = Director::shared();
    view_->setFrameSize(framePixels);
    if (director.openGLView() != view_.get()) {
        view_->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::ShowAll);
        director.setOpenGLView(view_.get());
    } else {
        // A resize keeps the design resolution that the application chose.
        Size design = view_->designResolutionSize();
        view_->setDesignResolutionSize(design.width, design.height, view_->resolutionPolicy());
    }
}

// The old renderer is destroyed before the new one is built; assigning alone would have both alive
// for a moment. Its before-redraw handler goes with it, so SdlBackend::surfaceChanged() calls
// watchRedraws() right afterwards.
void Backend::resetRenderer() {
    renderer_.reset();
    renderer_ = std::make_unique<SceneRenderer>();
}

SDL_Rect Backend::viewportPixels() const {
    Rect r = view_->viewportRect();
    SDL_Rect out;
    // Rounds to the nearest pixel, where a plain cast would cut 10.7 down to 10.
    out.x = int(std::lround(r.origin.x));
    out.y = int(std::lround(r.origin.y));
    out.w = int(std::lround(r.size.width));
    out.h = int(std::lround(r.size.height));
    return out;
}

bool Backend::launch() {
    Application* app = Application::shared();
    if (!app) {
        logWarning("Backend: no application to launch");
        return false;
    }
    return app->applicationDidFinishLaunching();
}

// `error` is written only on failure.
bool Backend::saveScreenshot(const std::string& path, std::string& error) const {
    SDL_Surface* surface = frameSurface();
    if (!surface) {
        error = "no picture to save";
        return false;
    }
    if (!savePNG(surface, path)) {
        error = "cannot write screenshot '" + path + "'";
        return false;
    }
    return true;
}

// With a touch down at (10, 10), a second press at (50, 50) sends a cancel at (10, 10), then a
// begin at (50, 50).
void Backend::touchDown(Vec2 design) {
    TouchDispatcher& touches = Director::shared().touchDispatcher();
    // The finger is back: the keys' cursor and focus looks go.
    Director::shared().keyDispatcher().pointerUsed();
    // A second press without a release ends the first touch first.
    if (touchDown_) touches.touchCancelled(kTouchId, lastTouch_);
    touchDown_ = true;
    lastTouch_ = design;
    touches.touchBegan(kTouchId, design);
}

void Backend::touchMove(Vec2 design) {
    if (!touchDown_) {
        log("Input: move at (%.1f, %.1f) with no touch down, ignored", design.x, design.y);
        return;
    }
    // Kept because a later cancel brings no position of its own.
    lastTouch_ = design;
    Director::shared().touchDispatcher().touchMoved(kTouchId, design);
}

void Backend::touchUp(Vec2 design) {
    if (!touchDown_) {
        log("Input: up at (%.1f, %.1f) with no touch down, ignored", design.x, design.y);
        return;
    }
    // Cleared before the dispatch, so a handler that leads to cancelTouch() does not cancel a
    // touch that is already ending.
    touchDown_ = false;
    Director::shared().touchDispatcher().touchEnded(kTouchId, design);
}

// Does nothing without a touch, so enterBackground() can call it unconditionally.
void Backend::cancelTouch() {
    if (!touchDown_) return;
    touchDown_ = false;
    Director::shared().touchDispatcher().touchCancelled(kTouchId, lastTouch_);
}

void Backend::backKey() { Director::shared().keypadDispatcher().dispatchBack(); }

void Backend::keyPress(Key key) {
    if (background_) return;
    // Handled here, so the game's key dispatcher never sees F11. SdlBackend changes fullscreen_
    // only after SDL has switched, so after a failure the next press tries the same switch again.
    if (key == Key::F11) {
        setFullscreen(!fullscreen_);
        return;
    }
    Director::shared().keyDispatcher().dispatchKey(key);
}

void Backend::padButton(PadButton button) {
    Key key;
    // `key` is set only when the button maps to one. Going through keyPress() means pad buttons
    // are also dropped in the background.
    if (keyForPadButton(button, key)) keyPress(key);
}

void Backend::padRemoved() { Director::shared().keyDispatcher().padRemoved(); }

void Backend::enterBackground() {
    if (background_) {
        log("Input: already in the background");
        return;
    }
    // Set first, so keys are already ignored while the handlers below run. The touch is cancelled
    // before the application is told, so it goes to the background with no finger held.
    background_ = true;
    cancelTouch();
    if (Application* app = Application::shared()) app->applicationDidEnterBackground();
}

void Backend::enterForeground() {
    if (!background_) {
        log("Input: already in the foreground");
        return;
    }
    // Keys count again before the application hears of it. The cancelled touch is not restored:
    // moves are ignored until the next press.
    background_ = false;
    if (Application* app = Application::shared()) app->applicationWillEnterForeground();
}

}  // namespace eng
