// The windowed backend on SDL's dummy video driver (no display needed): the mouse as the
// touch, the back keys, background and foreground from the window's state, resizing with the
// letterbox, frame pacing, drawing, and starting without a sound device.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/net/http_client.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "engine/platform/sdl/sdl_backend.h"
#include "engine/platform/view.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scheduling/scheduler.h"
#include "tests/runner/recording_app.h"
#include "tests/runner/sprite_play.h"
#include "tests/support/scoped_env.h"

namespace {

using eng::Director;
using runner_test::events;

using test_support::ScopedEnv;

// What a recorded event was, without the frame it came in.
struct Seen {
    std::string what;
    float x = 0, y = 0;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << s.what << "(" << s.x << "," << s.y << ")";
}

std::vector<Seen> seen() {
    std::vector<Seen> out;
    for (const auto& e : events()) out.push_back({e.what, e.x, e.y});
    return out;
}

int countLines(const std::vector<std::string>& lines, const std::string& part) {
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(part) != std::string::npos;
    }));
}

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::takeLogLines();
        Director::shared().resetForTests();
        Director::shared().setContentScaleFactor(1);
        eng::AudioEngine::shared().reset();
        events().clear();
    }
    void TearDown() override {
        Director::shared().end();
        Director::shared().mainLoop(0);
        if (backend_) backend_->close();
        backend_.reset();
        Director::shared().resetForTests();
        eng::AudioEngine::shared().reset();
        SDL_Quit();
        eng::takeLogLines();
        eng::setLogQuiet(false);
    }

    // Opens a window of w x h pixels (0: the backend's choice) and launches the recording app.
    void open(int w, int h) {
        backend_ = eng::Backend::create({.headless = false, .frameWidth = w, .frameHeight = h});
        ASSERT_TRUE(backend_->open());
        window_ = static_cast<eng::SdlBackend*>(backend_.get())->window();
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(backend_->launch());
        backend_->stepFrame();
        pump();  // what the window sends about itself on creation
        events().clear();
    }
    // Handles the pending events (and waits for the next tick).
    void pump() { ASSERT_TRUE(backend_->waitForNextFrame()); }
    // Something that runs every frame, as a moving picture does: the loop ticks at 60 Hz.
    void keepBusy() {
        busy_ = eng::Node::create();
        Director::shared().scheduler().scheduleUpdate(busy_.get(), 0, false, [](float) {});
    }
    eng::SdlBackend* sdl() const { return static_cast<eng::SdlBackend*>(backend_.get()); }
    // Frames (wait, then step) until `done` holds, at most `limit`; how many it took.
    int framesUntil(const std::function<bool()>& done, int limit) {
        int frames = 0;
        while (!done() && frames < limit) {
            EXPECT_TRUE(backend_->waitForNextFrame());
            backend_->stepFrame();
            ++frames;
        }
        return frames;
    }
    eng::RefPtr<eng::Node> busy_;

    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window_);
            e.motion.state = held_;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            if (type == SDL_MOUSEBUTTONDOWN) held_ |= SDL_BUTTON(button);
            if (type == SDL_MOUSEBUTTONUP) held_ &= ~SDL_BUTTON(button);
            e.button.windowID = SDL_GetWindowID(window_);
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
    void key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window_);
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        push(e);
    }
    void windowEvent(SDL_WindowEventID kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window_);
        e.window.event = Uint8(kind);
        push(e);
    }

    ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio_{"SDL_AUDIODRIVER", "zimble-no-such-device"};
    runner_test::RecordingApp app_;
    std::unique_ptr<eng::Backend> backend_;
    SDL_Window* window_ = nullptr;
    Uint32 held_ = 0;
};

TEST_F(SdlWindow, DefaultWindowIsTheDesignSizeScaledToFitTheScreen) {
    open(0, 0);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_LE(w, usable.w);
    EXPECT_LE(h, usable.h);
    // The design aspect exactly, at a scale no smaller than needed to fit.
    EXPECT_NEAR(double(w) / h, 320.0 / 512.0, 1.0 / h);
    EXPECT_GE(w, 320 * std::min(1.0, usable.w / 320.0)) << w << "x" << h;
    EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_ALLOW_HIGHDPI);
    EXPECT_EQ(backend_->frameSurface()->w, w);
}

TEST_F(SdlWindow, MouseIsTheTouchInDesignPoints) {
    open(160, 256);  // half the design size
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEMOTION, 30, 40);
    mouse(SDL_MOUSEBUTTONUP, 50, 60);
    // Not touches: the right button, and moving with no button held.
    mouse(SDL_MOUSEBUTTONDOWN, 80, 80, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONUP, 80, 80, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEMOTION, 90, 90);
    pump();
    const std::vector<Seen> expected = {
        {"began", 20, 472}, {"moved", 60, 432}, {"ended", 100, 392}};
    EXPECT_EQ(seen(), expected);
}

TEST_F(SdlWindow, BackKeys) {
    struct Case {
        SDL_Keycode sym;
        bool repeat;
        bool isBack;
    };
    const std::vector<Case> cases = {
        {SDLK_ESCAPE, false, true},  {SDLK_BACKSPACE, false, true},
        {SDLK_AC_BACK, false, true}, {SDLK_ESCAPE, true, false},  // a held key is one press
        {SDLK_RETURN, false, false}, {SDLK_q, false, false},
    };
    open(160, 256);
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym) + std::string(c.repeat ? " (repeat)" : ""));
        events().clear();
        key(c.sym, c.repeat);
        pump();
        EXPECT_EQ(seen().size(), c.isBack ? 1u : 0u);
        if (c.isBack && !seen().empty()) {
            EXPECT_EQ(seen()[0].what, "back");
        }
    }
}

TEST_F(SdlWindow, MinimisingOrLosingFocusIsTheBackground) {
    struct Case {
        const char* name;
        std::vector<SDL_WindowEventID> window;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"focus",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
         {"background", "foreground"}},
        {"minimise",
         {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
         {"background", "foreground"}},
        // Minimising also takes the focus: one trip to the background, one back.
        {"both",
         {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED,
          SDL_WINDOWEVENT_FOCUS_GAINED},
         {"background", "foreground"}},
        {"focus while in front", {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED}, {}},
    };
    open(160, 256);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events().clear();
        for (SDL_WindowEventID kind : c.window) windowEvent(kind);
        pump();
        std::vector<std::string> got;
        for (const Seen& s : seen()) got.push_back(s.what);
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(backend_->inBackground());
    }
}

TEST_F(SdlWindow, BackgroundCancelsTheTouchAndIgnoresTheMouse) {
    open(160, 256);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    mouse(SDL_MOUSEBUTTONUP, 10, 20);
    mouse(SDL_MOUSEBUTTONDOWN, 40, 40);
    mouse(SDL_MOUSEBUTTONUP, 40, 40);
    pump();
    const std::vector<Seen> expected = {{"began", 20, 472}, {"cancelled", 20, 472}, {"background"}};
    EXPECT_EQ(seen(), expected);
    EXPECT_TRUE(backend_->inBackground());
}

TEST_F(SdlWindow, ResizingKeepsTheDesignAreaLetterboxed) {
    open(320, 512);
    SDL_SetWindowSize(window_, 400, 400);
    pump();
    ASSERT_NE(backend_->frameSurface(), nullptr);
    EXPECT_EQ(backend_->frameSurface()->w, 400);
    EXPECT_EQ(backend_->frameSurface()->h, 400);
    // 320 x 512 shown all in 400 x 400: 250 wide, centred.
    eng::Rect vp = Director::shared().openGLView()->viewportRect();
    EXPECT_FLOAT_EQ(vp.origin.x, 75);
    EXPECT_FLOAT_EQ(vp.origin.y, 0);
    EXPECT_FLOAT_EQ(vp.size.width, 250);
    EXPECT_FLOAT_EQ(vp.size.height, 400);
    // The design resolution stays what it was.
    EXPECT_FLOAT_EQ(Director::shared().winSize().width, 320);
    mouse(SDL_MOUSEBUTTONDOWN, 200, 200);
    mouse(SDL_MOUSEBUTTONUP, 100, 100);
    pump();
    const std::vector<Seen> expected = {{"began", 160, 256}, {"ended", 32, 384}};
    EXPECT_EQ(seen(), expected);
}

TEST_F(SdlWindow, TicksAreSleptNotSpun) {
    open(160, 256);
    keepBusy();
    const double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(backend_->waitForNextFrame());
        backend_->stepFrame();
    }
    const double wall = seconds(CLOCK_MONOTONIC) - wall0;
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    EXPECT_GT(wall, 28.0 / 60) << "30 ticks of 1/60 s";
    EXPECT_LT(cpu, wall * 0.5) << "cpu " << cpu << " s in " << wall << " s";
}

TEST_F(SdlWindow, FramesAdvanceByTheTimeThatPassedUpToATenth) {
    open(160, 256);
    backend_->stepFrame();
    double t0 = Director::shared().totalTime();
    SDL_Delay(40);
    backend_->stepFrame();
    double t1 = Director::shared().totalTime();
    EXPECT_GE(t1 - t0, 0.039);
    EXPECT_LT(t1 - t0, 0.1);
    SDL_Delay(250);  // a stall
    backend_->stepFrame();
    double t2 = Director::shared().totalTime();
    EXPECT_NEAR(t2 - t1, 0.1, 1e-6);
    // The time the loop stood stopped (in the background) does not count.
    Director::shared().stopAnimation();
    backend_->stepFrame();
    SDL_Delay(60);
    Director::shared().startAnimation();
    backend_->stepFrame();
    EXPECT_LE(Director::shared().totalTime() - t2, 1.0 / 60 + 1e-6);
    EXPECT_GT(Director::shared().totalTime() - t2, 0);
}

TEST_F(SdlWindow, StoppedLoopRestsBetweenTicks) {
    open(160, 256);
    keepBusy();
    auto ticks = [this](int n) {
        const double start = seconds(CLOCK_MONOTONIC);
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(backend_->waitForNextFrame());
            backend_->stepFrame();
        }
        return seconds(CLOCK_MONOTONIC) - start;
    };
    Director::shared().stopAnimation();
    ticks(1);
    EXPECT_GT(ticks(2), 0.45) << "two rests of a quarter second";
    // As soon as the loop runs again, so do the ticks.
    Director::shared().startAnimation();
    EXPECT_LT(ticks(3), 0.2);
    // A script counts frames, also while stopped.
    Director::shared().stopAnimation();
    backend_->setRestWhenStopped(false);
    EXPECT_LT(ticks(3), 0.2);
}

// With nothing scheduled for the next frame the loop sleeps until its timer is due, an event
// comes in or an HTTP reply is ready, instead of ticking 60 times a second. The idle limit is
// set far out, so that a missed wake-up shows as a long frame.
TEST_F(SdlWindow, IdleLoopSleepsUntilTheNextTimerAndItFiresOnTime) {
    open(160, 256);
    sdl()->setIdleLimit(30);
    auto node = eng::Node::create();
    bool fired = false;
    Director::shared().scheduler().scheduleOnce(
        node.get(), "t", [&] { fired = true; }, 0.3f, false);
    const double t0 = Director::shared().totalTime();
    // At 60 Hz this would be 18 frames; a frame after the sleep that counted only a tenth of
    // it would need three.
    EXPECT_LE(framesUntil([&] { return fired; }, 40), 2);
    EXPECT_TRUE(fired);
    const double slept = Director::shared().totalTime() - t0;
    EXPECT_GE(slept, 0.3 - 1e-3);
    EXPECT_LT(slept, 10.0) << "it slept to the idle limit";
}

TEST_F(SdlWindow, InputAndRepliesWakeAnIdleLoop) {
    open(160, 256);
    sdl()->setIdleLimit(30);
    // A click: the next frame delivers it at the next tick.
    double t0 = Director::shared().totalTime();
    mouse(SDL_MOUSEBUTTONDOWN, 80, 128);
    EXPECT_EQ(framesUntil([] { return !events().empty(); }, 5), 1);
    EXPECT_LT(Director::shared().totalTime() - t0, 10.0);
    mouse(SDL_MOUSEBUTTONUP, 80, 128);
    pump();
    backend_->stepFrame();

    // A reply (a refused connection on the loopback) wakes the sleeping loop, and the next
    // frame hands it over.
    bool answered = false;
    eng::HttpRequest request;
    request.url = "http://127.0.0.1:9/";
    request.onComplete = [&](const eng::HttpResponse&) { answered = true; };
    t0 = Director::shared().totalTime();
    eng::HttpClient::shared().send(std::move(request));
    EXPECT_LE(framesUntil([&] { return answered; }, 5), 2);
    EXPECT_TRUE(answered);
    EXPECT_LT(Director::shared().totalTime() - t0, 10.0) << "it slept to the idle limit";
}

// A frame whose redrawn pixels come out the same (a bar scaled by less than a pixel) is not
// presented; a real change is, and the window then shows the new picture.
TEST_F(SdlWindow, PresentsAFrameOnlyWhenItsPixelsChange) {
    open(320, 512);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 40, 40, 255));
    auto texture = eng::Texture2D::createWithSurface(s, "test:red");
    auto bar = eng::Sprite::createWithTexture(texture.get());
    bar->setAnchorPoint({0, 0.5f});
    bar->setPosition(20.2f, 300.2f);
    bar->setScaleX(10);
    Director::shared().runningScene()->addChild(bar.get());
    backend_->stepFrame();
    const unsigned long shown = sdl()->presentCount();
    // Under a pixel at every edge: the same pixels.
    for (float scale : {10.01f, 10.02f, 10.03f}) {
        bar->setScaleX(scale);
        backend_->stepFrame();
    }
    bar->setPosition(20.21f, 300.21f);
    backend_->stepFrame();
    EXPECT_EQ(sdl()->presentCount(), shown);
    // Three pixels longer: shown, and the surface holds it.
    bar->setScaleX(10.5f);
    backend_->stepFrame();
    EXPECT_EQ(sdl()->presentCount(), shown + 1);
    SDL_Surface* frame = backend_->frameSurface();
    Uint8 r = 0, g = 0, b = 0;
    const int x = 20 + 83, y = 512 - 300;
    SDL_GetRGB(static_cast<Uint32*>(frame->pixels)[y * frame->pitch / 4 + x], frame->format, &r, &g,
               &b);
    EXPECT_EQ(r, 250);
    EXPECT_EQ(g, 40);
}

// Over frames of small moves, a turn, a fade, two changes far apart and a jump across a third
// of the window: every pixel that changed is inside what was presented, each presented
// rectangle is the tight bounds of changed pixels (a big redraw may go out whole), and a frame
// that changed none presents nothing.
TEST_F(SdlWindow, PresentsEveryPixelThatChangedAndOnlyWhenOneDid) {
    open(320, 512);
    auto make = [](Uint8 r, Uint8 g, Uint8 b, int side) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(
                    s->format, Uint8(r + x), g, Uint8(b + y), Uint8(128 + 127 * (x & 1)));
        return eng::Texture2D::createWithSurface(s, "test:" + std::to_string(r));
    };
    auto a = eng::Sprite::createWithTexture(make(200, 40, 40, 16).get());
    auto turned = eng::Sprite::createWithTexture(make(40, 200, 40, 24).get());
    auto big = eng::Sprite::createWithTexture(make(40, 40, 200, 32).get());
    a->setPosition(60, 400);
    turned->setPosition(200, 300);
    big->setPosition(100, 150);
    big->setScale(5);
    for (auto* n : {a.get(), turned.get(), big.get()})
        Director::shared().runningScene()->addChild(n);
    backend_->stepFrame();

    SDL_Surface* frame = backend_->frameSurface();
    ASSERT_EQ(frame->format->BytesPerPixel, 4);
    const int h = frame->h, pitch = frame->pitch / 4;
    auto pixels = [&] {
        const auto* p = static_cast<const Uint32*>(frame->pixels);
        return std::vector<Uint32>(p, p + size_t(pitch) * size_t(h));
    };
    int changedFrames = 0, stillFrames = 0, rects = 0;
    for (int i = 0; i < 48; ++i) {
        bool mayBeLoose = false;
        switch (i % 6) {
            case 0:  // often the same pixels
                a->setPosition(60 + 0.3f * float(i), 400);
                break;
            case 1:
                turned->setRotation(float(i) * 1.7f);
                break;
            case 2:  // two rectangles far apart
                a->setOpacity(Uint8(255 - 4 * i));
                turned->setScale(1 + 0.01f * float(i));
                break;
            case 3:  // a redraw of over a quarter of the window
                big->setPosition((i / 6) % 2 ? 220 : 100, 150);
                mayBeLoose = true;
                break;
            case 4:  // nothing at all
                break;
            case 5:
                turned->setPosition(200, 300 - 0.4f * float(i));
                break;
        }
        const std::vector<Uint32> before = pixels();
        const unsigned long presents = sdl()->presentCount();
        backend_->stepFrame();
        const std::vector<Uint32> after = pixels();
        auto changed = [&](int x, int y) {
            return before[size_t(y * pitch + x)] != after[size_t(y * pitch + x)];
        };
        auto inside = [&](int x, int y) {
            for (const SDL_Rect& r : sdl()->lastPresented())
                if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
            return false;
        };
        bool anyChanged = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < frame->w; ++x) {
                if (!changed(x, y)) continue;
                anyChanged = true;
                ASSERT_TRUE(inside(x, y))
                    << "frame " << i << ": pixel " << x << "," << y << " changed, not presented";
            }
        EXPECT_EQ(sdl()->presentCount(), presents + (anyChanged ? 1 : 0)) << "frame " << i;
        (anyChanged ? changedFrames : stillFrames)++;
        if (!anyChanged || mayBeLoose) continue;
        for (const SDL_Rect& r : sdl()->lastPresented()) {
            bool top = false, bottom = false, left = false, right = false;
            for (int x = r.x; x < r.x + r.w; ++x) {
                top = top || changed(x, r.y);
                bottom = bottom || changed(x, r.y + r.h - 1);
            }
            for (int y = r.y; y < r.y + r.h; ++y) {
                left = left || changed(r.x, y);
                right = right || changed(r.x + r.w - 1, y);
            }
            EXPECT_TRUE(top && bottom && left && right)
                << "frame " << i << ": presented " << r.x << "," << r.y << " " << r.w << "x" << r.h
                << " is larger than what changed";
            ++rects;
        }
    }
    // The table exercised every kind of frame.
    EXPECT_GT(changedFrames, 20);
    EXPECT_GT(stillFrames, 4);
    EXPECT_GT(rects, changedFrames);
}

TEST_F(SdlWindow, ClosingTheWindowEndsTheLoop) {
    open(160, 256);
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(backend_->waitForNextFrame());
}

TEST_F(SdlWindow, StartsWithoutASoundDeviceAndLogsItOnce) {
    open(160, 256);
    std::vector<std::string> lines = eng::takeLogLines();
    EXPECT_EQ(countLines(lines, "no sound device"), 1);
    EXPECT_FALSE(eng::AudioEngine::shared().hasDevice());

    // Sounds are asked for as usual, silently, and no more is said about the device.
    char dir[] = "/tmp/zimble-window-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const char* name : {"music.mp3", "click.wav"})
        std::ofstream(std::string(dir) + "/" + name) << "not decoded when silent";
    eng::FileUtils::shared().setResourceRoot(dir);
    eng::AudioEngine::shared().playBackgroundMusic("music.mp3");
    eng::AudioEngine::shared().playEffect("click.wav");
    backend_->close();
    backend_.reset();
    Director::shared().resetForTests();
    open(160, 256);
    EXPECT_EQ(countLines(eng::takeLogLines(), "no sound device"), 0);
    EXPECT_EQ(eng::AudioEngine::shared().takePlayedEffects().size(), 1u);
    EXPECT_EQ(eng::AudioEngine::shared().state()["music"].asString(), "music.mp3");
    EXPECT_TRUE(eng::AudioEngine::shared().isBackgroundMusicPlaying());
    eng::FileUtils::shared().reset();
    std::filesystem::remove_all(dir);
}

// Video starts with an empty compose table and no session bus to start (the game takes no
// text); the environment is left as it was, so that programs the game starts later get the
// player's own.
TEST_F(SdlWindow, VideoStartSettingsAreLeftAsTheyWere) {
    for (const char* variable : {"XCOMPOSEFILE", "DBUS_SESSION_BUS_ADDRESS"})
        for (const char* given : {static_cast<const char*>(nullptr), "/tmp/zimble-own-setting"}) {
            SCOPED_TRACE(std::string(variable) + " " + (given ? given : "unset"));
            ScopedEnv setting(variable, given);
            open(160, 256);
            const char* now = std::getenv(variable);
            if (given) {
                ASSERT_NE(now, nullptr);
                EXPECT_STREQ(now, given);
            } else {
                EXPECT_EQ(now, nullptr) << now;
            }
            backend_->close();
            backend_.reset();
            Director::shared().resetForTests();
        }
}

TEST_F(SdlWindow, WithoutADisplayItSaysSoAndDoesNotOpen) {
    ScopedEnv noDriver("SDL_VIDEODRIVER", nullptr), noX("DISPLAY", nullptr),
        noWayland("WAYLAND_DISPLAY", nullptr);
    backend_ = eng::Backend::create({.headless = false});
    EXPECT_FALSE(backend_->open());
    EXPECT_EQ(countLines(eng::takeLogLines(), "Window: "), 1);
}

// The same scene drawn in a window and headless, through the same changes: a player sees
// what a headless screenshot shows.
class WindowPicture : public SdlWindow {
  protected:
    // Builds a scene of three sprites from one texture, then changes it frame by frame;
    // returns the picture after each frame as RGB rows (only after the last one when
    // `lookEachFrame` is false).
    // Plays the scenes in a 320 x 512 window, then leaves a fresh headless backend of the same
    // size open for the same play.
    void playInWindowThenOpenHeadless(std::vector<std::vector<uint8_t>>& windowed) {
        backend_ = eng::Backend::create({.headless = false, .frameWidth = 320, .frameHeight = 512});
        ASSERT_TRUE(backend_->open());
        windowed = play();
        backend_->close();
        backend_.reset();
        Director::shared().resetForTests();
        backend_ = eng::Backend::create({.headless = true, .frameWidth = 320, .frameHeight = 512});
        ASSERT_TRUE(backend_->open());
    }

    std::vector<std::vector<uint8_t>> play(bool lookEachFrame = true) {
        runner_test::SpritePlay scene = runner_test::runSpritePlay(1);
        std::vector<eng::RefPtr<eng::Sprite>>& sprites = scene.sprites;
        std::vector<std::vector<uint8_t>> pictures;
        const std::vector<std::function<void()>> changes = {
            [] {},
            [&] { sprites[0]->setPosition(90, 140); },
            [&] {
                sprites[1]->setRotation(30);
                sprites[2]->setScale(2.5f);
            },
            [&] { sprites[2]->setVisible(false); },
            [&] { sprites[1]->setOpacity(100); },
        };
        for (size_t i = 0; i < changes.size(); ++i) {
            changes[i]();
            backend_->stepFrame();
            if (lookEachFrame || i + 1 == changes.size())
                pictures.push_back(rgb(backend_->frameSurface()));
        }
        Director::shared().end();
        Director::shared().mainLoop(0);
        return pictures;
    }
    static std::vector<uint8_t> rgb(SDL_Surface* surface) {
        std::vector<uint8_t> out;
        if (!surface) return out;
        SDL_Surface* c = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!c) return out;
        for (int y = 0; y < c->h; ++y)
            for (int x = 0; x < c->w; ++x) {
                const auto* p = static_cast<const uint8_t*>(c->pixels) + y * c->pitch + x * 4;
                out.insert(out.end(), p, p + 3);
            }
        SDL_FreeSurface(c);
        return out;
    }
};

TEST_F(WindowPicture, WindowShowsWhatHeadlessDraws) {
    std::vector<std::vector<uint8_t>> windowed;
    ASSERT_NO_FATAL_FAILURE(playInWindowThenOpenHeadless(windowed));
    std::vector<std::vector<uint8_t>> headless = play();

    ASSERT_EQ(windowed.size(), headless.size());
    for (size_t i = 0; i < windowed.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_EQ(windowed[i].size(), size_t(320 * 512 * 3));
        EXPECT_TRUE(windowed[i] == headless[i]);
        // Each change shows.
        if (i > 0) {
            EXPECT_FALSE(windowed[i] == windowed[i - 1]);
        }
    }
}

// Headless draws only when its picture is looked at: frames that nobody looked at leave no
// trace, and the picture then is the window's after the same frames.
TEST_F(WindowPicture, HeadlessLookedAtOnlyAtTheEndShowsTheWindowsLastFrame) {
    std::vector<std::vector<uint8_t>> windowed;
    ASSERT_NO_FATAL_FAILURE(playInWindowThenOpenHeadless(windowed));
    std::vector<std::vector<uint8_t>> headless = play(false);
    ASSERT_EQ(headless.size(), 1u);
    ASSERT_FALSE(windowed.empty());
    EXPECT_TRUE(headless.back() == windowed.back());
}

}  // namespace
