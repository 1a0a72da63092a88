#pragma once

#include <future>
#include <string>

#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/render/alpha_spans.h"

struct SDL_Surface;

namespace eng {

// A picture in memory, held once: its pixels in kTexturePixelFormat (see image.h). Its size in
// points is its pixel size divided by the director's content scale factor. A picture loaded
// from a PNG knows its size at once (from the header) but decodes only when something is
// about to draw it, on a worker thread, side by side with the other pictures of that frame:
// a picture no screen shows takes no memory.
class Texture2D : public Ref {
  public:
    // Takes ownership of `surface` (converted to kTexturePixelFormat). Null surface gives null.
    static RefPtr<Texture2D> createWithSurface(SDL_Surface* surface, const std::string& key);
    // The PNG at `path`, whose header said w x h, decoded when first needed.
    static RefPtr<Texture2D> createDecoding(const std::string& path, int w, int h);
    int pixelsWide() const;
    int pixelsHigh() const;
    Size contentSize() const;  // points
    // Starts decoding on a worker if the pixels are not there yet (the renderer calls it for
    // every picture of a frame before drawing any).
    void prepare() const;
    // The pixels; decodes them or waits for the decode. Null if that failed (logged once).
    SDL_Surface* surface() const;
    // Where the picture shows anything (unknown until surface() has returned the pixels).
    const AlphaSpans& alphaSpans() const { return spans_; }
    // Whether the pixels are in memory.
    bool decoded() const { return surface_ != nullptr; }
    // Lets the pixels of a picture read from a file go (while only a copy made from them is
    // shown); they decode again when next asked for. False, keeping them, for a picture made
    // in memory or one still decoding.
    bool releasePixels();
    // Whether releasePixels() let them go and nothing has asked for them since.
    bool released() const { return released_; }
    const std::string& key() const { return key_; }  // file path or label text key
    // Bytes its pixels take.
    size_t byteSize() const;

  private:
    Texture2D() = default;
    ~Texture2D() override;
    struct Decoded {
        SDL_Surface* surface = nullptr;
        AlphaSpans spans;
        std::string error;
    };
    mutable SDL_Surface* surface_ = nullptr;
    mutable AlphaSpans spans_;
    mutable std::future<Decoded> pending_;
    mutable bool toDecode_ = false;  // a file whose pixels were never asked for (or let go)
    mutable bool released_ = false;
    bool fromFile_ = false;
    int width_ = 0, height_ = 0;
    std::string key_;
};

}  // namespace eng
