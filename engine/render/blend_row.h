#pragma once

#include <cstdint>
#include <cstring>

namespace eng {

// How one row of gathered texels lands on one row of the target: 32-bit pixels with 8-bit
// channels, the texel's alpha in its top byte, straight (not premultiplied) colour.
struct RowBlend {
    // Per-byte tint of the texel (byte 0 to 3 as the texel holds them, alpha last); all 255
    // is no tint.
    uint8_t tint[4] = {255, 255, 255, 255};
    // Bytes 0 and 2 of the texel trade places on the way to the target (RGBA pictures on a
    // BGRX window, say).
    bool swapRedBlue = false;
    // The target's top byte: 0xFF000000 for a target with alpha (which the renderer keeps
    // opaque), 0 for one without.
    uint32_t alphaBits = 0;

    bool tinted() const { return (tint[0] & tint[1] & tint[2] & tint[3]) != 255; }
};

// dst[i] = src[i] over dst[i] for n pixels: c = (s * a + d * (255 - a)) / 255 rounded, per
// channel, after the tint (t = s * tint / 255 rounded). A texel of alpha 0 leaves the pixel as
// it was. Vectorised with SSE2 where the compiler targets it; the scalar loop gives the same
// bytes.
void blendRow(uint32_t* dst, const uint32_t* src, int n, const RowBlend& how);
// The scalar loop alone, for checking the vector one.
void blendRowScalar(uint32_t* dst, const uint32_t* src, int n, const RowBlend& how);
// The same blend of the texels at row + offsets[i] (byte offsets, in any order: a scaled or
// mirrored quad's columns), read straight into the blend with no row in between.
void blendGathered(uint32_t* dst, const uint8_t* row, const int* offsets, int n,
                   const RowBlend& how);
void blendGatheredScalar(uint32_t* dst, const uint8_t* row, const int* offsets, int n,
                         const RowBlend& how);

// One texel s blended onto the pixel d, as the loops above do it: for the one to three pixels of
// a sprite's antialiased edge, where setting up a loop costs more than the blend.
inline void blendOne(uint32_t& d, uint32_t s, const RowBlend& how) {
    auto div255 = [](unsigned t) { return (t + (t >> 8)) >> 8; };
    unsigned c[4] = {s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF, s >> 24};
    if (how.tinted())
        for (int k = 0; k < 4; ++k) c[k] = div255(c[k] * how.tint[k] + 128);
    const unsigned a = c[3];
    if (a == 0) return;
    if (how.swapRedBlue) {
        const unsigned t = c[0];
        c[0] = c[2];
        c[2] = t;
    }
    if (a != 255) {
        const unsigned keep = 255 - a;
        for (int k = 0; k < 3; ++k) c[k] = div255(c[k] * a + ((d >> (8 * k)) & 0xFF) * keep + 128);
    }
    d = c[0] | (c[1] << 8) | (c[2] << 16) | how.alphaBits;
}
// blendGathered for a few pixels, inline: each texel blended alone.
inline void blendGatheredFew(uint32_t* dst, const uint8_t* row, const int* offsets, int n,
                             const RowBlend& how) {
    for (int i = 0; i < n; ++i) {
        uint32_t s;
        std::memcpy(&s, row + offsets[i], 4);
        blendOne(dst[i], s, how);
    }
}

}  // namespace eng
