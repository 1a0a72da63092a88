#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace eng {

void Renderer::beginFrame() {
    used_ = 0;
    batches_.clear();
    nodeStarted_ = false;
    currentNode_ = 0;
}

void Renderer::beginNode(const Node* node) {
    currentNode_ = node ? node->uniqueId() : 0;
    currentVersion_ = node ? node->contentVersion() : 0;
    nodeStarted_ = false;
}

void Renderer::appendCopy(const DrawItem& item) {
    if (used_ == items_.size()) items_.emplace_back();
    DrawItem& copy = items_[used_++];
    copy.nodeId = item.nodeId;
    copy.contentVersion = item.contentVersion;
    copy.texture = item.texture;
    copy.color = item.color;
    copy.opacity = item.opacity;
    copy.quads.assign(item.quads.begin(), item.quads.end());
    nodeStarted_ = false;
}

void Renderer::pushBatchTexture(Texture2D* texture, const Node* batch) {
    batches_.push_back({texture, batch ? batch->uniqueId() : 0});
}

void Renderer::popBatchTexture() {
    if (!batches_.empty()) batches_.pop_back();
}

void Renderer::drawTextureRect(Texture2D* texture, const Rect& texRectPixels, bool rotated,
                               const Rect& localRect, const AffineTransform& world, Color3B color,
                               uint8_t opacity) {
    if (!texture || texture->pixelsWide() <= 0 || texture->pixelsHigh() <= 0) return;
    if (!batches_.empty() && batches_.back().texture != texture &&
        std::find(warnedNodes_.begin(), warnedNodes_.end(), currentNode_) == warnedNodes_.end()) {
        warnedNodes_.push_back(currentNode_);
        log("SpriteBatchNode: a child draws from %s, not from its batch's texture",
            texture->key().c_str());
    }
    // A node's quads form one item while they share texture and tint.
    if (!nodeStarted_ || used_ == 0 || items_[used_ - 1].texture != texture ||
        !(items_[used_ - 1].color == color) || items_[used_ - 1].opacity != opacity) {
        if (used_ == items_.size()) items_.emplace_back();
        DrawItem& item = items_[used_++];
        item.nodeId = currentNode_;
        item.contentVersion = currentVersion_;
        item.texture = texture;
        item.color = color;
        item.opacity = opacity;
        item.quads.clear();
        nodeStarted_ = true;
    }
    const float x0 = localRect.minX(), y0 = localRect.minY();
    const float x1 = localRect.maxX(), y1 = localRect.maxY();
    const Vec2 corners[4] = {world.apply({x0, y0}), world.apply({x1, y0}), world.apply({x1, y1}),
                             world.apply({x0, y1})};
    // Texture coordinates in texels, y down in the picture.
    const float left = texRectPixels.minX(), top = texRectPixels.minY();
    Vec2 uv[4];
    if (!rotated) {
        const float right = texRectPixels.maxX(), bottom = texRectPixels.maxY();
        uv[0] = {left, bottom};
        uv[1] = {right, bottom};
        uv[2] = {right, top};
        uv[3] = {left, top};
    } else {
        // Turned 90 degrees clockwise: the frame's left edge runs along the stored top edge.
        const float right = left + texRectPixels.size.height;
        const float bottom = top + texRectPixels.size.width;
        uv[0] = {left, top};
        uv[1] = {left, bottom};
        uv[2] = {right, bottom};
        uv[3] = {right, top};
    }
    auto& quads = items_[used_ - 1].quads;
    for (int i = 0; i < 4; ++i) quads.push_back({corners[i], uv[i]});
}

}  // namespace eng
