/*
 * Builds sprite frames and converts their stored pixel geometry to points on request. The scale is
 * read from the director at each conversion, so a change of scale needs no new frames.
 */
#include "engine/render/sprite_frame.h"

#include "engine/platform/director.h"

namespace eng {

namespace {
float pointsPerPixel() {
    float k = Director::shared().contentScaleFactor();
    // A factor of 2 gives 0.5, so 100 pixels become 50 points; zero or less counts as 1, which
    // avoids dividing by zero.
    return k > 0 ? 1.0f / k : 1.0f;
}
}  // namespace

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, Rect rectInPixels, bool rotated,
                                        Vec2 offsetInPixels, Size originalSizeInPixels) {
    auto frame = RefPtr<SpriteFrame>::adopt(new SpriteFrame());
    frame->texture_ = texture;
    frame->rect_ = rectInPixels;
    frame->rotated_ = rotated;
    frame->offset_ = offsetInPixels;
    frame->originalSize_ = originalSizeInPixels;
    return frame;
}

Rect SpriteFrame::rectInPoints() const {
    float k = pointsPerPixel();
    return {rect_.origin.x * k, rect_.origin.y * k, rect_.size.width * k, rect_.size.height * k};
}

Size SpriteFrame::originalSizeInPoints() const {
    float k = pointsPerPixel();
    return {originalSize_.width * k, originalSize_.height * k};
}

Vec2 SpriteFrame::offsetInPoints() const { return offset_ * pointsPerPixel(); }

}  // namespace eng
