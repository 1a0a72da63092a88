#pragma once

#include <string>

#include "engine/render/sprite_frame.h"
#include "engine/scene/node.h"

namespace eng {

// A node that shows one sprite frame (a texture rectangle); its content size is the frame's
// original size in points and its anchor defaults to the centre.
class Sprite : public Node {
  public:
    // From a picture file (resolved through the search paths); null and a log line on failure.
    static RefPtr<Sprite> create(const std::string& file);
    // From a frame of the sprite-frame cache; null and a log line when the cache lacks it.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    // The whole texture as one frame.
    static RefPtr<Sprite> createWithTexture(Texture2D* texture);

    // Shows another frame (the content size follows). Null is ignored.
    virtual void setDisplayFrame(SpriteFrame* frame);
    SpriteFrame* displayFrame() const { return frame_.get(); }
    bool isFrameDisplayed(SpriteFrame* frame) const { return frame_.get() == frame; }
    Texture2D* texture() const { return frame_ ? frame_->texture() : nullptr; }
    // Name the frame came by (frame name or file), for dumps; empty if unknown.
    const std::string& frameName() const { return frameName_; }
    void setFrameName(const std::string& n) { frameName_ = n; }

    // Mirrors the picture within the content box (not the children).
    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;
    const char* className() const override { return "Sprite"; }
    void dumpFields(Json::Value& out) const override;

    // Two-step construction for subclasses: construct, then init with a frame or file.
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture);

  protected:
    Sprite();
    ~Sprite() override;
    // Shows nothing (labels without text or font); the content size is kept.
    void clearDisplayFrame();

  private:
    RefPtr<SpriteFrame> frame_;
    std::string frameName_;
    std::string textureFile_;  // the file a picture sprite came from
    bool flipX_ = false, flipY_ = false;
};

}  // namespace eng
