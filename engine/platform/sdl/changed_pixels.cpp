#include "engine/platform/sdl/changed_pixels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {
namespace {

// The first i in [from, to) where a[i] != b[i], else `to`.
int firstDifference(const uint32_t* a, const uint32_t* b, int from, int to) {
    int i = from;
#if defined(__SSE2__)
    for (; i + 4 <= to; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)));
        if (same != 0xF) return i + __builtin_ctz(~unsigned(same) & 0xFu);
    }
#endif
    for (; i < to; ++i)
        if (a[i] != b[i]) return i;
    return to;
}

// The last i in [from, to) where a[i] != b[i], else from - 1.
int lastDifference(const uint32_t* a, const uint32_t* b, int from, int to) {
    int i = to;
#if defined(__SSE2__)
    for (; i - 4 >= from; i -= 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i - 4));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - 4));
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)));
        if (same != 0xF) return i - 4 + 31 - __builtin_clz(~unsigned(same) & 0xFu);
    }
#endif
    for (; i > from; --i)
        if (a[i - 1] != b[i - 1]) return i - 1;
    return from - 1;
}

}  // namespace

std::optional<SDL_Rect> changedRect(const uint32_t* now, size_t nowPitch, const uint32_t* before,
                                    size_t beforePitch, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return std::nullopt;
    int top = -1, bottom = -1;
    // Columns [left, right] already known to differ: a later row only needs looking at
    // outside them.
    int left = r.w, right = -1;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint32_t* a = now + size_t(y) * nowPitch + size_t(r.x);
        const uint32_t* b = before + size_t(y - r.y) * beforePitch;
        if (right < 0) {
            if (std::memcmp(a, b, size_t(r.w) * 4) == 0) continue;
            left = firstDifference(a, b, 0, r.w);
            right = lastDifference(a, b, left, r.w);
            top = bottom = y;
            continue;
        }
        const int l = firstDifference(a, b, 0, left);
        const int rr = lastDifference(a, b, right + 1, r.w);
        if (l < left || rr > right) bottom = y;
        if (l < left) left = l;
        if (rr > right) right = rr;
        // A row that differs only between the known columns still stretches the rectangle
        // down.
        if (bottom != y && std::memcmp(a + left, b + left, size_t(right - left + 1) * 4) != 0)
            bottom = y;
    }
    if (top < 0) return std::nullopt;
    return SDL_Rect{r.x + left, top, right - left + 1, bottom - top + 1};
}

}  // namespace eng
