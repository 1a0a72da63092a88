#pragma once

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace eng {

class Action;
class Renderer;

// A node of the scene graph. A node owns its children (one reference each); positions are in
// the parent's space measured from the parent's bottom-left corner of content; the anchor
// (fraction of the content size) is the point that stands at `position` and about which
// rotation (degrees, clockwise positive) and scale turn.
class Node : public Ref {
  public:
    static RefPtr<Node> create();

    // --- Tree -----------------------------------------------------------------------------
    // Adds `child` (retained). z orders drawing among siblings; equal z keeps insertion order.
    // If this node is on the stage the child enters it too.
    virtual void addChild(Node* child, int z, int tag);
    void addChild(Node* child, int z) { addChild(child, z, child ? child->tag() : -1); }
    void addChild(Node* child) { addChild(child, child ? child->zOrder() : 0); }
    // Removes `child`; with `cleanup` its and its subtree's actions and schedules are stopped.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParentAndCleanup(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void reorderChild(Node* child, int z);
    // First child with this tag, or null.
    Node* getChildByTag(int tag) const;
    // Children in drawing order (z, then insertion).
    const std::vector<RefPtr<Node>>& children() const;
    size_t childrenCount() const { return children_.size(); }
    Node* parent() const { return parent_; }

    // --- Geometry --------------------------------------------------------------------------
    Vec2 position() const { return position_; }
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 anchorPoint() const { return anchor_; }
    virtual void setAnchorPoint(Vec2 a);
    // Layers and scenes: the position is the bottom-left corner whatever the anchor.
    bool ignoresAnchorPointForPosition() const { return ignoreAnchor_; }
    void ignoreAnchorPointForPosition(bool ignore);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Uniform scale; `scale()` reads scaleX.
    float scale() const { return scaleX_; }
    virtual void setScale(float s);
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float rotation() const { return rotation_; }
    virtual void setRotation(float degrees);
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s);
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v);
    uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o);
    Color3B color() const { return color_; }
    virtual void setColor(Color3B c);
    int zOrder() const { return z_; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // Insertion counter among siblings (for stable ordering); unique id for the renderer.
    unsigned long orderOfArrival() const { return arrival_; }
    unsigned long uniqueId() const { return id_; }
    // Whether this is a SpriteBatchNode (the renderer asks every node, every frame).
    bool isBatchNode() const { return batch_; }

    // Transform from this node's content space to its parent's space.
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content box in the parent's space (axis-aligned bounds).
    Rect boundingBox() const;

    // --- Stage lifecycle --------------------------------------------------------------------
    // Called when the node's scene starts running (or the node is added to a running tree);
    // resumes its actions and schedules. Overrides must call the base.
    virtual void onEnter();
    // Called when the node stops being on the running scene; pauses actions and schedules.
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops the actions and scheduled calls of this node and its subtree.
    virtual void cleanup();

    // --- Actions ------------------------------------------------------------------------------
    // Starts `action` on this node (paused while the node is off the stage). Returns it.
    Action* runAction(Action* action);
    // Stops this node's actions only (not the children's).
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int numberOfRunningActions() const;

    // --- Scheduling ---------------------------------------------------------------------------
    // Calls update(dt) every frame while the node is on the stage.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Runs `fn` once after `delay` seconds of stage time; a second call with the same key
    // replaces the first. Dropped when the node is cleaned up first.
    void scheduleOnce(std::function<void()> fn, float delay, const std::string& key);
    // Runs `fn(dt)` every `interval` seconds (0: every frame) while on the stage.
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllSelectors();

    // --- Drawing and observation -----------------------------------------------------------
    // Draws this node alone (not its children) with its world transform. Default: nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& world) {}
    // Bumped by every change that alters what the node itself draws (the renderer redraws it).
    unsigned long contentVersion() const { return version_; }
    // Changes (to a new value of one counter for all nodes) whenever this node or one in its
    // subtree changes what it draws or where: its geometry, tint, visibility, children or
    // content. The renderer reuses what a subtree drew while this stays the same.
    unsigned long drawStamp() const { return drawStamp_; }
    // The most derived class's own name, for dumps ("Node", "Sprite", "ZimbleScene", ...).
    virtual const char* className() const { return "Node"; }
    // Adds the class's own observable state to `out` (the dump's extension point). The base
    // writes nothing; the dumper writes the common fields (position, scale, ...) itself.
    virtual void dumpFields(Json::Value& out) const {}

  protected:
    Node();
    ~Node() override;
    // Marks the node's own drawing as changed.
    void touchContent() {
        ++version_;
        markChanged();
    }
    void markAsBatchNode() { batch_ = true; }

  private:
    void sortChildrenIfNeeded() const;
    void markChanged();
    void setParent(Node* p) { parent_ = p; }

    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenDirty_ = false;
    Vec2 position_, anchor_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    Size contentSize_;
    bool visible_ = true, running_ = false, batch_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;
    int z_ = 0, tag_ = -1;
    unsigned long arrival_ = 0, id_ = 0, version_ = 0, drawStamp_ = 0;
};

}  // namespace eng
