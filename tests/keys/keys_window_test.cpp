// The window's keys and gamepads on SDL's dummy video driver: which keys reach the game,
// fullscreen by F11 or Alt+Return, the window's size kept between runs, and a hot-plugged
// (virtual) game controller whose buttons play as the keys and whose unplugging is told.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/input/key_dispatcher.h"
#include "engine/platform/application.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "engine/platform/sdl/sdl_backend.h"
#include "engine/scene/scene.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using eng::Director;

using test_support::ScopedEnv;

// Records every key the game is handed, and takes them all (so none becomes the back key).
struct KeyLog : eng::KeyDelegate {
    std::string got;
    int pads = 0;
    bool onKey(eng::Key key) override {
        got += std::string(eng::keyName(key)) + " ";
        return true;
    }
    void onPadRemoved() override { ++pads; }
};

class EmptyApp : public eng::Application {
  public:
    bool applicationDidFinishLaunching() override {
        Director::shared().runWithScene(eng::Scene::create().get());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class KeysWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::takeLogLines();
        Director::shared().resetForTests();
        char pattern[] = "/tmp/zimble-keys-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        eng::FileUtils::shared().setWritablePath(dir_);
        Director::shared().keyDispatcher().addDelegate(&keys_);
    }
    void TearDown() override {
        Director::shared().keyDispatcher().removeDelegate(&keys_);
        close();
        Director::shared().resetForTests();
        SDL_Quit();
        eng::FileUtils::shared().setWritablePath("");
        fs::remove_all(dir_);
        eng::takeLogLines();
        eng::setLogQuiet(false);
    }

    void open(int w, int h) {
        backend_ = eng::Backend::create({.headless = false, .frameWidth = w, .frameHeight = h});
        backend_->setWindowStateFile(dir_ + "/window.json");
        ASSERT_TRUE(backend_->open());
        window_ = static_cast<eng::SdlBackend*>(backend_.get())->window();
        ASSERT_TRUE(backend_->launch());
        backend_->stepFrame();
        pump();
    }
    void close() {
        if (backend_) backend_->close();
        backend_.reset();
        window_ = nullptr;
    }
    void pump() { ASSERT_TRUE(backend_->waitForNextFrame()); }
    void key(SDL_Keycode sym, Uint16 mod = 0, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window_);
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
    EmptyApp app_;
    KeyLog keys_;
    std::string dir_;
    std::unique_ptr<eng::Backend> backend_;
    SDL_Window* window_ = nullptr;
};

TEST_F(KeysWindow, TheGamesKeysReachItAndHeldArrowsRepeat) {
    open(320, 512);
    for (SDL_Keycode sym : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_RETURN, SDLK_KP_ENTER,
                            SDLK_SPACE, SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_h, SDLK_p, SDLK_q})
        key(sym);
    // Held: an arrow steps on, Return does not press again.
    key(SDLK_DOWN, 0, true);
    key(SDLK_RETURN, 0, true);
    pump();
    EXPECT_EQ(keys_.got, "LEFT RIGHT UP DOWN RETURN RETURN SPACE ESCAPE BACKSPACE H P DOWN ");
}

TEST_F(KeysWindow, F11AndAltReturnToggleFullscreen) {
    open(320, 512);
    EXPECT_FALSE(backend_->isFullscreen());
    key(SDLK_F11);
    pump();
    EXPECT_TRUE(backend_->isFullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    key(SDLK_RETURN, KMOD_LALT);
    pump();
    EXPECT_FALSE(backend_->isFullscreen());
    EXPECT_FALSE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
    // Neither reached the game as a key.
    EXPECT_EQ(keys_.got, "");
    // The letterbox follows the surface.
    ASSERT_NE(backend_->frameSurface(), nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(backend_->frameSurface()->w, w);
}

TEST_F(KeysWindow, TheWindowSizeIsKeptBesideTheProfile) {
    open(0, 0);
    SDL_SetWindowSize(window_, 400, 640);
    pump();
    close();
    ASSERT_TRUE(fs::exists(dir_ + "/window.json"));
    EXPECT_FALSE(fs::exists(dir_ + "/user.json"));
    open(0, 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 640);
    close();

    // A size asked for on the command line wins over the saved one.
    open(200, 320);
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 200);
    close();

    // A damaged or absurd file is logged and the default size used.
    for (const char* text : {"{\"width\": 400", "{\"width\": 5, \"height\": 9}", "[1, 2]"}) {
        SCOPED_TRACE(text);
        std::ofstream(dir_ + "/window.json") << text;
        eng::takeLogLines();
        open(0, 0);
        SDL_GetWindowSize(window_, &w, &h);
        EXPECT_NE(w, 5);
        bool logged = false;
        for (const std::string& l : eng::takeLogLines())
            logged = logged || l.find("Window: ignoring") != std::string::npos;
        EXPECT_TRUE(logged);
        close();
        fs::remove(dir_ + "/window.json");
    }
    // A folder in its place is read no further than the profile would be: logged, default.
    fs::create_directory(dir_ + "/window.json");
    eng::takeLogLines();
    open(0, 0);
    bool logged = false;
    for (const std::string& l : eng::takeLogLines())
        logged = logged || l.find("Window: ignoring") != std::string::npos;
    EXPECT_TRUE(logged);
    close();
}

TEST_F(KeysWindow, AGamepadPlaysAsTheKeysAndItsUnpluggingIsTold) {
    // The dummy window never has the input focus, without which SDL holds a pad's input back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    open(320, 512);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    pump();  // the controller is connected and opened
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    auto press = [&](SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(joystick, b, SDL_PRESSED);
        SDL_JoystickUpdate();
        pump();
        SDL_JoystickSetVirtualButton(joystick, b, SDL_RELEASED);
        SDL_JoystickUpdate();
        pump();
    };
    for (auto b :
         {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
          SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_X})
        press(b);
    EXPECT_EQ(keys_.got, "LEFT RETURN ESCAPE H P ");
    EXPECT_EQ(keys_.pads, 0);
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    pump();
    EXPECT_EQ(keys_.pads, 1);
}

}  // namespace
