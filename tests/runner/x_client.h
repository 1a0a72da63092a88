#pragma once

// A second client of an X server, for tests of the window on a real display: it sends the
// window events as the server or another program would. Kept apart from the tests because
// Xlib's macros (None, Bool, Status) clash with other headers.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace runner_test {

class XClient {
  public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool connected() const { return display_ != nullptr; }

    // Sends `window` a client message, or a left-button press at (x, y), and waits until the
    // server has handled it.
    bool sendMessage(unsigned long window);
    bool sendButtonPress(unsigned long window, int x, int y);

    // What `window` shows now, as 0xRRGGBB a pixel, row after row (empty if it cannot be read).
    std::vector<uint32_t> pixels(unsigned long window, int w, int h);

    // Waits for a reply on another client's connection (`display`, an Xlib Display): Xlib
    // reads whatever events came before the reply into its queue.
    static void sync(void* display);
    // The X window and the Xlib Display of an SDL window on the x11 driver (0 and null if not).
    static unsigned long windowOf(SDL_Window* window);
    static void* displayOf(SDL_Window* window);

  private:
    void* display_ = nullptr;
};

}  // namespace runner_test
