/*
 * Shows a window's pixels through one shared-memory segment that the X server reads directly, with
 * an SDL surface laid over the same bytes for drawing. attach() builds the segment, image, surface
 * and graphics context, and detach() takes them down. Each present() notes the serial number of
 * its last request; settle() compares that with how far the server has got, so it has to run
 * before the surface is drawn into again.
 */
#include "engine/platform/sdl/shm_present.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

#include "engine/base/log.h"

namespace eng {

namespace {
// Set by the error handler while the segment is attached on the server (it refuses segments
// of another machine, a remote display's case). Engine thread only.
bool attachRefused = false;
// Xlib's default handler ends the process on an error; this one only leaves a flag for attach() to
// read.
int noteAttachError(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}
}  // namespace

ShmPresent::~ShmPresent() { detach(); }

bool ShmPresent::attach(SDL_Window* window, int w, int h) {
    detach();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || w <= 0 || h <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    Display* d = info.info.x11.display;
    XWindowAttributes a;
    if (!XShmQueryExtension(d) || !XGetWindowAttributes(d, info.info.x11.window, &a) || !a.visual)
        return false;
    // The surface is XRGB8888: a visual with those masks shows it as it is.
    if ((a.depth != 24 && a.depth != 32) || a.visual->red_mask != 0xFF0000 ||
        a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF)
        return false;
    auto* segment = new XShmSegmentInfo{};
    XImage* image = XShmCreateImage(d, a.visual, unsigned(a.depth), ZPixmap, nullptr, segment,
                                    unsigned(w), unsigned(h));
    if (!image || image->bits_per_pixel != 32) {
        if (image) XDestroyImage(image);
        delete segment;
        return false;
    }
    // Sized by the image's own stride: 320 x 512 at 1280 bytes a line takes 655360 bytes.
    segment->shmid =
        shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    void* memory =
        segment->shmid >= 0 ? shmat(segment->shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    bool ok = memory != reinterpret_cast<void*>(-1);
    if (ok) {
        segment->shmaddr = image->data = static_cast<char*>(memory);
        segment->readOnly = False;
        attachRefused = false;
        // XShmAttach only queues its request, so a refusal comes later as an error; XSync brings
        // it in while this handler is still installed.
        XErrorHandler previous = XSetErrorHandler(noteAttachError);
        ok = XShmAttach(d, segment) != 0;
        XSync(d, False);
        XSetErrorHandler(previous);
        ok = ok && !attachRefused;
    }
    // Gone once both sides have let go of it (also if the game ends without detaching).
    if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
    if (!ok) {
        if (memory != reinterpret_cast<void*>(-1)) shmdt(memory);
        image->data = nullptr;
        XDestroyImage(image);
        delete segment;
        return false;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(image->data, w, h, 32, image->bytes_per_line,
                                                  SDL_PIXELFORMAT_RGB888);
    display_ = d;
    window_ = info.info.x11.window;
    gc_ = XCreateGC(d, window_, 0, nullptr);
    image_ = image;
    segment_ = segment;
    completionType_ = XShmGetEventBase(d) + ShmCompletion;
    // The members are already set, so detach() can release everything, with or without a surface.
    if (!surface_) {
        logWarning("Window: no surface over the shared image: %s", SDL_GetError());
        detach();
        return false;
    }
    return true;
}

// Needs the display still open. The surface borrows the segment's pixels, so it goes first, and
// XSync has the server let go before the memory is unmapped here. A second call finds display_
// null and does nothing.
void ShmPresent::detach() {
    if (!display_) return;
    Display* d = static_cast<Display*>(display_);
    settle();
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    auto* segment = static_cast<XShmSegmentInfo*>(segment_);
    XShmDetach(d, segment);
    XSync(d, False);
    shmdt(segment->shmaddr);
    auto* image = static_cast<XImage*>(image_);
    image->data = nullptr;
    XDestroyImage(image);
    delete segment;
    XFreeGC(d, static_cast<GC>(gc_));
    display_ = gc_ = image_ = segment_ = nullptr;
    window_ = 0;
}

void ShmPresent::present(const SDL_Rect* rects, int count) {
    if (!display_) return;
    Display* d = static_cast<Display*>(display_);
    auto* image = static_cast<XImage*>(image_);
    const SDL_Rect all{0, 0, surface_->w, surface_->h};
    settle();
    shown_.clear();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        if (SDL_IntersectRect(&rects[i], &all, &r)) shown_.push_back(r);
    }
    for (size_t i = 0; i < shown_.size(); ++i) {
        const SDL_Rect& r = shown_[i];
        // The server takes requests in order, so completion of the last one covers those before
        // it. If NextRequest then gives 58, sequence_ is 57. With no rectangle inside the image,
        // nothing becomes pending.
        const bool last = i + 1 == shown_.size();
        XShmPutImage(d, window_, static_cast<GC>(gc_), image, r.x, r.y, r.x, r.y, unsigned(r.w),
                     unsigned(r.h), last ? True : False);
        if (last) {
            sequence_ = NextRequest(d) - 1;
            pending_ = true;
        }
    }
    XFlush(d);
}

void ShmPresent::settle() {
    if (!pending_) return;
    Display* d = static_cast<Display*>(display_);
    pending_ = false;
    // Every event or reply read tells how far the server has got; the completion event is
    // one (whoever read it, the loop or SDL).
    if (LastKnownRequestProcessed(d) < sequence_) {
        // Takes in what has already arrived without blocking; only if that falls short does XSync
        // wait for a round trip.
        XEventsQueued(d, QueuedAfterReading);
        if (LastKnownRequestProcessed(d) < sequence_) XSync(d, False);
    }
    // XCheckTypedEvent flushes and reads the connection when it finds no match, so an empty queue
    // skips it.
    if (XEventsQueued(d, QueuedAlready) > 0) {
        XEvent e;
        XCheckTypedEvent(d, completionType_, &e);
    }
}

}  // namespace eng
