/*
 * Opens an Xlib connection of its own, posts hand-built events to a window through it and reads
 * the window's pixels back. Both senders end with XSync, so the server has processed the request
 * before they return. The static helpers work on an SDL window's own connection instead: they
 * supply the window id the other calls take and the display to sync.
 */
#include "tests/runner/x_client.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace runner_test {

// XOpenDisplay gives null on failure, and the other methods pass display_ on unchecked, so test
// connected() first.
XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XClient::~XClient() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool XClient::sendMessage(unsigned long window) {
    Display* d = static_cast<Display*>(display_);
    XEvent e{};
    e.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.format = 32;
    e.xclient.message_type = XInternAtom(d, "ZIMBLE_TEST", False);
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    XSync(d, False);
    return sent;
}

bool XClient::sendButtonPress(unsigned long window, int x, int y) {
    Display* d = static_cast<Display*>(display_);
    XEvent e{};
    e.type = ButtonPress;
    e.xbutton.window = window;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.button = Button1;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.same_screen = True;
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    XSync(d, False);
    return sent;
}

std::vector<uint32_t> XClient::pixels(unsigned long window, int w, int h) {
    std::vector<uint32_t> out;
    XImage* image = XGetImage(static_cast<Display*>(display_), window, 0, 0, unsigned(w),
                              unsigned(h), AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(size_t(w) * size_t(h));
    // XGetPixel hides the image's byte order and row padding; the mask drops bits above the low
    // 24, so 0xFF336699 becomes 0x336699.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return out;
}

void XClient::sync(void* display) { XSync(static_cast<Display*>(display), False); }

unsigned long XClient::windowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version before filling the struct, so it must be set first.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
               ? info.info.x11.window
               : 0;
}

void* XClient::displayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
               ? info.info.x11.display
               : nullptr;
}

}  // namespace runner_test
