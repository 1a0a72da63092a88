#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace eng {

// The smallest rectangle of `r` in which two 32-bit pictures differ (both addressed in pixels,
// `nowPitch` and `beforePitch` pixels per row), none if they are the same there.
std::optional<SDL_Rect> changedRect(const uint32_t* now, size_t nowPitch, const uint32_t* before,
                                    size_t beforePitch, const SDL_Rect& r);

}  // namespace eng
