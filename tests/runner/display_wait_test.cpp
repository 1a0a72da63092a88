// The window loop on a real X server (a private Xvfb; skipped where there is none): it sleeps on
// the display's connection, sees what comes in there, in Xlib's queue or from another thread,
// and pumps SDL's events only then; what it draws is what the window shows, on a server with
// shared memory and on one without.
#include "engine/platform/sdl/display_wait.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "engine/platform/sdl/sdl_backend.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scheduling/scheduler.h"
#include "tests/runner/recording_app.h"
#include "tests/runner/sprite_play.h"
#include "tests/runner/x_client.h"
#include "tests/support/scoped_env.h"

namespace {

using eng::Director;
using test_support::ScopedEnv;

// An Xvfb of our own for the suite; its display name, or empty if it cannot start.
class PrivateServer {
  public:
    // `noSharedMemory`: the server offers no MIT-SHM (as a remote display does not).
    explicit PrivateServer(bool noSharedMemory = false) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            if (noSharedMemory)
                execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                       "-nolisten", "tcp", "-noreset", "-extension", "MIT-SHM",
                       static_cast<char*>(nullptr));
            else
                execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                       "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = pid_ > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
        close(fds[0]);
        if (n > 0) name_ = ":" + std::string(buf, size_t(n - (buf[n - 1] == '\n' ? 1 : 0)));
    }
    ~PrivateServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

PrivateServer* server = nullptr;

class OnX11 : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!server) server = new PrivateServer();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (server->name().empty()) GTEST_SKIP() << "no Xvfb to run an X server";
        display_.emplace("DISPLAY", server->name().c_str());
        eng::setLogQuiet(true);
        other_ = std::make_unique<runner_test::XClient>(server->name());
        ASSERT_TRUE(other_->connected());
    }
    void TearDown() override {
        other_.reset();
        SDL_Quit();
        eng::takeLogLines();
        eng::setLogQuiet(false);
    }
    std::optional<ScopedEnv> display_;
    ScopedEnv video_{"SDL_VIDEODRIVER", "x11"};
    ScopedEnv audio_{"SDL_AUDIODRIVER", "zimble-no-such-device"};
    std::unique_ptr<runner_test::XClient> other_;
};

// A 160 x 256 window of the game's backend on the display DISPLAY names, launched with the
// recording app; everything is reset again when it goes.
class GameWindow {
  public:
    GameWindow() {
        Director::shared().resetForTests();
        Director::shared().setContentScaleFactor(1);
        eng::AudioEngine::shared().reset();
        app_.emplace();
        backend_ = eng::Backend::create({.headless = false, .frameWidth = 160, .frameHeight = 256});
        opened_ = backend_->open() && backend_->launch();
    }
    ~GameWindow() {
        Director::shared().end();
        Director::shared().mainLoop(0);
        backend_->close();
        backend_.reset();
        Director::shared().resetForTests();
        eng::AudioEngine::shared().reset();
    }
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    bool opened() const { return opened_; }
    eng::Backend& backend() { return *backend_; }
    eng::SdlBackend& sdl() { return static_cast<eng::SdlBackend&>(*backend_); }
    // Runs `n` frames as the game's loop does; false if the loop ended first.
    bool frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (!backend_->waitForNextFrame()) return false;
            backend_->stepFrame();
        }
        return true;
    }

  private:
    std::optional<runner_test::RecordingApp> app_;
    std::unique_ptr<eng::Backend> backend_;
    bool opened_ = false;
};

TEST_F(OnX11, WaitSeesTheConnectionXlibsQueueAndWakeUps) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("t", 0, 0, 64, 64, 0);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    eng::DisplayWait wait;
    ASSERT_TRUE(wait.attach(w));
    // What the window's creation sent goes first: until a tenth of a second passes with
    // nothing (on a loaded machine it keeps coming for a while).
    for (int i = 0; i < 100 && wait.wait(0.1); ++i) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    EXPECT_FALSE(wait.pending());
    EXPECT_FALSE(wait.wait(0.02)) << "nothing came in";

    // On the connection: the wait ends as soon as it arrives (the limit is far out).
    ASSERT_TRUE(other_->sendMessage(runner_test::XClient::windowOf(w)));
    EXPECT_TRUE(wait.wait(30));
    EXPECT_TRUE(wait.pending());
    SDL_PumpEvents();
    EXPECT_FALSE(wait.pending()) << "a pump takes it";

    // Already read into Xlib's queue by a reply wait: the socket is empty, yet it is there.
    ASSERT_TRUE(other_->sendMessage(runner_test::XClient::windowOf(w)));
    runner_test::XClient::sync(runner_test::XClient::displayOf(w));
    EXPECT_TRUE(wait.pending());
    EXPECT_TRUE(wait.wait(30));
    SDL_PumpEvents();
    EXPECT_FALSE(wait.pending());

    // From another thread (a reply that came in): once, then it is used up.
    std::thread([&] { wait.wake(); }).join();
    EXPECT_TRUE(wait.wait(30));
    EXPECT_FALSE(wait.wait(0));

    wait.detach();
    EXPECT_FALSE(wait.attached());
    EXPECT_FALSE(wait.attach(nullptr));
    SDL_DestroyWindow(w);
}

// The whole loop: ticking at 60 Hz with nothing coming in, SDL is pumped a few times a second,
// not every tick; a click from outside still wakes and reaches the game at the next frame.
TEST_F(OnX11, LoopPumpsOnlyWhenSomethingCameIn) {
    runner_test::events().clear();
    GameWindow window;
    ASSERT_TRUE(window.opened());
    eng::Backend* backend = &window.backend();
    eng::SdlBackend* sdl = &window.sdl();
    auto busy = eng::Node::create();
    Director::shared().scheduler().scheduleUpdate(busy.get(), 0, false, [](float) {});
    ASSERT_TRUE(window.frames(30));  // the window settles (map, expose, focus)
    const unsigned long before = sdl->pumpCount();
    const unsigned long frames = Director::shared().totalFrames();
    ASSERT_TRUE(window.frames(120));
    const unsigned long ticks = Director::shared().totalFrames() - frames;
    EXPECT_EQ(ticks, 120u);
    // Two seconds of ticks (longer on a loaded machine): about every quarter second, not 120
    // times.
    EXPECT_LE(sdl->pumpCount() - before, 40u);

    runner_test::events().clear();
    ASSERT_TRUE(other_->sendButtonPress(runner_test::XClient::windowOf(sdl->window()), 80, 128));
    int waited = 0;
    while (runner_test::events().empty() && waited < 30) {
        ASSERT_TRUE(backend->waitForNextFrame());
        backend->stepFrame();
        ++waited;
    }
    ASSERT_FALSE(runner_test::events().empty()) << "the click never came";
    EXPECT_EQ(runner_test::events()[0].what, "began");
    EXPECT_LE(waited, 2);

    // A quit signal that comes while a frame runs, with nothing on the display to wake the
    // loop: the quarter second's pump still hands it over, and the loop ends.
    raise(SIGTERM);
    int afterQuit = 0;
    while (backend->waitForNextFrame() && afterQuit < 120) {
        backend->stepFrame();
        ++afterQuit;
    }
    EXPECT_LT(afterQuit, 120) << "the quit was never seen";
}

// Plays a scene of three sprites through a few changes on the display named `display`; after
// each frame, what the window shows (read by another client) must be the surface's picture.
void expectWindowShowsEachFrame(const std::string& display) {
    ScopedEnv onThis("DISPLAY", display.c_str());
    runner_test::XClient reader(display);
    ASSERT_TRUE(reader.connected());
    GameWindow game;
    ASSERT_TRUE(game.opened());
    game.sdl().setIdleLimit(0.02);  // a still scene would sleep a second between frames

    runner_test::SpritePlay scene = runner_test::runSpritePlay(0.5f);
    std::vector<eng::RefPtr<eng::Sprite>>& sprites = scene.sprites;
    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] { sprites[0]->setPosition(45, 70); },
        [&] {
            sprites[1]->setRotation(30);
            sprites[2]->setScale(2.5f);
        },
        [] {},
        [&] { sprites[2]->setVisible(false); },
        [&] {
            sprites[1]->setOpacity(100);
            sprites[0]->setPosition(100, 200);
        },
    };
    SDL_Window* window = game.sdl().window();
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        changes[i]();
        ASSERT_TRUE(game.frames(1));
        // The game's own requests are done with before the other client looks.
        runner_test::XClient::sync(runner_test::XClient::displayOf(window));
        SDL_Surface* drawn = game.backend().frameSurface();
        ASSERT_NE(drawn, nullptr);
        const std::vector<uint32_t> shown =
            reader.pixels(runner_test::XClient::windowOf(window), drawn->w, drawn->h);
        ASSERT_EQ(shown.size(), size_t(drawn->w) * size_t(drawn->h));
        size_t differ = 0;
        for (int y = 0; y < drawn->h; ++y)
            for (int x = 0; x < drawn->w; ++x) {
                uint32_t p;
                std::memcpy(
                    &p, static_cast<const uint8_t*>(drawn->pixels) + y * drawn->pitch + x * 4, 4);
                differ += (p & 0xFFFFFFu) != shown[size_t(y) * size_t(drawn->w) + size_t(x)];
            }
        EXPECT_EQ(differ, 0u) << "pixels the window shows otherwise than drawn";
    }
}

TEST_F(OnX11, TheWindowShowsEachFrameAsDrawn) { expectWindowShowsEachFrame(server->name()); }

TEST_F(OnX11, WithoutSharedMemoryTheWindowShowsEachFrameAsDrawn) {
    PrivateServer plain(true);
    if (plain.name().empty()) GTEST_SKIP() << "no Xvfb to run a second X server";
    expectWindowShowsEachFrame(plain.name());
}

// A picture that changes every tick is presented every tick; what the present reads from the
// display (its reply) is no reason to pump SDL.
TEST_F(OnX11, PresentingEveryTickPumpsNoMoreThanIdling) {
    GameWindow window;
    ASSERT_TRUE(window.opened());
    eng::SdlBackend* sdl = &window.sdl();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xFF00FFFFu);
    auto texture = eng::Texture2D::createWithSurface(s, "test:square");
    auto scene = eng::Scene::create();
    auto sprite = eng::Sprite::createWithTexture(texture.get());
    scene->addChild(sprite.get());
    Director::shared().runWithScene(scene.get());
    int step = 0;
    Director::shared().scheduler().scheduleUpdate(sprite.get(), 0, false, [&](float) {
        sprite->setPosition(float(20 + 2 * (step % 100)), 100);  // a pixel a tick at half scale
        ++step;
    });
    ASSERT_TRUE(window.frames(30));  // the window settles (map, expose, focus)
    const unsigned long pumps = sdl->pumpCount(), presents = sdl->presentCount();
    ASSERT_TRUE(window.frames(120));
    EXPECT_GE(sdl->presentCount() - presents, 110u);
    EXPECT_LE(sdl->pumpCount() - pumps, 40u);
    Director::shared().scheduler().unscheduleUpdate(sprite.get());
}

}  // namespace
