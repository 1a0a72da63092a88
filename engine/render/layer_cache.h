#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

// The first nodes a scene draws (a board that never moves under the pieces, say), composed
// once at the target's resolution over the part of it they cover: a redrawn rectangle takes
// its rows from here instead of resampling those pictures again. It knows which nodes it
// holds (by id and a signature of their pixels) and how many of the frame's draw items
// that is; whoever draws checks, every frame, that the scene still starts with just those.
class LayerCache {
  public:
    struct Layer {
        unsigned long id;
        uint64_t pixels;  // signature of what the node draws
    };

    bool holds() const { return !pixels_.empty(); }
    // Takes `area` of `target` (32-bit pixels) as the picture of `layers`, which make the
    // frame's first `items` draw items.
    void keep(const SDL_Surface* target, const SDL_Rect& area, std::vector<Layer> layers,
              uint32_t items);
    // Forgets the picture and frees its memory.
    void drop();
    const std::vector<Layer>& layers() const { return layers_; }
    uint32_t items() const { return items_; }
    const SDL_Rect& area() const { return area_; }
    // Copies the part of `r` within area() into `target` (outside it those nodes draw
    // nothing); whether that was all of `r`.
    bool put(SDL_Surface* target, const SDL_Rect& r) const;
    // Whether `r` lies wholly within area().
    bool covers(const SDL_Rect& r) const {
        return holds() && r.x >= area_.x && r.y >= area_.y && r.x + r.w <= area_.x + area_.w &&
               r.y + r.h <= area_.y + area_.h;
    }
    // Bytes the picture takes.
    static size_t bytesFor(const SDL_Rect& area) {
        return area.w > 0 && area.h > 0 ? size_t(area.w) * size_t(area.h) * 4 : 0;
    }

  private:
    std::vector<uint32_t> pixels_;  // area_ rows, one after another
    SDL_Rect area_{};
    std::vector<Layer> layers_;
    uint32_t items_ = 0;
};

}  // namespace eng
