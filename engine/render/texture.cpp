#include "engine/render/texture.h"

#include <SDL.h>

#include "engine/base/log.h"
#include "engine/platform/director.h"

namespace eng {

RefPtr<Texture2D> Texture2D::createWithSurface(SDL_Surface* surface, const std::string& key) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) {
            log("Texture: can't convert %s to RGBA: %s", key.c_str(), SDL_GetError());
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

int Texture2D::pixelsWide() const { return surface_ ? surface_->w : 0; }
int Texture2D::pixelsHigh() const { return surface_ ? surface_->h : 0; }

Size Texture2D::contentSize() const {
    float k = Director::shared().contentScaleFactor();
    if (k <= 0) k = 1;
    return {pixelsWide() / k, pixelsHigh() / k};
}

}  // namespace eng
