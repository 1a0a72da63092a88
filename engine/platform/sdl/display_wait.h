#pragma once

struct SDL_Window;

namespace eng {

// Lets the window loop sleep on the X display's connection, and tell whether anything came in,
// without pumping SDL's events. A pump reads the socket several times and asks the input-device
// monitors for news: a dozen system calls, which at 60 ticks a second were a good part of an
// idle screen's CPU. With this, the loop pumps only when the display has something to read,
// Xlib has already queued an event, another thread called wake(), or SDL's own queue holds one.
class DisplayWait {
  public:
    DisplayWait();
    ~DisplayWait();
    DisplayWait(const DisplayWait&) = delete;
    DisplayWait& operator=(const DisplayWait&) = delete;

    // Watches the connection of `window` (SDL's x11 driver only). False on any other driver:
    // the loop then keeps waiting through SDL.
    bool attach(SDL_Window* window);
    void detach();
    bool attached() const { return display_ != nullptr; }

    // Ends a wait() (or makes the next one return at once). Safe from any thread.
    void wake();
    // Sleeps until the display has something to read, wake() is called, a signal arrives or
    // `seconds` pass. True unless the time ran out with nothing come in.
    bool wait(double seconds);
    // Whether events may be waiting: readable on the connection, already read into Xlib's
    // queue (a reply wait reads the events that came before it), or woken since the last look.
    bool pending();

  private:
    bool poll(int timeoutMs);

    void* display_ = nullptr;  // the window's Display (Xlib)
    int connection_ = -1;      // its socket
    int wakeFd_ = -1;          // an eventfd that wake() writes
};

}  // namespace eng
