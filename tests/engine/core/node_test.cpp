/*
 * Checks where transforms put a point, how children are ordered and adopted, and what entering,
 * leaving, clean-up and freeing do to a subtree. The geometry tests compare hand-worked points and
 * boxes through expectNear and need no running scene. The life-cycle tests hang nodes on a running
 * stage, step time with frames(), 60 to the second, and read Probe logs, counters or the number of
 * live Refs.
 */
#include "engine/scene/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/actions/actions.h"
#include "engine/scene/layer.h"

namespace eng::testing {
namespace {

using NodeTest = CoreTest;

// Rotation in floating point seldom lands on exact whole numbers, hence the tolerance.
void expectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
}

void expectNear(const Rect& got, const Rect& want) {
    expectNear(got.origin, want.origin);
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3);
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3);
}

// A 100 x 50 parent at (200, 300), anchored at its centre, turned 90 degrees clockwise and
// scaled by 2: its content point q lands at pos + rot90cw(2 * (q - (50, 25))).
struct TransformCase {
    Vec2 local, world;
};

TEST_F(NodeTest, ChildWorldPositionUnderRotatedScaledAnchoredParent) {
    RefPtr<Node> parent = Node::create();
    parent->setContentSize(Size(100, 50));
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(200, 300);
    parent->setRotation(90);
    parent->setScale(2);
    // First row: (0, 0) - (50, 25) = (-50, -25), doubled (-100, -50), turned clockwise by (x, y)
    // -> (y, -x) to (-50, 100), plus (200, 300) gives (150, 400).
    const TransformCase cases[] = {
        {{0, 0}, {150, 400}},    // bottom-left corner of content
        {{50, 25}, {200, 300}},  // the anchor stands at the position
        {{100, 50}, {250, 200}},
        {{100, 0}, {150, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.local.x << "," << c.local.y);
        RefPtr<Node> child = Node::create();
        child->setPosition(c.local);
        parent->addChild(child);
        // The same point is reached in two ways, as a child's origin and as a point of the parent,
        // and then taken back by the inverse.
        expectNear(child->convertToWorldSpace(Vec2(0, 0)), c.world);
        expectNear(parent->convertToWorldSpace(c.local), c.world);
        expectNear(parent->convertToNodeSpace(c.world), c.local);
        parent->removeChild(child);
    }
}

TEST_F(NodeTest, GrandchildThroughTwoTransforms) {
    RefPtr<Node> root = Node::create(), mid = Node::create(), leaf = Node::create();
    root->setPosition(10, 10);
    root->setScaleX(2);
    root->setScaleY(3);
    mid->setContentSize(Size(40, 40));
    // An anchor is a fraction of the content size: (1, 0) of 40 x 40 is the point (40, 0).
    mid->setAnchorPoint(Vec2(1, 0));
    mid->setPosition(5, 5);
    mid->setRotation(-90);  // counter-clockwise
    leaf->setPosition(40, 10);
    root->addChild(mid);
    mid->addChild(leaf);
    // In mid: (40, 10) - anchor (40, 0) = (0, 10); turned 90 ccw -> (-10, 0); + (5, 5) -> (-5, 5);
    // in root: scaled (2, 3) -> (-10, 15); + (10, 10).
    expectNear(leaf->convertToWorldSpace(Vec2()), Vec2(0, 25));
    expectNear(leaf->convertToNodeSpace(Vec2(0, 25)), Vec2(0, 0));
}

TEST_F(NodeTest, BoundingBoxInParentSpace) {
    RefPtr<Node> n = Node::create();
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 100);
    // The box starts half a size before the position: 100 - 20 = 80 and 100 - 10 = 90. At scale 2
    // the halves are 40 and 20, hence (60, 80); after the quarter turn width and height change
    // places, hence (90, 80).
    expectNear(n->boundingBox(), Rect(80, 90, 40, 20));
    n->setScale(2);
    expectNear(n->boundingBox(), Rect(60, 80, 80, 40));
    n->setScale(1);
    n->setRotation(90);
    expectNear(n->boundingBox(), Rect(90, 80, 20, 40));
    n->setRotation(0);
    n->setAnchorPoint(Vec2(0, 0));
    EXPECT_EQ(n->boundingBox(), Rect(100, 100, 40, 20));
}

TEST_F(NodeTest, LayersAndScenesIgnoreTheAnchorForPosition) {
    RefPtr<Layer> layer = Layer::create();
    EXPECT_EQ(layer->contentSize(), Size(320, 512));
    layer->setPosition(0, 512);
    // If the centre anchor counted, the origin would land at (0 - 160, 512 - 256) = (-160, 256).
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 512));
    // Scale still turns about the anchor (the centre).
    layer->setPosition(0, 0);
    layer->setScale(0.5f);
    // Halving about the centre (160, 256) moves the corner half the way there, to (80, 128).
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(80, 128));
    RefPtr<Scene> scene = Scene::create();
    EXPECT_TRUE(scene->ignoresAnchorPointForPosition());
    EXPECT_EQ(scene->contentSize(), Size(320, 512));
}

TEST_F(NodeTest, ChildrenSortByZThenArrivalAndReorder) {
    RefPtr<Node> parent = Node::create();
    std::vector<RefPtr<Node>> kids;
    const int zs[] = {1, 0, 1, -1, 0};
    for (int i = 0; i < 5; ++i) {
        kids.push_back(Node::create());
        // The tag keeps the arrival number, so order() shows how equal z values are settled: 103
        // has z = -1, then come 101 and 104 with 0, then 100 and 102 with 1.
        parent->addChild(kids.back(), zs[i], 100 + i);
    }
    auto order = [&] {
        std::vector<int> tags;
        for (const auto& c : parent->children()) tags.push_back(c->tag());
        return tags;
    };
    EXPECT_EQ(order(), (std::vector<int>{103, 101, 104, 100, 102}));
    parent->reorderChild(kids[1], 1);  // moves behind the other z = 1 children
    EXPECT_EQ(order(), (std::vector<int>{103, 104, 100, 102, 101}));
    EXPECT_EQ(parent->getChildByTag(102), kids[2].get());
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByTag(100);
    EXPECT_EQ(order(), (std::vector<int>{103, 104, 102, 101}));
    // kids still holds the removed node, so it can be asked for its parent, which must have been
    // cleared.
    EXPECT_EQ(kids[0]->parent(), nullptr);
}

TEST_F(NodeTest, AddingANodeWithAParentIsRefused) {
    RefPtr<Node> a = Node::create(), b = Node::create(), c = Node::create();
    a->addChild(c);
    b->addChild(c);
    a->addChild(nullptr);
    EXPECT_EQ(c->parent(), a.get());
    EXPECT_EQ(b->childrenCount(), 0u);
    // One line for the second parent and one for the null child.
    EXPECT_EQ(takeLogLines().size(), 2u);
}

// Records its stage calls into a shared log.
class Probe : public Node {
  public:
    // The log isn't owned: it must outlive the probe, which writes to it through a plain pointer.
    static RefPtr<Probe> create(std::string name, std::vector<std::string>* log) {
        auto p = RefPtr<Probe>::adopt(new Probe());
        p->name_ = std::move(name);
        p->log_ = log;
        return p;
    }
    void onEnter() override {
        // The base call comes first and enters the children, so a child's line stands before its
        // parent's; onExit and cleanup log in the same way.
        Node::onEnter();
        log_->push_back(name_ + " enter");
    }
    void onExit() override {
        Node::onExit();
        log_->push_back(name_ + " exit");
    }
    void cleanup() override {
        Node::cleanup();
        log_->push_back(name_ + " cleanup");
    }

  private:
    Probe() = default;
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(NodeTest, EnterExitAndCleanupPropagateThroughTheSubtree) {
    Scene* scene = stage();
    std::vector<std::string> log;
    RefPtr<Probe> parent = Probe::create("parent", &log);
    parent->addChild(Probe::create("child", &log));
    EXPECT_FALSE(parent->isRunning());
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"child enter", "parent enter"}));
    EXPECT_TRUE(parent->children()[0]->isRunning());
    log.clear();
    parent->addChild(Probe::create("late", &log));  // joins a running tree: enters at once
    EXPECT_EQ(log, (std::vector<std::string>{"late enter"}));
    log.clear();
    scene->removeChild(parent, true);
    EXPECT_EQ(log, (std::vector<std::string>{"child exit", "late exit", "parent exit",
                                             "child cleanup", "late cleanup", "parent cleanup"}));
    EXPECT_FALSE(parent->isRunning());
}

TEST_F(NodeTest, RemovalWithCleanupStopsTheSubtreeWithoutItPauses) {
    Scene* scene = stage();
    RefPtr<Node> parent = Node::create(), child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int fired = 0, updates = 0;
    child->runAction(MoveBy::create(1, Vec2(60, 0)));
    child->scheduleOnce([&] { ++fired; }, 0.2f, "once");
    child->schedule([&](float) { ++updates; }, 0, "tick");
    // Six frames are 0.1 s: the move has done 6 of its 60 units, the zero-interval tick has fired
    // six times and the 0.2 s one-shot is still waiting.
    frames(6);
    // Without clean-up: paused while off the stage, going on when back.
    scene->removeChild(parent, false);
    // Unless the pause reaches the child, which is not itself removed but hangs under parent,
    // these 30 frames would move it on and set off the one-shot.
    frames(30);
    EXPECT_NEAR(child->position().x, 6, 1e-3);
    EXPECT_EQ(updates, 6);
    scene->addChild(parent);
    // Time goes on from 0.1 s, so these frames bring the move to 12 and the one-shot to its 0.2 s.
    frames(6);
    EXPECT_NEAR(child->position().x, 12, 1e-3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(updates, 12);
    // With clean-up: everything of the subtree is gone.
    scene->removeChild(parent, true);
    scene->addChild(parent);
    frames(30);
    EXPECT_NEAR(child->position().x, 12, 1e-3);
    EXPECT_EQ(child->numberOfRunningActions(), 0);
    EXPECT_EQ(updates, 12);
}

TEST_F(NodeTest, ANodeNoOneHoldsIsFreed) {
    Scene* scene = stage();
    // Taken after stage(), so the scene itself isn't in the difference.
    const long before = Ref::liveCount();
    {
        RefPtr<Node> n = Node::create();
        n->addChild(Node::create());
        scene->addChild(n);
        n->runAction(MoveBy::create(1, Vec2(1, 0)));
        n->scheduleUpdate();
    }
    // The node, its child and the action; the scheduled update adds no Ref of its own.
    EXPECT_EQ(Ref::liveCount(), before + 3);
    scene->removeAllChildren();
    EXPECT_EQ(Ref::liveCount(), before);
    // Runs with the nodes gone: a leftover action or update entry would now reach a freed node.
    frames(2);
    {
        RefPtr<Node> never = Node::create();  // made and never added
        never->addChild(Node::create());
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(NodeTest, ContentChangesBumpTheVersion) {
    RefPtr<Node> n = Node::create();
    const unsigned long v = n->contentVersion();
    n->setContentSize(Size(3, 4));
    EXPECT_GT(n->contentVersion(), v);
    EXPECT_NE(Node::create()->uniqueId(), n->uniqueId());
}

}  // namespace
}  // namespace eng::testing
