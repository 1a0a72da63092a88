#include "engine/render/texture.h"

#include <SDL.h>

#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/render/image.h"

namespace eng {

RefPtr<Texture2D> Texture2D::createWithSurface(SDL_Surface* surface, const std::string& key) {
    if (!surface) return nullptr;
    // Converted once here, so that drawing never converts a pixel.
    SDL_Surface* rgba = surface;
    if (surface->format->format != kTexturePixelFormat) {
        rgba = SDL_ConvertSurfaceFormat(surface, kTexturePixelFormat, 0);
        SDL_FreeSurface(surface);
        if (!rgba) {
            log("Texture: can't convert %s: %s", key.c_str(), SDL_GetError());
            return nullptr;
        }
    }
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    texture->surface_ = rgba;
    texture->key_ = key;
    return texture;
}

Texture2D::~Texture2D() {
    if (surface_) SDL_FreeSurface(surface_);
}

size_t Texture2D::byteSize() const {
    return surface_ ? size_t(surface_->pitch) * size_t(surface_->h) : 0;
}

int Texture2D::pixelsWide() const { return surface_ ? surface_->w : 0; }
int Texture2D::pixelsHigh() const { return surface_ ? surface_->h : 0; }

Size Texture2D::contentSize() const {
    float k = Director::shared().contentScaleFactor();
    if (k <= 0) k = 1;
    return {pixelsWide() / k, pixelsHigh() / k};
}

}  // namespace eng
