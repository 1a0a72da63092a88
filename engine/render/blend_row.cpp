/*
 * Four thin entry points pair a texel source (a contiguous row, or a row read through byte
 * offsets) with a choice of vector or scalar loop, and leave all the blending to the shared
 * dispatch template.
 */
#include "engine/render/blend_row.h"

#include "engine/render/blend_loops.h"

namespace eng {

using namespace blend_loops;

void blendRow(uint32_t* dst, const uint32_t* src, int n, const RowBlend& how) {
    dispatch<true>(dst, Contiguous{src}, n, how);
}

void blendRowScalar(uint32_t* dst, const uint32_t* src, int n, const RowBlend& how) {
    dispatch<false>(dst, Contiguous{src}, n, how);
}

void blendGathered(uint32_t* dst, const uint8_t* row, const int* offsets, int n,
                   const RowBlend& how) {
    dispatch<true>(dst, Gathered{row, offsets}, n, how);
}

void blendGatheredScalar(uint32_t* dst, const uint8_t* row, const int* offsets, int n,
                         const RowBlend& how) {
    dispatch<false>(dst, Gathered{row, offsets}, n, how);
}

}  // namespace eng
