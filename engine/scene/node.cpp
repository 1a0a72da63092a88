/*
 * Maintains a tree of reference-counted children with their transforms, stage state, actions and
 * timers. Visible changes stamp the node and its ancestors, so a subtree whose stamp is unchanged
 * had no such change below it. Child order is settled lazily, when the list is read. Entering and
 * leaving the stage passes down the tree and resumes or pauses each node's work, which the
 * director's scheduler and action manager hold with the node as target.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/action.h"
#include "engine/actions/action_manager.h"
#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/scheduling/scheduler.h"

namespace eng {

namespace {
unsigned long nextNodeId = 0;
unsigned long nextArrival = 0;
unsigned long drawClock = 0;

ActionManager& actions() { return Director::shared().actionManager(); }
Scheduler& scheduler() { return Director::shared().scheduler(); }
}  // namespace

RefPtr<Node> Node::create() { return RefPtr<Node>::adopt(new Node()); }

Node::Node() : id_(++nextNodeId) {}

Node::~Node() {
    // Children outlive nothing of ours: they just lose their parent.
    for (auto& child : children_) child->parent_ = nullptr;
    // Scheduled updates capture `this`, so they must be gone before the node is.
    actions().forgetTarget(this);
    scheduler().unscheduleAllForTarget(this);
}

// The whole parent chain gets the same new stamp, while siblings keep their older ones.
void Node::markChanged() {
    const unsigned long stamp = ++drawClock;
    for (Node* n = this; n; n = n->parent_) n->drawStamp_ = stamp;
}

// --- Tree ------------------------------------------------------------------------------------
void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        logWarning("Node::addChild: null child");
        return;
    }
    if (child == this || child->parent_) {
        logWarning("Node::addChild: the child already has a parent");
        return;
    }
    child->z_ = z;
    child->tag_ = tag;
    // Arrival numbers keep rising across all nodes, so equal-z children stay in the order they
    // were added.
    child->arrival_ = ++nextArrival;
    child->parent_ = this;
    children_.emplace_back(child);
    childrenDirty_ = true;
    markChanged();
    // Comes last, so that enter code already finds the child in the list with its parent set.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    // The list may hold the last reference; this one keeps the child alive through the callbacks
    // and the erase.
    RefPtr<Node> keep(child);
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit or cleanup code may have removed it already.
    auto it = std::find(children_.begin(), children_.end(), keep);
    if (it == children_.end()) return;
    child->parent_ = nullptr;
    children_.erase(it);
    markChanged();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
    else
        logWarning("Node::removeChildByTag: no child with tag %d", tag);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<RefPtr<Node>> old;
    // The list is emptied before any callback runs, so exit or cleanup code that changes the
    // children can't disturb the loop, and `old` keeps them alive.
    old.swap(children_);
    if (!old.empty()) markChanged();
    for (auto& child : old) {
        if (child->running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->z_ = z;
    // A reordered child goes after its new equal-z siblings.
    child->arrival_ = ++nextArrival;
    childrenDirty_ = true;
    markChanged();
}

Node* Node::getChildByTag(int tag) const {
    // Where several children share a tag, the first in z and arrival order wins.
    for (const auto& child : children())
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

// The reference is to the live list, so code that may add or remove children while looping has to
// copy it first, as onEnter does.
const std::vector<RefPtr<Node>>& Node::children() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // Children with (z, arrival) of (0, 5), (0, 9) and (-1, 12) end up as 12, 5, 9.
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// --- Geometry --------------------------------------------------------------------------------
// Each setter marks the node changed only when the value does change (the game sets some
// every frame), so that an unchanged subtree keeps its stamp.
namespace {
template <typename T>
bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

void Node::setPosition(Vec2 p) {
    if (assign(position_, p)) markChanged();
}
void Node::setAnchorPoint(Vec2 a) {
    if (assign(anchor_, a)) markChanged();
}
void Node::ignoreAnchorPointForPosition(bool ignore) {
    if (assign(ignoreAnchor_, ignore)) markChanged();
}
void Node::setScale(float s) {
    // A single | is needed: || would skip the second assignment whenever the first one changed
    // something.
    if (assign(scaleX_, s) | assign(scaleY_, s)) markChanged();
}
void Node::setScaleX(float s) {
    if (assign(scaleX_, s)) markChanged();
}
void Node::setScaleY(float s) {
    if (assign(scaleY_, s)) markChanged();
}
void Node::setRotation(float degrees) {
    if (assign(rotation_, degrees)) markChanged();
}
void Node::setContentSize(Size s) {
    if (s == contentSize_) return;
    contentSize_ = s;
    touchContent();
}
void Node::setVisible(bool v) {
    if (assign(visible_, v)) markChanged();
}
void Node::setOpacity(uint8_t o) {
    if (assign(opacity_, o)) markChanged();
}
void Node::setColor(Color3B c) {
    if (assign(color_, c)) markChanged();
}

AffineTransform Node::nodeToParentTransform() const {
    const Vec2 anchorPts(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Vec2 pos = position_;
    // A node that ignores its anchor for position has its bottom-left corner there.
    if (ignoreAnchor_) pos = pos + anchorPts;
    float c = 1, s = 0;
    if (rotation_ != 0) {
        // The sign makes positive degrees turn clockwise with y up: at 90, c is 0 and s is -1, so
        // the point (1, 0) goes to (0, -1).
        const double r = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;
        c = static_cast<float>(std::cos(r));
        s = static_cast<float>(std::sin(r));
    }
    // With position (100, 50), size 40 x 20, anchor (0.5, 0.5), scale 2 and no rotation, anchorPts
    // is (20, 10), tx is 100 - 40 = 60 and ty is 50 - 20 = 30. The 80 x 40 result is then centred
    // on the position.
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // The anchor point of the content stands at `pos`.
    t.tx = pos.x - (t.a * anchorPts.x + t.c * anchorPts.y);
    t.ty = pos.y - (t.b * anchorPts.x + t.d * anchorPts.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Applied from the node outwards, parent by parent up to the root; nothing is cached, so the
    // cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->nodeToParentTransform());
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

// In the parent's coordinates, from this node's own content size; children don't widen it.
Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- Stage lifecycle -------------------------------------------------------------------------
void Node::onEnter() {
    // Set before the children enter, so a child added by enter code is entered at once by
    // addChild. The test in the loop then skips it, along with children that were removed
    // meanwhile.
    running_ = true;
    // A copy: enter code may add or remove children.
    std::vector<RefPtr<Node>> kids = children();
    for (auto& child : kids)
        if (child->parent_ == this && !child->running_) child->onEnter();
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
}

void Node::onExit() {
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
    // Cleared before the children leave, so a child added by their exit code isn't entered.
    running_ = false;
    std::vector<RefPtr<Node>> kids = children();
    for (auto& child : kids)
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    // Reads the list without sorting, as order doesn't matter here; the copy guards against
    // callbacks that change it.
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& child : kids) child->cleanup();
}

// --- Actions ---------------------------------------------------------------------------------
Action* Node::runAction(Action* action) {
    if (!action) {
        logWarning("Node::runAction: null action");
        return nullptr;
    }
    RefPtr<Action> run(action);
    if (action->target()) {
        // Already running somewhere: run a copy rather than steal it.
        run = action->clone();
    }
    // Added paused when the node is off the stage; onEnter resumes it. The scheduling methods
    // below pass the same flag.
    actions().addAction(run.get(), this, !running_);
    return run.get();
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    // An action that runs on another node is left alone.
    if (action && action->target() == this) actions().removeAction(action);
}

void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return actions().getActionByTag(tag, const_cast<Node*>(this));
}

int Node::numberOfRunningActions() const {
    return actions().numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- Scheduling ------------------------------------------------------------------------------
void Node::scheduleUpdate(int priority) {
    scheduler().scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::scheduleOnce(std::function<void()> fn, float delay, const std::string& key) {
    scheduler().scheduleOnce(this, key, std::move(fn), delay, !running_);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    scheduler().schedule(this, key, std::move(fn), interval, 0, !running_);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }

void Node::unscheduleAllSelectors() { scheduler().unscheduleAllForTarget(this); }

}  // namespace eng
