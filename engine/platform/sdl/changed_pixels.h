#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace eng {

// The smallest rectangle of `r` in which two 32-bit pictures differ, none if they are the same
// there. `now` is the whole picture (`nowPitch` pixels per row); `before` holds only `r`: it
// points at the pixel of r's top-left corner, `beforePitch` pixels per row.
std::optional<SDL_Rect> changedRect(const uint32_t* now, size_t nowPitch, const uint32_t* before,
                                    size_t beforePitch, const SDL_Rect& r);

}  // namespace eng
