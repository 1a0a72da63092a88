#pragma once

#include <cstdint>
#include <deque>
#include <iterator>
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

// Where draw items live. A frame's list names items made in that frame and items of the frame
// before that it shares (a subtree that did not change draws just what it drew then), so an
// item is handed back only when the last list naming it is let go. Handed-back items keep
// their quads' storage for the next ones made: a steady scene allocates nothing.
class DrawItemStore {
  public:
    DrawItemStore() = default;
    DrawItemStore(const DrawItemStore&) = delete;
    DrawItemStore& operator=(const DrawItemStore&) = delete;
    // A new item, its quads empty.
    DrawItem* make();
    // Hands back the items of `list` whose flag in `named` (by index; none past its end) is
    // not set.
    void release(std::span<DrawItem* const> list, std::span<const uint8_t> named);
    size_t itemsMade() const { return all_.size(); }
    size_t itemsFree() const { return free_.size(); }

  private:
    std::deque<DrawItem> all_;  // stable addresses
    std::vector<DrawItem*> free_;
};

// A frame's items in drawing order (they live in a DrawItemStore).
class DrawItemList {
  public:
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DrawItem;
        using difference_type = std::ptrdiff_t;
        using pointer = DrawItem*;
        using reference = DrawItem&;
        Iterator() = default;
        explicit Iterator(DrawItem* const* at) : at_(at) {}
        DrawItem& operator*() const { return **at_; }
        DrawItem* operator->() const { return *at_; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const Iterator&) const = default;

      private:
        DrawItem* const* at_ = nullptr;
    };
    DrawItemList(DrawItem* const* items, size_t count) : items_(items), count_(count) {}
    DrawItem& operator[](size_t i) const { return *items_[i]; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Iterator begin() const { return Iterator(items_); }
    Iterator end() const { return Iterator(items_ + count_); }

  private:
    DrawItem* const* items_;
    size_t count_;
};

// What Node::draw talks to. It collects what each node draws during a scene visit; the
// SceneRenderer turns it into batched geometry. Nodes draw with their world transform
// (node content space -> design points).
class Renderer {
  public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // Makes items in `store` (null: its own), so that renderers taking turns can share
    // items; the store must outlive them. Lets go of this frame's items.
    void useStore(DrawItemStore* store);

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
    // Appends items [first, first + count) of the frame `last` holds, one before this one in
    // the same store (a subtree that did not change since): this frame names them too,
    // uncopied, and they stay when `last` begins its next frame. Never changed once made.
    void appendShared(Renderer& last, size_t first, size_t count);
    size_t itemCount() const { return list_.size(); }
    // This frame's items, in drawing order.
    DrawItemList items() const { return {list_.data(), list_.size()}; }

  private:
    DrawItem& newItem();
    DrawItemStore own_;
    DrawItemStore* store_ = &own_;
    std::vector<DrawItem*> list_;  // this frame's
    // Per item of list_, whether the next frame names it (none past its end): a flag here
    // rather than in the items, so that letting go of a frame reads none of them.
    std::vector<uint8_t> named_;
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
