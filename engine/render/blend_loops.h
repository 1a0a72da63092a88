#pragma once

// The row blend's loops, for the blend itself and for callers that blend many short rows of one
// kind and want the loop inlined, its constants set up once.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/blend_row.h"

namespace eng::blend_loops {

// x * y / 255 rounded, exact for x, y in 0..255 (and for x * y + 128 up to 65535).
inline unsigned div255(unsigned t) { return (t + (t >> 8)) >> 8; }
inline unsigned mul255(unsigned x, unsigned y) { return div255(x * y + 128); }

// Where a row's texels come from: one after another, or picked from a texel row through a
// table of byte offsets (a scaled or mirrored quad's columns), read as they are blended.
struct Contiguous {
    const uint32_t* texels;
    uint32_t one(int i) const { return texels[i]; }
#if defined(__SSE2__)
    __m128i four(int i) const {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
    }
#endif
};

struct Gathered {
    const uint8_t* row;
    const int* offsets;
    uint32_t one(int i) const {
        uint32_t v;
        std::memcpy(&v, row + offsets[i], 4);
        return v;
    }
#if defined(__SSE2__)
    __m128i four(int i) const {
        return _mm_setr_epi32(int(one(i)), int(one(i + 1)), int(one(i + 2)), int(one(i + 3)));
    }
#endif
};

template <bool Tinted, bool Swap, class Source>
void scalarLoop(uint32_t* dst, Source src, int n, const RowBlend& how) {
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src.one(i);
        unsigned c[4] = {s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF, s >> 24};
        if constexpr (Tinted)
            for (int k = 0; k < 4; ++k) c[k] = mul255(c[k], how.tint[k]);
        const unsigned a = c[3];
        if (a == 0) continue;
        if constexpr (Swap) {
            const unsigned t = c[0];
            c[0] = c[2];
            c[2] = t;
        }
        if (a != 255) {
            const uint32_t d = dst[i];
            const unsigned keep = 255 - a;
            for (int k = 0; k < 3; ++k)
                c[k] = div255(c[k] * a + ((d >> (8 * k)) & 0xFF) * keep + 128);
        }
        dst[i] = c[0] | (c[1] << 8) | (c[2] << 16) | how.alphaBits;
    }
}

#if defined(__SSE2__)

// Four pixels at a time in 16-bit lanes; every intermediate stays below 65536, so the lanes
// give exactly the scalar loop's bytes. Texels go from the source straight into a register.
template <bool Tinted, bool Swap, class Source>
[[gnu::always_inline]] inline void vectorLoop(uint32_t* dst, Source src, int n,
                                              const RowBlend& how) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rounding = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(255);
    // (t * 257) >> 16 is (t + (t >> 8)) >> 8 for any 16-bit t, in one multiply.
    const __m128i by257 = _mm_set1_epi16(257);
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i alphaBits = _mm_set1_epi32(int(how.alphaBits));
    const __m128i tint = _mm_setr_epi16(how.tint[0], how.tint[1], how.tint[2], how.tint[3],
                                        how.tint[0], how.tint[1], how.tint[2], how.tint[3]);
    auto div = [&](__m128i t) { return _mm_mulhi_epu16(t, by257); };
    auto blendHalf = [&](__m128i s, __m128i d) {
        if constexpr (Tinted) s = div(_mm_add_epi16(_mm_mullo_epi16(s, tint), rounding));
        if constexpr (Swap)
            s = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2)),
                                    _MM_SHUFFLE(3, 0, 1, 2));
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                              _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i t = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))),
            rounding);
        return div(t);
    };
    // Blends the four texels s onto the pixels at dp.
    auto four = [&](__m128i s, uint32_t* dp) {
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        __m128i* out = reinterpret_cast<__m128i*>(dp);
        if constexpr (!Tinted) {
            // All opaque (looked at first: the see-through parts of pictures are mostly
            // skipped before they get here): a copy.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
                __m128i c = s;
                if constexpr (Swap)
                    c = _mm_or_si128(
                        _mm_and_si128(s, _mm_set1_epi32(int(0xFF00FF00u))),
                        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(s, 16), _mm_set1_epi32(0xFF)),
                                     _mm_slli_epi32(_mm_and_si128(s, _mm_set1_epi32(0xFF)), 16)));
                _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(c, colourMask), alphaBits));
                return;
            }
        }
        // Nothing to show: the pixels stay as they are.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) return;
        const __m128i d = _mm_loadu_si128(out);
        const __m128i lo = blendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = blendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        const __m128i c = _mm_packus_epi16(lo, hi);
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(c, colourMask), alphaBits));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) four(src.four(i), dst + i);
    if (i < n) {
        // The last one to three pixels through the same lanes, padded with see-through
        // texels (which leave their lanes as they were); only the real ones are written back.
        // (Spelt out: a loop here becomes two calls to memcpy.)
        alignas(16) uint32_t d[4] = {0, 0, 0, 0};
        uint32_t s[4] = {0, 0, 0, 0};
        const int rest = n - i;
        s[0] = src.one(i);
        d[0] = dst[i];
        if (rest > 1) {
            s[1] = src.one(i + 1);
            d[1] = dst[i + 1];
        }
        if (rest > 2) {
            s[2] = src.one(i + 2);
            d[2] = dst[i + 2];
        }
        four(_mm_setr_epi32(int(s[0]), int(s[1]), int(s[2]), int(s[3])), d);
        dst[i] = d[0];
        if (rest > 1) dst[i + 1] = d[1];
        if (rest > 2) dst[i + 2] = d[2];
    }
}

#endif

// The vector loop where the compiler targets SSE2 (unless the scalar one is asked for).
template <bool Vector, bool Tinted, bool Swap, class Source>
[[gnu::always_inline]] inline void loop(uint32_t* dst, Source src, int n, const RowBlend& how) {
#if defined(__SSE2__)
    if constexpr (Vector) {
        vectorLoop<Tinted, Swap>(dst, src, n, how);
        return;
    }
#endif
    scalarLoop<Tinted, Swap>(dst, src, n, how);
}

// The loop for the blend's kind (tinted, swapped or neither).
template <bool Vector, class Source>
void dispatch(uint32_t* dst, Source src, int n, const RowBlend& how) {
    const bool tinted = how.tinted();
    if (tinted && how.swapRedBlue)
        loop<Vector, true, true>(dst, src, n, how);
    else if (tinted)
        loop<Vector, true, false>(dst, src, n, how);
    else if (how.swapRedBlue)
        loop<Vector, false, true>(dst, src, n, how);
    else
        loop<Vector, false, false>(dst, src, n, how);
}

}  // namespace eng::blend_loops
