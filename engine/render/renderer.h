#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/render/texture.h"

namespace eng {

class Node;

// One corner of a textured quad: position in design points, texture coordinates in texels
// (pixels of the picture, y down).
struct QuadVertex {
    Vec2 pos;
    Vec2 uv;
};

// What a node drew in one frame: textured quads with one tint, in drawing order.
struct DrawItem {
    unsigned long nodeId = 0;
    unsigned long contentVersion = 0;
    Texture2D* texture = nullptr;
    Color3B color;
    uint8_t opacity = 255;
    std::vector<QuadVertex> quads;  // 4 per quad: bottom-left, bottom-right, top-right, top-left
};

// What Node::draw talks to. It collects what each node draws during a scene visit; the
// SceneRenderer turns it into batched geometry. Nodes draw with their world transform
// (node content space -> design points).
class Renderer {
  public:
    // A quad of `texture` showing `texRectPixels`, laid over `localRect` (node content space,
    // points). `rotated`: the rectangle is stored in the texture turned 90 degrees clockwise
    // (the sheet convention), so it occupies texRect.h x texRect.w pixels there. A localRect
    // of negative width or height mirrors the picture (flipped sprites).
    void drawTextureRect(Texture2D* texture, const Rect& texRectPixels, bool rotated,
                         const Rect& localRect, const AffineTransform& world, Color3B color,
                         uint8_t opacity);

    // --- For the scene visit ----------------------------------------------------------------
    void beginFrame();
    // The node whose draw() runs next; its quads group into one item.
    void beginNode(const Node* node);
    // Inside a batch node's subtree every quad must come from its texture (else a log line).
    void pushBatchTexture(Texture2D* texture, const Node* batch);
    void popBatchTexture();
    // Appends a copy of an item drawn before (a subtree that did not change since).
    void appendCopy(const DrawItem& item);
    size_t itemCount() const { return used_; }
    // This frame's items, in drawing order.
    std::span<DrawItem> items() { return {items_.data(), used_}; }
    std::span<const DrawItem> items() const { return {items_.data(), used_}; }

  private:
    // Kept from frame to frame with their quads' storage, so that a steady scene allocates
    // nothing: the first `used_` are this frame's.
    std::vector<DrawItem> items_;
    size_t used_ = 0;
    unsigned long currentNode_ = 0;
    unsigned long currentVersion_ = 0;
    bool nodeStarted_ = false;
    struct Batch {
        Texture2D* texture;
        unsigned long nodeId;
    };
    std::vector<Batch> batches_;
    std::vector<unsigned long> warnedNodes_;
};

}  // namespace eng
