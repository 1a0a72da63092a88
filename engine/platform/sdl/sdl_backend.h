#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/backend.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

class DisplayWait;

// A resizable window showing the design area letterboxed (show-all) on its software surface.
// Only the rectangles that changed are drawn and presented; a still frame costs a walk of the
// scene and nothing more. Between ticks the loop sleeps on the X display's connection (through
// SDL_WaitEventTimeout on other video drivers) and pumps SDL's events only when something may
// have come in; when nothing is scheduled for the next frame (no action, update or timer due,
// no input) it sleeps until the next timer, an event or a reply, so an idle screen wakes about
// once a second at most; while the frame loop is stopped it ticks four times a second.
// The mouse is touch 0; the keys and gamepads (SDL's game controllers, hot-plugged) go to
// the key dispatcher, Escape or Backspace ending as the back key; F11 or Alt+Return toggles
// fullscreen. Minimising or losing focus sends the app to the background. The window's size
// is kept between runs in the options' window state file.
class SdlBackend : public Backend {
  public:
    explicit SdlBackend(const BackendOptions& options);
    ~SdlBackend() override;

    bool isHeadless() const override { return false; }
    bool open() override;
    bool waitForNextFrame() override;
    void stepFrame() override;
    SDL_Surface* frameSurface() const override { return surface_; }
    void close() override;
    void setRestWhenStopped(bool rest) override { restWhenStopped_ = rest; }
    void setFullscreen(bool on) override;
    void setWindowStateFile(const std::string& path) override { stateFile_ = path; }
    SDL_Window* window() const { return window_; }
    // Times pixels went to the window (a full present or some changed rectangles).
    unsigned long presentCount() const { return presents_; }
    // The rectangles the last present showed (the whole surface for a full one).
    const std::vector<SDL_Rect>& lastPresented() const { return changed_; }
    // Times SDL's event queue was pumped.
    unsigned long pumpCount() const { return pumps_; }
    // The longest the loop sleeps while nothing is scheduled (seconds; tests set it far out).
    void setIdleLimit(double seconds) { idleLimit_ = seconds; }

  private:
    void handleEvent(const SDL_Event& event);
    // Drains SDL's events (which pumps them from the system) into handleEvent.
    void pumpEvents(double t);
    // Whether SDL must be pumped at `t` whatever the display says (always, if the loop cannot
    // look at the display itself).
    bool pumpDue(double t) const;
    void handleWindowEvent(uint8_t kind);
    void surfaceChanged();
    void draw(Node* scene, bool full);
    // Has the renderer hand its rectangles to keepBefore (each new renderer).
    void watchRedraws();
    // Copies the surface's pixels in `rects` (what the window shows there) before they are
    // redrawn.
    void keepBefore(const std::vector<SDL_Rect>& rects);
    // The part of `rect` (the index-th redrawn this frame) whose pixels differ from what the
    // window showed there before (none if the same); all of it if that was not kept.
    std::optional<SDL_Rect> changedPart(const SDL_Rect& rect, size_t index);
    Vec2 mouseToDesign(int x, int y) const;
    void handleKey(const SDL_Event& event);
    // What open() leaves until the first frame is shown: the sound device and the gamepads.
    void startAfterFirstFrame();
    void openPad(int deviceIndex);
    void closePad(int instanceId);
    // The windowed size saved by an earlier run, if any and sane.
    bool savedWindowSize(int& w, int& h) const;
    void saveWindowSize() const;
    double now() const;
    // How long the loop may sleep from the last frame before the next one (0: the next tick).
    double idleWait() const;

    int requestedW_, requestedH_;
    std::string stateFile_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool fullPending_ = true;
    bool quit_ = false;
    bool videoInited_ = false;
    bool startedAfterFirstFrame_ = false;
    bool restWhenStopped_ = true;
    bool lastStepAnimated_ = true;
    bool frameWanted_ = true;  // an event came in since the last frame
    bool idleWoken_ = false;   // the coming frame follows a sleep past the tick
    unsigned wakeEvent_ = 0;   // SDL event type pushed when an HTTP reply is ready
    double idleLimit_;
    // What the window showed in this frame's redrawn rectangles before they were drawn, one
    // rectangle after the other (a copy of the whole window would cost 2 MB for good).
    std::vector<uint32_t> kept_;
    std::vector<size_t> keptAt_;     // where each redrawn rectangle starts in kept_
    bool keptValid_ = false;         // kept_ holds this frame's rectangles
    std::vector<SDL_Rect> changed_;  // this frame's rectangles to present (kept for its storage)
    unsigned long presents_ = 0;
    unsigned long pumps_ = 0;
    double lastPump_ = 0;
    std::shared_ptr<DisplayWait> displayWait_;
    double nextTick_ = 0;
    double lastFrame_ = 0;
    bool padsInited_ = false;
    std::vector<void*> pads_;
    // The size of the window when not fullscreen, saved on close.
    int windowedW_ = 0, windowedH_ = 0;
};

}  // namespace eng
