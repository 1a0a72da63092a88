#pragma once

#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/render/texture.h"

namespace eng {

// A rectangle of a texture that a sprite shows, as a sheet describes it. Rect, offset and
// original size are in pixels; the *InPoints accessors divide by the content scale factor.
class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(Texture2D* texture, Rect rectInPixels, bool rotated,
                                      Vec2 offsetInPixels, Size originalSizeInPixels);
    Texture2D* texture() const { return texture_.get(); }
    Rect rect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 offset() const { return offset_; }
    Size originalSize() const { return originalSize_; }
    Rect rectInPoints() const;
    Size originalSizeInPoints() const;

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace eng
