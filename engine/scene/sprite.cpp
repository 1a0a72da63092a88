/*
 * Turns a picture file, a cached frame or a whole texture into a node that can be drawn. A
 * successful creator ends in setDisplayFrame: a file is loaded as a texture, a texture is wrapped
 * in a frame covering it, and the frame sets the content size. draw works out the rectangle from
 * the current frame and flips at each call, so a change to them has to be followed by touchContent
 * for the renderer to notice it.
 */
#include "engine/scene/sprite.h"

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"

namespace eng {

// Inside a constructor this virtual call runs Node's version, even when a subclass overrides it.
Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() = default;

RefPtr<Sprite> Sprite::create(const std::string& file) {
    auto sprite = RefPtr<Sprite>::adopt(new Sprite());
    if (!sprite->initWithFile(file)) return nullptr;
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::shared().spriteFrameByName(name);
    // Caught here because the name is still known; further down the log could only report a null
    // frame.
    if (!frame) {
        logWarning("Sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto sprite = RefPtr<Sprite>::adopt(new Sprite());
    if (!sprite->initWithSpriteFrame(frame)) return nullptr;
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    auto sprite = RefPtr<Sprite>::adopt(new Sprite());
    if (!sprite->initWithTexture(texture)) return nullptr;
    return sprite;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        logWarning("Sprite: null sprite frame");
        return false;
    }
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        logWarning("Sprite: null texture");
        return false;
    }
    // The frame's rectangle and original size are both the full texture, so draw finds no trimmed
    // margin to centre within.
    Size px(static_cast<float>(texture->pixelsWide()), static_cast<float>(texture->pixelsHigh()));
    setDisplayFrame(
        SpriteFrame::create(texture, Rect(0, 0, px.width, px.height), false, Vec2(), px));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::shared().addImage(file);
    if (!texture) {
        logWarning("Sprite: can't create a sprite from %s", file.c_str());
        return false;
    }
    textureFile_ = file;
    if (!initWithTexture(texture)) return false;
    // Set after initWithTexture so that the file name wins over a name that setDisplayFrame may
    // have taken from the frame.
    frameName_ = file;
    return true;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) {
        logWarning("Sprite: setDisplayFrame with a null frame ignored");
        return;
    }
    // Compares pointers only: setting the same frame object again causes no redraw, even if its
    // contents were altered.
    if (frame_.get() == frame) return;
    frame_ = frame;
    if (!frame->name().empty()) frameName_ = frame->name();
    setContentSize(frame->originalSizeInPoints());
    touchContent();
}

void Sprite::setFlipX(bool flip) {
    if (flip == flipX_) return;
    flipX_ = flip;
    touchContent();
}

void Sprite::setFlipY(bool flip) {
    if (flip == flipY_) return;
    flipY_ = flip;
    touchContent();
}

void Sprite::clearDisplayFrame() {
    if (!frame_) return;
    // draw returns early while frame_ is null, and a later setDisplayFrame shows a picture again.
    frame_ = nullptr;
    touchContent();
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world) {
    if (!frame_ || !frame_->texture()) return;
    Rect r = frame_->rectInPoints();
    Size original = frame_->originalSizeInPoints();
    Vec2 offset = frame_->offsetInPoints();
    // Centres the trimmed picture in its original box, then shifts it by the offset. An original
    // of 100 x 80 with a 60 x 40 rectangle and offset (5, 0) gives x = 20 + 5 = 25 and y = 20.
    // With flipX, x becomes 100 - 25 = 75 and the width -60, covering 15 to 75.
    Rect local((original.width - r.size.width) / 2 + offset.x,
               (original.height - r.size.height) / 2 + offset.y, r.size.width, r.size.height);
    // Flipped: the rectangle mirrored within the box, its corners swapped left for right.
    if (flipX_)
        local = Rect(original.width - local.minX(), local.minY(), -r.size.width, r.size.height);
    // Starts from the rectangle flipX may have changed and keeps its width, sign included, so both
    // flips can apply together.
    if (flipY_)
        local =
            Rect(local.minX(), original.height - local.minY(), local.size.width, -r.size.height);
    renderer.drawTextureRect(frame_->texture(), frame_->rect(), frame_->isRotated(), local, world,
                             color(), opacity());
}

void Sprite::dumpFields(Json::Value& out) const {
    if (frame_ && !frame_->name().empty()) {
        out["frame"] = frame_->name();
    } else if (!textureFile_.empty()) {
        out["texture"] = textureFile_;
    } else if (Texture2D* t = texture()) {
        out["texture"] = t->key();
    }
}

}  // namespace eng
