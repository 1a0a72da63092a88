#pragma once

#include <string>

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
    // Offset in points (the trimmed rectangle's centre from the original box's centre, y up).
    Vec2 offsetInPoints() const;
    // Name under which the sprite-frame cache holds it (empty for a whole-picture frame).
    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

  private:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace eng
