#pragma once

#include <cstdint>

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

}  // namespace eng
