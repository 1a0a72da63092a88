#include "engine/platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/files/json_reader.h"
#include "engine/net/http_client.h"
#include "engine/platform/director.h"
#include "engine/platform/sdl/changed_pixels.h"
#include "engine/platform/sdl/display_wait.h"
#include "engine/platform/view.h"
#include "engine/render/scene_renderer.h"
#include "engine/scene/scene.h"

namespace eng {

namespace {
// A frame after a long stall (a dragged window, a debugger) advances the game this much at most.
constexpr double kMaxFrameTime = 0.1;
// The tick while the frame loop is stopped: only scene changes and events are left to handle.
constexpr double kRestInterval = 0.25;
// The longest sleep while nothing is scheduled: a last resort against a wake-up that never
// comes, cheap at one frame a second.
constexpr double kMaxIdle = 1.0;
// While the loop sleeps on the display itself, SDL's events are still pumped this often (seconds)
// for what comes by other ways: gamepads plugged in, focus changes SDL holds back a moment.
constexpr double kPumpInterval = 0.25;
// Redraws over this share of the window are presented without looking at what changed.
constexpr double kKeptShare = 0.25;

// Settings named only while SDL's video starts, unless the environment names them already;
// they go again once video is up, so that nothing the game starts later inherits them. The
// game takes no text, only keys, so the input method needs none of what it would look for:
// - on X11 it parses the locale's compose table (thousands of lines): an empty one is named;
// - without a session bus in the environment, it asks D-Bus to start one (forking dbus-launch,
//   a few milliseconds, and a bus daemon left running where that is installed): an address
//   that reaches no bus is named.
class QuietVideoStart {
  public:
    QuietVideoStart() {
        for (size_t i = 0; i < std::size(kSettings); ++i)
            named_[i] = !std::getenv(kSettings[i].variable) &&
                        setenv(kSettings[i].variable, kSettings[i].value, 0) == 0;
    }
    ~QuietVideoStart() {
        for (size_t i = 0; i < std::size(kSettings); ++i)
            if (named_[i]) unsetenv(kSettings[i].variable);
    }
    QuietVideoStart(const QuietVideoStart&) = delete;
    QuietVideoStart& operator=(const QuietVideoStart&) = delete;

  private:
    struct Setting {
        const char* variable;
        const char* value;
    };
    static constexpr Setting kSettings[] = {{"XCOMPOSEFILE", "/dev/null"},
                                            {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    bool named_[std::size(kSettings)] = {};
};
}  // namespace

SdlBackend::SdlBackend(const BackendOptions& options)
    : requestedW_(options.frameWidth),
      requestedH_(options.frameHeight),
      idleLimit_(kMaxIdle),
      displayWait_(std::make_shared<DisplayWait>()) {}

SdlBackend::~SdlBackend() { close(); }

bool SdlBackend::open() {
    // The window surface is presented rectangle by rectangle through the native framebuffer
    // (X11 shared memory). Left alone, SDL may put it behind an OpenGL texture, which on a
    // software GL driver recomposes the whole window on every present. The environment's
    // SDL_FRAMEBUFFER_ACCELERATION still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool videoUp;
    {
        QuietVideoStart quiet;
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    if (!videoUp) {
        logWarning("Window: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    videoInited_ = true;
    // With no display SDL falls back to an invisible window; say so instead of running unseen.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !SDL_getenv("SDL_VIDEODRIVER") &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        logWarning("Window: no display to show a window on; run with --headless instead");
        return false;
    }

    int w = requestedW_, h = requestedH_;
    if ((w <= 0 || h <= 0) && !savedWindowSize(w, h)) {
        // The design size times the largest scale that fits the usable screen (which is in
        // pixels on X11, so a dense screen gets a proportionally larger window).
        SDL_Rect usable{0, 0, 1280, 1024};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1280, 1024};
        double fit = std::min(usable.w * 0.95 / kDesignWidth, usable.h * 0.9 / kDesignHeight);
        double scale = fit >= 1 ? std::floor(fit * 4) / 4 : std::max(0.5, fit);
        w = int(std::lround(kDesignWidth * scale));
        h = int(std::lround(kDesignHeight * scale));
    }
    window_ = SDL_CreateWindow("Zimble", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        logWarning("Window: cannot open a %dx%d window: %s", w, h, SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, int(kDesignWidth / 2), int(kDesignHeight / 2));
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) {
        logWarning("Window: no window surface: %s", SDL_GetError());
        return false;
    }
    setUpView(Size(float(surface_->w), float(surface_->h)));
    watchRedraws();

    // On X11 the loop sleeps on the display's connection and pumps SDL only when something
    // came in; elsewhere it waits through SDL.
    displayWait_->attach(window_);
    // A reply that arrives while the loop sleeps wakes it. The handler keeps the wake-up
    // descriptor alive: the client's thread may still be calling it while the window closes.
    if (wakeEvent_ == 0) wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ != Uint32(-1)) {
        const Uint32 type = wakeEvent_;
        HttpClient::shared().setResponseReadyHandler([type, wait = displayWait_] {
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
            wait->wake();
        });
    }

    Director& director = Director::shared();
    director.setAnimationInterval(1.0 / 60);
    director.setDrawHandler([this](Scene* scene) { draw(scene, false); });
    nextTick_ = lastFrame_ = now();
    return true;
}

void SdlBackend::close() {
    if (window_) HttpClient::shared().setResponseReadyHandler(nullptr);
    if (Director::shared().openGLView() == view()) Director::shared().setDrawHandler(nullptr);
    for (void* pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    pads_.clear();
    if (padsInited_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsInited_ = false;
    if (window_) saveWindowSize();
    displayWait_->detach();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    if (videoInited_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoInited_ = false;
    startedAfterFirstFrame_ = false;
}

double SdlBackend::now() const {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void SdlBackend::draw(Node* scene, bool full) {
    if (!surface_) return;
    bool force = full || fullPending_;
    keptValid_ = false;
    const std::vector<SDL_Rect>& rects =
        renderer().render(scene, surface_, viewportPixels(), force);
    if (force) {
        fullPending_ = false;
        ++presents_;
        changed_.assign(1, SDL_Rect{0, 0, surface_->w, surface_->h});
        SDL_UpdateWindowSurface(window_);
        return;
    }
    // A redrawn rectangle whose pixels came out the same (a bar that moved by less than a
    // pixel) is not presented; the others shrink to the rows and columns that changed.
    changed_.clear();
    for (size_t i = 0; i < rects.size(); ++i)
        if (std::optional<SDL_Rect> c = changedPart(rects[i], i)) changed_.push_back(*c);
    if (changed_.empty()) return;
    ++presents_;
    SDL_UpdateWindowSurfaceRects(window_, changed_.data(), int(changed_.size()));
}

void SdlBackend::watchRedraws() {
    renderer().setBeforeRedraw([this](const std::vector<SDL_Rect>& rects) { keepBefore(rects); });
}

void SdlBackend::keepBefore(const std::vector<SDL_Rect>& rects) {
    // The surface holds what the window shows. Large redraws are presented as they are rather
    // than kept (they mostly change anyway), which bounds the copy.
    const int w = surface_->w, h = surface_->h;
    const SDL_Rect all{0, 0, w, h};
    auto pixels = [](const SDL_Rect& r) {
        return size_t(std::max(0, r.w)) * size_t(std::max(0, r.h));
    };
    size_t total = 0;
    for (const SDL_Rect& r : rects) total += pixels(r);
    if (surface_->format->BytesPerPixel != 4 || double(total) > kKeptShare * double(w) * double(h))
        return;
    kept_.resize(total);
    keptAt_.clear();
    size_t at = 0;
    const auto* src = static_cast<const uint8_t*>(surface_->pixels);
    for (const SDL_Rect& rect : rects) {
        keptAt_.push_back(at);
        SDL_Rect r;
        if (!SDL_IntersectRect(&rect, &all, &r)) r = SDL_Rect{0, 0, 0, 0};
        // Rows of the rectangle as given; parts outside the surface are never looked at.
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy(&kept_[at + size_t(y - rect.y) * size_t(rect.w) + size_t(r.x - rect.x)],
                        src + size_t(y) * size_t(surface_->pitch) + size_t(r.x) * 4,
                        size_t(r.w) * 4);
        at += pixels(rect);
    }
    keptValid_ = true;
}

std::optional<SDL_Rect> SdlBackend::changedPart(const SDL_Rect& rect, size_t index) {
    const SDL_Rect all{0, 0, surface_->w, surface_->h};
    SDL_Rect r;
    if (!SDL_IntersectRect(&rect, &all, &r)) return std::nullopt;
    if (!keptValid_ || index >= keptAt_.size()) return r;  // nothing to compare with
    const auto* now = static_cast<const uint32_t*>(surface_->pixels);
    const uint32_t* before = kept_.data() + keptAt_[index] + size_t(r.y - rect.y) * size_t(rect.w) +
                             size_t(r.x - rect.x);
    return changedRect(now, size_t(surface_->pitch) / 4, before, size_t(rect.w), r);
}

void SdlBackend::surfaceChanged() {
    // SDL frees the old surface when it makes the new one: let go of it first.
    resetRenderer();
    watchRedraws();
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) {
        logWarning("Window: no window surface after a resize: %s", SDL_GetError());
        return;
    }
    setUpView(Size(float(surface_->w), float(surface_->h)));
    // Draw at once: while the app is in the background the frame loop draws nothing.
    draw(Director::shared().runningScene(), true);
}

Vec2 SdlBackend::mouseToDesign(int x, int y) const {
    // Window coordinates differ from surface pixels on HiDPI systems that scale windows.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    float sx = surface_ && ww > 0 ? float(surface_->w) / float(ww) : 1.0f;
    float sy = surface_ && wh > 0 ? float(surface_->h) / float(wh) : 1.0f;
    return view()->frameToDesign(Vec2(float(x) * sx, float(y) * sy));
}

void SdlBackend::handleWindowEvent(uint8_t kind) {
    switch (kind) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!isFullscreen() && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN))
                SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
            surfaceChanged();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // The surface still holds the picture; show it again.
            if (surface_) SDL_UpdateWindowSurface(window_);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!inBackground()) enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (inBackground()) enterForeground();
            break;
        default:
            break;
    }
}

void SdlBackend::handleEvent(const SDL_Event& e) {
    // Whatever came in (a touch, a key, the focus, a reply) may change the picture or start
    // work: the next tick runs a frame.
    frameWanted_ = true;
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID == SDL_GetWindowID(window_)) handleWindowEvent(e.window.event);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !inBackground())
                touchDown(mouseToDesign(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (isTouchDown() && (e.motion.state & SDL_BUTTON_LMASK))
                touchMove(mouseToDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && isTouchDown())
                touchUp(mouseToDesign(e.button.x, e.button.y));
            break;
        case SDL_KEYDOWN:
            handleKey(e);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            openPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN: {
            static const std::pair<int, PadButton> kButtons[] = {
                {SDL_CONTROLLER_BUTTON_A, PadButton::A},
                {SDL_CONTROLLER_BUTTON_B, PadButton::B},
                {SDL_CONTROLLER_BUTTON_X, PadButton::X},
                {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
                {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
                {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
                {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
                {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
                {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
                {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
            };
            for (const auto& [sdl, button] : kButtons)
                if (e.cbutton.button == sdl) padButton(button);
            break;
        }
        default:
            break;
    }
}

void SdlBackend::handleKey(const SDL_Event& e) {
    SDL_Keycode sym = e.key.keysym.sym;
    // Held arrows step on; every other key acts once per press.
    bool arrow = sym == SDLK_LEFT || sym == SDLK_RIGHT || sym == SDLK_UP || sym == SDLK_DOWN;
    if (e.key.repeat && !arrow) return;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
        keyPress(Key::F11);
        return;
    }
    static const std::pair<SDL_Keycode, Key> kKeys[] = {
        {SDLK_LEFT, Key::Left},      {SDLK_RIGHT, Key::Right},   {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},      {SDLK_RETURN, Key::Return}, {SDLK_KP_ENTER, Key::Return},
        {SDLK_SPACE, Key::Space},    {SDLK_ESCAPE, Key::Escape}, {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_AC_BACK, Key::Escape}, {SDLK_h, Key::H},           {SDLK_p, Key::P},
        {SDLK_F11, Key::F11},
    };
    for (const auto& [code, key] : kKeys) {
        if (sym == code) {
            keyPress(key);
            return;
        }
    }
}

void SdlBackend::openPad(int deviceIndex) {
    if (!padsInited_ || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        logWarning("Window: cannot open gamepad %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    pads_.push_back(pad);
    log("Window: gamepad connected: %s", SDL_GameControllerName(pad));
}

void SdlBackend::closePad(int instanceId) {
    for (size_t i = 0; i < pads_.size(); ++i) {
        auto* pad = static_cast<SDL_GameController*>(pads_[i]);
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != instanceId) continue;
        SDL_GameControllerClose(pad);
        pads_.erase(pads_.begin() + long(i));
        log("Window: gamepad disconnected");
        // As a phone going to the background: the game in progress pauses.
        padRemoved();
        return;
    }
}

void SdlBackend::setFullscreen(bool on) {
    if (!window_) return;
    if (!on && !isFullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("Window: cannot %s fullscreen: %s", on ? "enter" : "leave", SDL_GetError());
        return;
    }
    fullscreen_ = on;
    if (!on && windowedW_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    // Some drivers send no size event for the change.
    surfaceChanged();
}

bool SdlBackend::savedWindowSize(int& w, int& h) const {
    if (stateFile_.empty()) return false;
    std::string text, errors;
    // A window opened for the first time has none.
    const ReadStatus status = FileUtils::readRegularFile(stateFile_, text, &errors, 64 * 1024);
    if (status == ReadStatus::Missing) return false;
    Json::Value root;
    const bool ok = status == ReadStatus::Ok && parseJson(text, root, &errors) && root.isObject() &&
                    root["width"].isInt() && root["height"].isInt();
    if (!ok) {
        logWarning("Window: ignoring a malformed window.json: %s", errors.c_str());
        return false;
    }
    int sw = root["width"].asInt(), sh = root["height"].asInt();
    if (sw < kDesignWidth / 2 || sh < kDesignHeight / 2 || sw > 16384 || sh > 16384) {
        logWarning("Window: ignoring a saved window size of %dx%d", sw, sh);
        return false;
    }
    w = sw;
    h = sh;
    return true;
}

void SdlBackend::saveWindowSize() const {
    if (stateFile_.empty() || windowedW_ <= 0 || windowedH_ <= 0) return;
    Json::Value root;
    root["width"] = windowedW_;
    root["height"] = windowedH_;
    if (!FileUtils::writeFileAtomically(stateFile_, root.toStyledString()))
        logWarning("Window: cannot save the window size in %s", stateFile_.c_str());
}

double SdlBackend::idleWait() const {
    // A script counts frames: every tick is one.
    if (!restWhenStopped_ || frameWanted_) return 0;
    const double next = Director::shared().secondsUntilNextWork();
    return std::min(next, idleLimit_);
}

void SdlBackend::pumpEvents(double t) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    lastPump_ = t;
    ++pumps_;
}

bool SdlBackend::pumpDue(double t) const {
    // Not on X11, gamepads to read, the quarter second's pump (signals, gamepads plugged in,
    // focus changes SDL holds back), or something the game did (a fullscreen switch) or
    // another thread queued in SDL itself.
    return !displayWait_->attached() || !pads_.empty() || t - lastPump_ >= kPumpInterval ||
           SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool SdlBackend::waitForNextFrame() {
    if (!window_) return false;
    const double interval = std::max(1e-3, Director::shared().animationInterval());
    // Each pump of SDL's events asks the X server (and the gamepads) for news, so the loop
    // pumps as little as it can: a wait that woke pumps at once, one that timed out saw nothing
    // come in; otherwise the queue is drained just before the frame, if anything may be in it.
    bool drained = false;
    for (;;) {
        if (quit_) return false;
        const bool resting = restWhenStopped_ && !Director::shared().isAnimating();
        const double tick = resting ? kRestInterval : interval;
        double t = now();
        // The loop started again (back from the background): no need to sit out the rest.
        if (!resting && nextTick_ - t > interval) nextTick_ = t + interval;
        // Nothing scheduled before the next tick and nothing came in: sleep until the work
        // that is (a timer), an event, or the idle limit.
        const double idle = resting ? 0 : idleWait();
        const double due = idle > interval ? std::max(nextTick_, lastFrame_ + idle) : nextTick_;
        if (idle > interval) idleWoken_ = true;
        if (t >= due) {
            if (!drained) {
                if (pumpDue(t) || displayWait_->pending()) pumpEvents(t);
                drained = true;
                continue;  // what came in may be a quit
            }
            nextTick_ += tick;
            // Far behind (a stall, an idle sleep): start counting again from now.
            if (nextTick_ < t) nextTick_ = t + tick;
            frameWanted_ = false;
            return true;
        }
        if (displayWait_->attached()) {
            // The wait itself sees the display and wake-ups; what it cannot see is pumped first.
            // Something that came in during the wait is handed over at once (input wakes an
            // idle loop).
            if (!drained && pumpDue(t))
                pumpEvents(t);
            else if (displayWait_->wait(due - t))
                pumpEvents(now());
            drained = true;
            continue;
        }
        SDL_Event e;
        int ms = int(std::ceil((due - t) * 1000));
        ++pumps_;  // SDL pumps before it sleeps
        drained = !SDL_WaitEventTimeout(&e, std::max(1, ms));
        if (!drained) handleEvent(e);
    }
}

void SdlBackend::stepFrame() {
    double t = now();
    // After a deliberate sleep (nothing ran but timers' clocks) all of it is game time, so that
    // a timer fires when it is due; otherwise a long gap is a stall.
    double dt =
        std::clamp(t - lastFrame_, 0.0, idleWoken_ ? idleLimit_ + kMaxFrameTime : kMaxFrameTime);
    idleWoken_ = false;
    // Back from a stop: the time spent stopped is not the game's.
    if (!lastStepAnimated_) dt = std::min(dt, Director::shared().animationInterval());
    lastFrame_ = t;
    Director::shared().mainLoop(float(dt));
    lastStepAnimated_ = Director::shared().isAnimating();
    if (!startedAfterFirstFrame_) startAfterFirstFrame();
}

void SdlBackend::startAfterFirstFrame() {
    startedAfterFirstFrame_ = true;
    // The sound device and the gamepads (whose subsystem scans the input devices) are not
    // needed to show the first frame: they start once it is on the screen.
    // Without a sound device this logs once and the game goes on silent. Music asked for
    // meanwhile starts with the device.
    AudioEngine::shared().openDevice();
    // Gamepads are a bonus: without the subsystem the keys and the mouse still play. Pads
    // already plugged in come as added devices with the next events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        padsInited_ = true;
    else
        log("Window: no gamepad support: %s", SDL_GetError());
}

}  // namespace eng
