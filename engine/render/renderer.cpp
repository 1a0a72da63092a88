/*
 * Gathers the quads that nodes draw in a frame into draw items, grouped by node, texture and tint.
 * A frame opens with beginFrame(), then each node's beginNode() sets the id and version stamped on
 * the items its drawTextureRect() calls open. The list holds only pointers; the items live in a
 * store that renderers can share, so one frame can name another's items through appendShared(). An
 * item belongs to the last list naming it, which alone returns it to the store.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace eng {

DrawItem* DrawItemStore::make() {
    DrawItem* item;
    if (free_.empty()) {
        item = &all_.emplace_back();
    } else {
        item = free_.back();
        free_.pop_back();
    }
    // A reused item still carries its old node, texture and tint, which drawTextureRect()
    // overwrites; clearing the quads keeps their capacity.
    item->quads.clear();
    return item;
}

// The caller must drop its list afterwards: releasing it twice would put an item on the free list
// twice, and make() would then hand it out for two uses.
void DrawItemStore::release(std::span<DrawItem* const> list, std::span<const uint8_t> named) {
    for (size_t i = 0; i < list.size(); ++i)
        if (i >= named.size() || !named[i]) free_.push_back(list[i]);
}

Renderer::~Renderer() {
    // Items of the own store die with it, so only an outside store needs them back.
    if (store_ != &own_) store_->release(list_, named_);
}

void Renderer::useStore(DrawItemStore* store) {
    // Must come before the switch: the items have to return to the store that made them.
    store_->release(list_, named_);
    list_.clear();
    named_.clear();
    store_ = store ? store : &own_;
}

void Renderer::beginFrame() {
    store_->release(list_, named_);
    list_.clear();
    named_.clear();
    batches_.clear();
    nodeStarted_ = false;
    currentNode_ = 0;
}

void Renderer::beginNode(const Node* node) {
    currentNode_ = node ? node->uniqueId() : 0;
    currentVersion_ = node ? node->contentVersion() : 0;
    nodeStarted_ = false;
}

void Renderer::appendShared(Renderer& last, size_t first, size_t count) {
    // Comparing `count` with what remains after `first` avoids the overflow that first + count
    // could have.
    if (&last == this || last.store_ != store_ || first > last.list_.size() ||
        count > last.list_.size() - first) {
        logWarning("Renderer: items to share that are not another frame's of the same store");
        return;
    }
    if (last.named_.size() < last.list_.size()) last.named_.resize(last.list_.size(), 0);
    // With 5 items in `last`, first 2 and count 2, the flags become 0 0 1 1 0: its next
    // beginFrame() frees items 0, 1 and 4, and this list now answers for 2 and 3.
    std::fill_n(last.named_.begin() + long(first), count, uint8_t(1));
    const auto from = last.list_.begin() + long(first);
    list_.insert(list_.end(), from, from + long(count));
    // The last item is now a shared one, so the next quad must open a new item instead of growing
    // it.
    nodeStarted_ = false;
}

DrawItem& Renderer::newItem() {
    DrawItem* item = store_->make();
    list_.push_back(item);
    return *item;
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
    // Only the innermost batch is checked, and a node is logged once, not every frame; the quad is
    // drawn either way.
    if (!batches_.empty() && batches_.back().texture != texture &&
        std::find(warnedNodes_.begin(), warnedNodes_.end(), currentNode_) == warnedNodes_.end()) {
        warnedNodes_.push_back(currentNode_);
        log("SpriteBatchNode: a child draws from %s, not from its batch's texture",
            texture->key().c_str());
    }
    // A node's quads form one item while they share texture and tint.
    if (!nodeStarted_ || list_.empty() || list_.back()->texture != texture ||
        !(list_.back()->color == color) || list_.back()->opacity != opacity) {
        DrawItem& item = newItem();
        item.nodeId = currentNode_;
        item.contentVersion = currentVersion_;
        item.texture = texture;
        item.color = color;
        item.opacity = opacity;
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
        // A 30 x 20 frame stored at (100, 50) fills 20 x 30 texels, so right is 120 and bottom 80:
        // its bottom edge runs from (100, 50) to (100, 80), down the stored left side.
        uv[0] = {left, top};
        uv[1] = {left, bottom};
        uv[2] = {right, bottom};
        uv[3] = {right, top};
    }
    auto& quads = list_.back()->quads;
    for (int i = 0; i < 4; ++i) quads.push_back({corners[i], uv[i]});
}

}  // namespace eng
