#include "engine/render/texture.h"

#include <SDL.h>

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/render/image.h"
#include "engine/render/png_decode.h"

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
    texture->spans_ = AlphaSpans(rgba);
    texture->width_ = rgba->w;
    texture->height_ = rgba->h;
    texture->key_ = key;
    return texture;
}

RefPtr<Texture2D> Texture2D::createDecoding(const std::string& path, int w, int h) {
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    texture->width_ = w;
    texture->height_ = h;
    texture->key_ = path;
    texture->toDecode_ = true;
    texture->fromFile_ = true;
    return texture;
}

bool Texture2D::releasePixels() {
    if (!fromFile_ || !surface_ || pending_.valid()) return false;
#if defined(__linux__)
    // The pages go back to the system now: the allocator would keep a freed block of a
    // worker's heap resident for reuse (its contents are of no use to anyone any more).
    if (!(surface_->flags & SDL_PREALLOC) && surface_->pixels) {
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t from = uintptr_t(surface_->pixels);
        const uintptr_t begin = (from + page - 1) & ~(page - 1);
        const uintptr_t end = (from + size_t(surface_->pitch) * size_t(surface_->h)) & ~(page - 1);
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
#endif
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    spans_ = AlphaSpans();
    toDecode_ = true;
    released_ = true;
    return true;
}

void Texture2D::prepare() const {
    if (!toDecode_) return;
    toDecode_ = false;
    released_ = false;
    pending_ = std::async(std::launch::async, [path = key_] {
        Decoded d;
        d.surface = decodePNG(path, d.error);
        // Read while the pixels are fresh in this worker's cache, off the engine's thread.
        // The decoder's surface is in the texture layout (alpha on top) and was made on this
        // thread; its pixel format is shared, so it is not read here.
        if (d.surface)
            d.spans = AlphaSpans(d.surface->pixels, d.surface->w, d.surface->h, d.surface->pitch);
        return d;
    });
}

SDL_Surface* Texture2D::surface() const {
    prepare();
    if (pending_.valid()) {
        Decoded d = pending_.get();
        if (d.surface && (d.surface->w != width_ || d.surface->h != height_)) {
            d.error = "picture " + key_ + " changed size while loading";
            SDL_FreeSurface(d.surface);
            d.surface = nullptr;
            d.spans = AlphaSpans();
        }
        if (!d.surface) logWarning("Texture: %s", d.error.c_str());
        surface_ = d.surface;
        spans_ = std::move(d.spans);
    }
    return surface_;
}

Texture2D::~Texture2D() {
    // A decode still running finishes first: its pixels are ours to free.
    if (pending_.valid()) surface_ = pending_.get().surface;
    if (surface_) SDL_FreeSurface(surface_);
}

size_t Texture2D::byteSize() const {
    return surface_ ? size_t(surface_->pitch) * size_t(surface_->h) : 0;
}

int Texture2D::pixelsWide() const { return width_; }
int Texture2D::pixelsHigh() const { return height_; }

Size Texture2D::contentSize() const {
    float k = Director::shared().contentScaleFactor();
    if (k <= 0) k = 1;
    return {pixelsWide() / k, pixelsHigh() / k};
}

}  // namespace eng
