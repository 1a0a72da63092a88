/*
 * Keeps a tightly packed copy of one rectangle of a 32-bit target and copies parts of it back on
 * request. keep() fills the copy and put() reads it, both in the target's coordinates, so area_ is
 * what turns a target position into an index in pixels_. An empty pixels_ means nothing is held.
 */
#include "engine/render/layer_cache.h"

#include <cstring>
#include <utility>

namespace eng {

namespace {
constexpr int kRowsAhead = 3;
}  // namespace

void LayerCache::keep(const SDL_Surface* target, const SDL_Rect& area, std::vector<Layer> layers,
                      uint32_t items) {
    // Dropping first means that a rejected target or area leaves the cache empty rather than
    // holding the previous picture.
    drop();
    if (!target || target->format->BytesPerPixel != 4 || area.w <= 0 || area.h <= 0 || area.x < 0 ||
        area.y < 0 || area.x + area.w > target->w || area.y + area.h > target->h)
        return;
    pixels_.resize(size_t(area.w) * size_t(area.h));
    const auto* from = static_cast<const uint8_t*>(target->pixels);
    for (int y = 0; y < area.h; ++y)
        std::memcpy(pixels_.data() + size_t(y) * size_t(area.w),
                    from + size_t(area.y + y) * size_t(target->pitch) + size_t(area.x) * 4,
                    size_t(area.w) * 4);
    area_ = area;
    layers_ = std::move(layers);
    items_ = items;
}

void LayerCache::drop() {
    std::vector<uint32_t>().swap(pixels_);  // the memory goes, not only the contents
    layers_.clear();
    items_ = 0;
    area_ = SDL_Rect{};
}

bool LayerCache::put(SDL_Surface* target, const SDL_Rect& r) const {
    SDL_Rect part;
    if (!holds() || !target || !SDL_IntersectRect(&r, &area_, &part)) return false;
    const SDL_Rect whole{0, 0, target->w, target->h};
    // Clipping to the target as well keeps the row copies inside its pixels when it is smaller
    // than the one the picture came from.
    if (!SDL_IntersectRect(&part, &whole, &part)) return false;
    auto* to = static_cast<uint8_t*>(target->pixels);
    const size_t bytes = size_t(part.w) * 4;
    // Example: with area_ at (10, 20) and 100 wide, row 22 of a part starting at x = 15 begins at
    // index 2 * 100 + 5 = 205.
    auto source = [&](int y) {
        return reinterpret_cast<const uint8_t*>(
            pixels_.data() + size_t(y - area_.y) * size_t(area_.w) + (part.x - area_.x));
    };
    auto dest = [&](int y) { return to + size_t(y) * size_t(target->pitch) + size_t(part.x) * 4; };
    for (int y = part.y; y < part.y + part.h; ++y) {
        // Short rows a whole row apart, which the hardware does not see coming: the rows a
        // few ahead are asked for early.
        if (y + kRowsAhead < part.y + part.h)
            for (size_t b = 0; b < bytes; b += 64) {
                __builtin_prefetch(source(y + kRowsAhead) + b);
                __builtin_prefetch(dest(y + kRowsAhead) + b, 1);
            }
        std::memcpy(dest(y), source(y), bytes);
    }
    // Equal only if neither clip cut anything off `r`.
    return std::memcmp(&part, &r, sizeof part) == 0;
}

}  // namespace eng
