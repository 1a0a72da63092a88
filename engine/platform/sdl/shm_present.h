#pragma once

#include <SDL.h>

#include <vector>

struct SDL_Window;

namespace eng {

// Shows a window's software surface on X11 through an image in shared memory, without waiting
// for the server after each present. SDL's own framebuffer present waits for a round trip to
// the server every time (XSync): a second sleep and wake-up of the loop per frame, with the
// system calls around it. Here the last rectangle of a present asks for a completion event,
// and the loop's next look at the display (at the next tick) reads it in with whatever else
// came; settle() makes sure of it before the surface is drawn into again, waiting only if the
// server has somehow not got that far.
//
// attach() is false on any other video driver, without the shared-memory extension (a remote
// display) or for a visual other than 24-bit XRGB: SDL's present serves then.
class ShmPresent {
  public:
    ShmPresent() = default;
    ~ShmPresent();
    ShmPresent(const ShmPresent&) = delete;
    ShmPresent& operator=(const ShmPresent&) = delete;

    // Makes a w x h image for `window` (any earlier one goes first).
    bool attach(SDL_Window* window, int w, int h);
    void detach();
    bool attached() const { return surface_ != nullptr; }
    // What to draw into (the shared image's pixels, XRGB8888), null if not attached.
    SDL_Surface* surface() const { return surface_; }
    // Sends the rectangles (clipped to the image) to the window.
    void present(const SDL_Rect* rects, int count);
    // Returns once the server has read the last present's pixels, and takes its completion
    // event out of Xlib's queue (so that the loop does not take it for input).
    void settle();

  private:
    void* display_ = nullptr;  // SDL's Display
    unsigned long window_ = 0;
    void* gc_ = nullptr;       // GC
    void* image_ = nullptr;    // XImage
    void* segment_ = nullptr;  // XShmSegmentInfo
    SDL_Surface* surface_ = nullptr;
    int completionType_ = 0;
    unsigned long sequence_ = 0;   // the last present's last request
    bool pending_ = false;         // whether the server may not have read it yet
    std::vector<SDL_Rect> shown_;  // a present's rectangles within the image (kept for storage)
};

}  // namespace eng
