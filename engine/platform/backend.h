#pragma once

#include <SDL_rect.h>

#include <memory>
#include <string>

#include "engine/base/types.h"
#include "engine/input/keys.h"

struct SDL_Surface;

namespace eng {

class View;
class SceneRenderer;
class Node;

// Where frames go: an offscreen picture with a virtual clock (headless) or an SDL window
// (real time). Chosen at run time; both draw with the same SceneRenderer, so a headless
// screenshot shows what a player sees. The owner drives it: open(), launch(), then
// waitForNextFrame() / stepFrame() in a loop, feeding input in between.
struct BackendOptions {
    bool headless = false;
    // Surface size in pixels; 0 takes the default (headless 640x1024; a window sized to fit
    // the screen).
    int frameWidth = 0, frameHeight = 0;
};

class Backend {
  public:
    static constexpr float kDesignWidth = 320, kDesignHeight = 512;
    static constexpr int kHeadlessWidth = 640, kHeadlessHeight = 1024;

    static std::unique_ptr<Backend> create(const BackendOptions& options);
    virtual ~Backend();

    virtual bool isHeadless() const = 0;
    // Opens the surface or window, sets up the sound, and sets the director up: a view of the
    // frame size with the 320 x 512 design resolution (show-all) and the draw handler.
    // False (with a log line) when that is impossible.
    virtual bool open() = 0;
    // Tells the application that the app has launched (after open()).
    bool launch();
    // Handles the window's pending events and sleeps until the next 1/60 s tick or an event.
    // False once the user has closed the window. Headless: nothing to wait for.
    virtual bool waitForNextFrame() = 0;
    // Runs one frame: the director's updates (by exactly 1/60 s headless, by the time that
    // really passed in a window), then the draw.
    virtual void stepFrame() = 0;
    // The picture the player sees, as last drawn.
    virtual SDL_Surface* frameSurface() const = 0;
    // Writes frameSurface() as a PNG; false with `error` set on failure.
    bool saveScreenshot(const std::string& path, std::string& error) const;
    virtual void close() {}
    // While the director's frame loop is stopped (the app is in the background) a window ticks
    // only a few times a second, so that it costs nothing; off while a script counts frames.
    virtual void setRestWhenStopped(bool) {}
    // Where a window keeps its size between runs (the game: "window.json" in the writable
    // folder), set before open(); empty (the default) remembers nothing.
    virtual void setWindowStateFile(const std::string&) {}

    // --- Input, in design points (what the mouse, the keys or a script deliver) ----------
    void touchDown(Vec2 design);
    void touchMove(Vec2 design);
    void touchUp(Vec2 design);
    // Cancels the touch in progress, if any (the window lost focus mid-drag).
    void cancelTouch();
    bool isTouchDown() const { return touchDown_; }
    void backKey();
    // A desktop key or a gamepad button (pressed and released). F11 is the window's own.
    virtual void keyPress(Key key);
    void padButton(PadButton button);
    // A gamepad went away.
    void padRemoved();
    // Fullscreen (letterboxed like the window); headless only records it.
    virtual void setFullscreen(bool on) { fullscreen_ = on; }
    bool isFullscreen() const { return fullscreen_; }
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }

  protected:
    Backend();
    // Sets the director's view and design resolution for a frame of `size` pixels.
    void setUpView(Size framePixels);
    View* view() const { return view_.get(); }
    // The view's viewport (where the design area lands in the frame), in pixels.
    SDL_Rect viewportPixels() const;
    SceneRenderer& renderer() { return *renderer_; }
    // A fresh renderer, for a new target surface (the old one's may be gone).
    void resetRenderer();

  private:
    std::unique_ptr<View> view_;
    std::unique_ptr<SceneRenderer> renderer_;
    bool touchDown_ = false;
    Vec2 lastTouch_;
    bool background_ = false;
  protected:
    bool fullscreen_ = false;
};

}  // namespace eng
