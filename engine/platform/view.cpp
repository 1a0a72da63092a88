/*
 * Keeps a scale per axis between design area and frame, recomputed after each accepted change, and
 * derives placement and point conversion from it on demand. The setters turn away zero and
 * negative sizes because update() divides by the design size and frameToDesign() by the scales.
 */
#include "engine/platform/view.h"

#include <algorithm>

#include "engine/base/log.h"

namespace eng {

void View::setFrameSize(Size pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) {
        logWarning("View: frame size %gx%g ignored", pixels.width, pixels.height);
        return;
    }
    frame_ = pixels;
    update();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) {
        logWarning("View: design size %gx%g ignored", width, height);
        return;
    }
    design_ = Size(width, height);
    policy_ = policy;
    update();
}

// A 320 x 512 design in a 640 x 1200 frame gives sx 2 and sy 2.34375: ShowAll takes 2, NoBorder
// 2.34375.
void View::update() {
    const float sx = frame_.width / design_.width;
    const float sy = frame_.height / design_.height;
    switch (policy_) {
        case ResolutionPolicy::ShowAll:
            scaleX_ = scaleY_ = std::min(sx, sy);
            break;
        case ResolutionPolicy::NoBorder:
            scaleX_ = scaleY_ = std::max(sx, sy);
            break;
        case ResolutionPolicy::ExactFit:
            scaleX_ = sx;
            scaleY_ = sy;
            break;
    }
}

// In that frame ShowAll leaves 88 pixels above and below, while NoBorder is 750 wide and starts at
// x = -55.
Rect View::viewportRect() const {
    const float w = design_.width * scaleX_;
    const float h = design_.height * scaleY_;
    return Rect((frame_.width - w) / 2, (frame_.height - h) / 2, w, h);
}

// Nothing is clamped: a pixel in the spare edges gives a point outside the design area.
Vec2 View::frameToDesign(Vec2 pixel) const {
    const Rect vp = viewportRect();
    return Vec2((pixel.x - vp.minX()) / scaleX_, design_.height - (pixel.y - vp.minY()) / scaleY_);
}

Vec2 View::designToFrame(Vec2 point) const {
    const Rect vp = viewportRect();
    return Vec2(vp.minX() + point.x * scaleX_, vp.minY() + (design_.height - point.y) * scaleY_);
}

Rect View::visibleDesignRect() const {
    // The frame's corners in design points, clipped to the design area.
    const Vec2 topLeft = frameToDesign(Vec2(0, 0));
    const Vec2 bottomRight = frameToDesign(Vec2(frame_.width, frame_.height));
    const float x0 = std::max(0.0f, topLeft.x), x1 = std::min(design_.width, bottomRight.x);
    // The y axis flips, so the frame's bottom corner gives the lower bound and its top corner the
    // upper.
    const float y0 = std::max(0.0f, bottomRight.y), y1 = std::min(design_.height, topLeft.y);
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

}  // namespace eng
