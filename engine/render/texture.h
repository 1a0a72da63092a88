#pragma once

#include <future>
#include <string>

#include "engine/base/ref.h"
#include "engine/base/types.h"

struct SDL_Surface;

namespace eng {

// A picture in memory, held once: its pixels in kTexturePixelFormat (see image.h). Its size in
// points is its pixel size divided by the director's content scale factor. A picture loaded
// from a PNG decodes on a worker thread while the scene that uses it is built; its size is
// known at once, its pixels are waited for when first drawn.
class Texture2D : public Ref {
  public:
    // Takes ownership of `surface` (converted to kTexturePixelFormat). Null surface gives null.
    static RefPtr<Texture2D> createWithSurface(SDL_Surface* surface, const std::string& key);
    // Starts decoding the PNG at `path`, whose header said w x h, on a worker thread.
    static RefPtr<Texture2D> createDecoding(const std::string& path, int w, int h);
    int pixelsWide() const;
    int pixelsHigh() const;
    Size contentSize() const;  // points
    // The pixels; waits for a decode still running. Null if it failed (logged once).
    SDL_Surface* surface() const;
    bool decoding() const { return pending_.valid(); }
    const std::string& key() const { return key_; }  // file path or label text key
    // Bytes its pixels take.
    size_t byteSize() const;

  private:
    Texture2D() = default;
    ~Texture2D() override;
    struct Decoded {
        SDL_Surface* surface = nullptr;
        std::string error;
    };
    mutable SDL_Surface* surface_ = nullptr;
    mutable std::future<Decoded> pending_;
    int width_ = 0, height_ = 0;
    std::string key_;
};

}  // namespace eng
