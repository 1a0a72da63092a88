#include "engine/platform/sdl/display_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/log.h"

namespace eng {

namespace {
// Sleeps longer than this (seconds) flush the display first.
constexpr double kFlushBefore = 0.05;
}  // namespace

DisplayWait::DisplayWait() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ < 0) logWarning("Window: no wake-up descriptor: %s", std::strerror(errno));
}

DisplayWait::~DisplayWait() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool DisplayWait::attach(SDL_Window* window) {
    detach();
    if (!window || wakeFd_ < 0) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return false;
    const int connection = ConnectionNumber(static_cast<Display*>(info.info.x11.display));
    if (connection < 0) return false;
    display_ = info.info.x11.display;
    connection_ = connection;
    return true;
}

void DisplayWait::detach() {
    display_ = nullptr;
    connection_ = -1;
}

void DisplayWait::wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    // A full counter still wakes the reader: nothing to do on failure.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

bool DisplayWait::poll(int timeoutMs) {
    pollfd fds[2] = {{connection_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    if (n < 0) return errno == EINTR;  // a signal (a quit) is news for SDL's queue
    if (n == 0) return false;
    if (fds[1].revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t r = ::read(wakeFd_, &count, sizeof count);
    }
    return true;
}

bool DisplayWait::wait(double seconds) {
    if (!display_) return true;
    Display* d = static_cast<Display*>(display_);
    // Before a long sleep, send what SDL left in Xlib's buffer (which also reads what came in);
    // between ticks the next present or pump sends it soon enough, without the extra read.
    if (seconds > kFlushBefore) XFlush(d);
    if (XEventsQueued(d, QueuedAlready) > 0) return true;
    const int ms = seconds <= 0 ? 0 : int(std::ceil(std::min(seconds, 3600.0) * 1000));
    return poll(ms);
}

bool DisplayWait::pending() { return wait(0); }

}  // namespace eng
