#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/base/types.h"

struct SDL_Surface;

namespace eng {

// A picture in memory, held once: its pixels in kTexturePixelFormat (see image.h). Its size in
// points is its pixel size divided by the director's content scale factor.
class Texture2D : public Ref {
  public:
    // Takes ownership of `surface` (converted to kTexturePixelFormat). Null surface gives null.
    static RefPtr<Texture2D> createWithSurface(SDL_Surface* surface, const std::string& key);
    int pixelsWide() const;
    int pixelsHigh() const;
    Size contentSize() const;  // points
    SDL_Surface* surface() const { return surface_; }
    const std::string& key() const { return key_; }  // file path or label text key
    // Bytes its pixels take.
    size_t byteSize() const;

  private:
    Texture2D() = default;
    ~Texture2D() override;
    SDL_Surface* surface_ = nullptr;
    std::string key_;
};

}  // namespace eng
