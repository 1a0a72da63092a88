/*
 * Computes the upright box around a transformed rectangle.
 */
#include "engine/base/types.h"

#include <algorithm>

namespace eng {

Rect AffineTransform::applyToRect(const Rect& r) const {
    const Vec2 corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                             apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    // Starts from a real corner, not from 0, which would stretch the box to the origin. All four
    // corners count, since rotation can make any of them the extreme.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace eng
