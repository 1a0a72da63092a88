/*
 * Runs engine actions on nodes of a live scene and checks where the nodes stand after a counted
 * number of frames. The tests make a running scene with stage(), hand actions to nodes with
 * runAction and then move time only through frames(), so results follow from the frame times
 * passed in and not from a clock. A table covers the plain timed kinds; later tests cover how
 * sequences, spawns and repeats pass leftover time on, and what becomes of actions when nodes are
 * stopped, removed or freed. Many callbacks capture a local frame counter by reference, which is
 * how they record the frame they ran in. The fixture's leak check applies throughout, so a
 * reference that outlives its test makes that test fail.
 */
#include "engine/actions/actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/actions/action_manager.h"
#include "engine/scene/node.h"

namespace eng::testing {
namespace {

using ActionsTest = CoreTest;

// The node properties the table's actions can change. The defaults match a node that has not been
// scaled, turned or faded, so a formula spells out only what its action alters. The braces used
// below fill the fields by position, so a change of field order silently changes the formulas.
struct State {
    Vec2 pos;
    float sx = 1, sy = 1, rot = 0;
    int opacity = 255;
};

// The getters stand in the order of State's fields, which the braces rely on.
State stateOf(const Node* n) {
    return {n->position(), n->scaleX(), n->scaleY(), n->rotation(), n->opacity()};
}

// Every kind starts from position (10, 20), scale 1, rotation 0, opacity 255 and lasts 0.25 s.
struct KindCase {
    // Goes into the failure trace, so a failed check tells which kind it belongs to.
    const char* name;
    // A factory and not a ready action: the static table outlives the test, and any engine object
    // it held would still be alive in TearDown and count as a leak.
    std::function<RefPtr<Action>()> make;
    // Must give the exact end state at t = 1, because the last frame is compared without a
    // tolerance.
    std::function<State(double t)> expected;  // t in [0, 1]
};

const std::vector<KindCase>& kindCases() {
    static const std::vector<KindCase> cases = {
        {"MoveTo", [] { return RefPtr<Action>(MoveTo::create(0.25f, Vec2(110, -20))); },
         [](double t) { return State{Vec2(10 + 100 * t, 20 - 40 * t)}; }},
        {"MoveBy", [] { return RefPtr<Action>(MoveBy::create(0.25f, Vec2(30, 40))); },
         [](double t) { return State{Vec2(10 + 30 * t, 20 + 40 * t)}; }},
        {"ScaleToXY", [] { return RefPtr<Action>(ScaleTo::create(0.25f, 2, 3)); },
         [](double t) {
             // The two axes have their own targets, 2 and 3, so half way the node stands at 1.5
             // and 2.
             return State{Vec2(10, 20), float(1 + t), float(1 + 2 * t)};
         }},
        {"ScaleBy", [] { return RefPtr<Action>(ScaleBy::create(0.25f, 0.5f)); },
         [](double t) {
             // ScaleBy multiplies the starting scale: 1 * 0.5 ends at 0.5, so the scale has 0.5 to
             // lose over the whole run.
             return State{Vec2(10, 20), float(1 - 0.5 * t), float(1 - 0.5 * t)};
         }},
        {"RotateBy", [] { return RefPtr<Action>(RotateBy::create(0.25f, 90)); },
         [](double t) {
             return State{Vec2(10, 20), 1, 1, float(90 * t)};
         }},
        {"RotateTo", [] { return RefPtr<Action>(RotateTo::create(0.25f, -45)); },
         [](double t) {
             return State{Vec2(10, 20), 1, 1, float(-45 * t)};
         }},
        {"JumpBy", [] { return RefPtr<Action>(JumpBy::create(0.25f, Vec2(40, 0), 30, 1)); },
         [](double t) { return State{Vec2(10 + 40 * t, 20 + 30 * 4 * t * (1 - t))}; }},
        {"JumpTo", [] { return RefPtr<Action>(JumpTo::create(0.25f, Vec2(10, 60), 10, 2)); },
         [](double t) {
             // Two hops in one run, so f is the place within the current hop. At t = 0.25, f is
             // 0.5 and the hop is at its full 10: y = 20 + 10 + 10 = 40. At t = 1, f wraps to 0
             // and y is exactly 60.
             double f = std::fmod(t * 2, 1.0);
             return State{Vec2(10, 20 + 40 * t + 10 * 4 * f * (1 - f))};
         }},
        {"FadeOut", [] { return RefPtr<Action>(FadeOut::create(0.25f)); },
         [](double t) {
             // Opacity is a whole number, so the formula rounds: at frame 7, t is about 0.467 and
             // the result is 136.
             return State{Vec2(10, 20), 1, 1, 0, int(std::lround(255 * (1 - t)))};
         }},
        {"FadeTo", [] { return RefPtr<Action>(FadeTo::create(0.25f, 55)); },
         [](double t) {
             return State{Vec2(10, 20), 1, 1, 0, int(std::lround(255 - 200 * t))};
         }},
    };
    return cases;
}

// Samples each kind on a fresh node, with tolerances on the way and exact equality at the end.
TEST_F(ActionsTest, KindsAtChosenFramesLandExactlyAtFifteen) {
    stage();
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> node = Node::create();
        node->setPosition(10, 20);
        Director::shared().runningScene()->addChild(node);
        node->runAction(c.make());
        int frame = 0;
        for (int check : {0, 7, 14}) {
            // The checks name absolute frames, so only the difference is run: 0, then 7, then 7
            // more. The first check runs no frame at all and expects the node untouched with its
            // action already counted as running.
            frames(check - frame);
            frame = check;
            SCOPED_TRACE("frame " + std::to_string(frame));
            // The part of the 0.25 s that has passed: frame 7 gives 7 / 60 / 0.25, about 0.467.
            const double t = frame * double(kFrame) / 0.25;
            State want = c.expected(t), got = stateOf(node);
            EXPECT_NEAR(got.pos.x, want.pos.x, 1e-3);
            EXPECT_NEAR(got.pos.y, want.pos.y, 1e-3);
            EXPECT_NEAR(got.sx, want.sx, 1e-4);
            EXPECT_NEAR(got.sy, want.sy, 1e-4);
            EXPECT_NEAR(got.rot, want.rot, 1e-3);
            // One step of slack, since the action may round the fraction differently from the
            // formula.
            EXPECT_NEAR(got.opacity, want.opacity, 1);
            EXPECT_EQ(node->numberOfRunningActions(), 1);
        }
        // Frame 15: 15 * (1/60.f) counts as 0.25 s, and the end value is exact.
        frames(1);
        State want = c.expected(1.0), got = stateOf(node);
        EXPECT_EQ(got.pos, want.pos);
        EXPECT_EQ(got.sx, want.sx);
        EXPECT_EQ(got.sy, want.sy);
        EXPECT_EQ(got.rot, want.rot);
        EXPECT_EQ(got.opacity, want.opacity);
        EXPECT_EQ(node->numberOfRunningActions(), 0);
        // Takes the finished node out of the shared scene before the next kind is tried.
        node->removeFromParentAndCleanup(true);
    }
}

TEST_F(ActionsTest, SequenceCallsBackInTheFrameTheMoveEnds) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    int frame = 0, calledAt = -1;
    Node* received = nullptr;
    Vec2 posAtCall;
    // The move lasts 15 frames. The callback notes the position it sees, which must be the exact
    // target, so the move has to write its end value before the next part starts.
    node->runAction(Sequence::create(
        {MoveTo::create(0.25f, Vec2(64.3f, 17.9f)), CallFuncN::create([&](Node* n) {
             calledAt = frame;
             received = n;
             posAtCall = n->position();
         })}));
    // The loop counts with the variable the callback captured, so calledAt holds the number of the
    // frame being run.
    for (frame = 1; frame <= 20; ++frame) frames(1);
    EXPECT_EQ(calledAt, 15);
    EXPECT_EQ(received, node.get());
    EXPECT_EQ(posAtCall, Vec2(64.3f, 17.9f));
}

// The frame in which the elapsed time reaches the duration, also where the float frame times
// add up to a hair less than the duration (3 * 0.1f < 0.3f).
TEST_F(ActionsTest, CallbackFrameForDurationAndFrameTime) {
    struct Case {
        float duration, dt;
        int frame;
    };
    // In the last case a single 0.3 s frame is longer than the whole 0.1 s move, so everything
    // ends in frame 1.
    const Case cases[] = {{0.25f, kFrame, 15}, {0.5f, kFrame, 30}, {0.3f, 0.1f, 3},
                          {0.7f, 0.1f, 7},     {0.05f, kFrame, 3}, {0.1f, 0.3f, 1}};
    Scene* scene = stage();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.duration << " s at " << c.dt);
        RefPtr<Node> node = Node::create();
        scene->addChild(node);
        int frame = 0, calledAt = -1;
        node->runAction(Sequence::create(
            {MoveBy::create(c.duration, Vec2(9, 0)), CallFunc::create([&] { calledAt = frame; })}));
        // Two frames more than needed: a second call of the callback would overwrite calledAt and
        // show up below.
        for (frame = 1; frame <= c.frame + 2; ++frame) {
            frames(1, c.dt);
            // One frame before the end the move must still fall short of 9. For the case that ends
            // in frame 1 this would be frame 0, which the loop never visits.
            if (frame == c.frame - 1) {
                EXPECT_LT(node->position().x, 9);
            }
        }
        EXPECT_EQ(calledAt, c.frame);
        EXPECT_EQ(node->position().x, 9);
        node->removeFromParentAndCleanup(true);
    }
}

TEST_F(ActionsTest, SequenceStartsNextPartWithLeftoverTime) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    // The parts end at 0.1 s and 0.2 s; the last two take no time. Three frames of 0.075 s put
    // both ends inside a frame and not on its edge, so the time left over has to be handed on.
    node->runAction(Sequence::create({DelayTime::create(0.1f), MoveBy::create(0.1f, Vec2(60, 0)),
                                      ScaleTo::create(0, 3), Hide::create()}));
    frames(1, 0.075f);
    EXPECT_EQ(node->position().x, 0);
    frames(1, 0.075f);  // 0.15 s: the delay ended 0.05 s ago, the move is half done
    EXPECT_NEAR(node->position().x, 30, 1e-3);
    EXPECT_EQ(node->scale(), 1);
    frames(1, 0.075f);  // the move ends; the instant scale and hide run in the same frame
    EXPECT_EQ(node->position().x, 60);
    EXPECT_EQ(node->scale(), 3);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, TwoMovesThenCallbackAtFrameThirty) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    // Each move takes 15 frames, so the callback is due in frame 30. Losing a frame at the
    // hand-over between the moves would make it 31.
    int frame = 0, calledAt = -1;
    node->runAction(
        Sequence::create({MoveBy::create(0.25f, Vec2(10, 0)), MoveBy::create(0.25f, Vec2(0, 10)),
                          CallFunc::create([&] { calledAt = frame; })}));
    for (frame = 1; frame <= 40; ++frame) {
        frames(1);
        if (frame == 15) {  // the second move has just begun with the leftover time
            EXPECT_EQ(node->position().x, 10);
            EXPECT_NEAR(node->position().y, 0, 1e-4);
        }
    }
    EXPECT_EQ(calledAt, 30);
    EXPECT_EQ(node->position(), Vec2(10, 10));
}

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestPart) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    int frame = 0, calledAt = -1;
    // The move is over at frame 15 while the turn is only half done at 90 degrees. The callback
    // has to wait for the longer part, 0.5 s or 30 frames.
    node->runAction(Sequence::create(
        {Spawn::create({MoveBy::create(0.25f, Vec2(20, 0)), RotateBy::create(0.5f, 180)}),
         CallFunc::create([&] { calledAt = frame; })}));
    for (frame = 1; frame <= 40; ++frame) {
        frames(1);
        if (frame == 15) {
            EXPECT_EQ(node->position(), Vec2(20, 0));
            EXPECT_NEAR(node->rotation(), 90, 1e-3);
        }
    }
    EXPECT_EQ(calledAt, 30);
    EXPECT_EQ(node->rotation(), 180);
}

TEST_F(ActionsTest, RepeatCarriesLeftoverTimeAcrossRounds) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    int rounds = 0;
    node->runAction(Repeat::create(
        Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++rounds; })}),
        3));
    // Round 1 uses 0.1 s of the frame and the remaining 0.05 s goes to round 2, so x is 10 + 5 =
    // 15.
    frames(1, 0.15f);  // round 1 done, round 2 half way
    EXPECT_EQ(rounds, 1);
    EXPECT_NEAR(node->position().x, 15, 1e-3);
    frames(1, 0.15f);  // 0.3 s: rounds 2 and 3 both end
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(node->position().x, 30);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    // Further frames must not start a fourth round.
    frames(3, 0.15f);
    EXPECT_EQ(rounds, 3);
}

TEST_F(ActionsTest, RepeatCallbackFramesAtSixtyHertz) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    int frame = 0;
    std::vector<int> calls;
    // A round of 0.1 s is 6 frames. The next round starts within the frame that ended the last
    // one, so the calls are 6 frames apart, and the loop runs on to frame 30 to show that no
    // fourth call follows.
    node->runAction(Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                                         calls.push_back(frame);
                                                     })}),
                                   3));
    for (frame = 1; frame <= 30; ++frame) frames(1);
    EXPECT_EQ(calls, (std::vector<int>{6, 12, 18}));
}

TEST_F(ActionsTest, RepeatForeverKeepsGoingAndInstantBodiesRunOncePerFrame) {
    Scene* scene = stage();
    RefPtr<Node> spinner = Node::create();
    scene->addChild(spinner);
    // One turn of 90 degrees takes 0.1 s, so a 0.15 s frame covers one and a half rounds: 135
    // degrees, then 270 after the second frame.
    spinner->runAction(RepeatForever::create(RotateBy::create(0.1f, 90)));
    int ticks = 0;
    RefPtr<Node> ticker = Node::create();
    scene->addChild(ticker);
    // An instant body uses up no time, so repeating it until the frame's time was spent would
    // never end. It is run once per frame, which gives 2 ticks after two frames.
    ticker->runAction(RepeatForever::create(CallFunc::create([&] { ++ticks; })));
    frames(1, 0.15f);
    EXPECT_NEAR(spinner->rotation(), 135, 1e-3);
    frames(1, 0.15f);
    EXPECT_NEAR(spinner->rotation(), 270, 1e-3);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(spinner->numberOfRunningActions(), 1);
}

TEST_F(ActionsTest, JumpInPlaceRisesAndLandsOnItsStart) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    node->setPosition(5, 5);
    scene->addChild(node);
    // The hop lasts 12 frames. With no travel, x must not drift, and y peaks at 5 + 12 = 17 before
    // coming back to exactly 5.
    node->runAction(JumpBy::create(0.2f, Vec2(0, 0), 12, 1));
    frames(6);  // half way: the top of the hop
    EXPECT_NEAR(node->position().y, 17, 1e-3);
    EXPECT_EQ(node->position().x, 5);
    frames(6);
    EXPECT_EQ(node->position(), Vec2(5, 5));
}

TEST_F(ActionsTest, RotateToTurnsTheShortWayRound) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    node->setRotation(350);
    scene->addChild(node);
    // From 350 to 10 is 20 degrees forwards or 340 backwards. The short way passes 360 at half
    // time, and the end is stored as the requested 10, not as 370.
    node->runAction(RotateTo::create(0.2f, 10));
    frames(6);
    EXPECT_NEAR(node->rotation(), 360, 1e-3);
    frames(6);
    EXPECT_EQ(node->rotation(), 10);
}

TEST_F(ActionsTest, ZeroDurationScaleAppliesAtOnceAndFadeInStartsFromZero) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    // Two actions run side by side on one node. The scale has no duration and is complete after
    // one frame.
    node->runAction(ScaleTo::create(0, 0.5f, 2));
    node->runAction(FadeIn::create(0.25f));
    frames(1);
    EXPECT_EQ(node->scaleX(), 0.5f);
    EXPECT_EQ(node->scaleY(), 2);
    // The fade starts from 0 although the node stood at 255, so one frame of fifteen gives 255 /
    // 15 = 17.
    EXPECT_NEAR(node->opacity(), 17, 1);
}

TEST_F(ActionsTest, InstantKindsPlaceShowHide) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    // Hide and Place take no time, so the 0.05 s delay begins in the first frame too. It lasts 3
    // frames, which is why Show has run after 1 + 2 of them.
    node->runAction(Sequence::create(
        {Hide::create(), Place::create(Vec2(7, 8)), DelayTime::create(0.05f), Show::create()}));
    frames(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->position(), Vec2(7, 8));
    frames(2);
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, StopAllActionsStopsOnlyThatNode) {
    Scene* scene = stage();
    RefPtr<Node> parent = Node::create();
    scene->addChild(parent);
    RefPtr<Node> child = Node::create();
    parent->addChild(child);
    // Both cover 100 units a second, which is 10 in six frames. The child's position does not
    // include its parent's movement, so the child reaches 20 after twelve frames although the
    // parent stopped at 10.
    parent->runAction(MoveBy::create(1, Vec2(100, 0)));
    child->runAction(MoveBy::create(1, Vec2(100, 0)));
    frames(6);
    parent->stopAllActions();
    frames(6);
    EXPECT_EQ(parent->numberOfRunningActions(), 0);
    EXPECT_NEAR(parent->position().x, 10, 1e-3);
    EXPECT_NEAR(child->position().x, 20, 1e-3);
}

TEST_F(ActionsTest, TaggedActionsAndStopAction) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    // The plain pointers returned by runAction own nothing, so they are used only while the
    // actions are still running.
    Action* move = node->runAction(MoveBy::create(1, Vec2(60, 0)));
    move->setTag(7);
    Action* spin = node->runAction(RotateBy::create(1, 60));
    EXPECT_EQ(node->getActionByTag(7), move);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    frames(6);
    node->stopActionByTag(7);
    node->stopAction(spin);
    // Both actions were stopped after 0.1 s at 60 units a second, so these frames must leave the
    // node at 6.
    frames(6);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_NEAR(node->position().x, 6, 1e-3);
    EXPECT_NEAR(node->rotation(), 6, 1e-3);
}

TEST_F(ActionsTest, OneActionRunOnTwoNodesRunsOnBoth) {
    Scene* scene = stage();
    RefPtr<Node> a = Node::create(), b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    b->setPosition(0, 50);
    // The same object is given to both nodes. Each must still move from its own start, one from y
    // = 0 and the other from y = 50.
    RefPtr<Action> move = MoveBy::create(0.1f, Vec2(10, 0));
    a->runAction(move);
    b->runAction(move);
    frames(6);
    EXPECT_EQ(a->position(), Vec2(10, 0));
    EXPECT_EQ(b->position(), Vec2(10, 50));
}

TEST_F(ActionsTest, CallbacksMayRemoveNodesAndStartActions) {
    Scene* scene = stage();
    // Counted after the scene exists, so later differences come only from the nodes and actions
    // made here.
    const long before = Ref::liveCount();
    {
        RefPtr<Node> a = Node::create(), b = Node::create(), c = Node::create();
        // Plain pointers for the callback to copy. Had it copied the RefPtrs, a's action would
        // keep b and c alive and the counts below would be wrong.
        Node* other = b;
        Node* third = c;
        scene->addChild(a);
        scene->addChild(b);
        scene->addChild(c);
        // a removes itself (and b) from inside its own sequence; RemoveSelf after it must not
        // touch the freed node. b's running actions are dropped with it. c gets a new action.
        a->runAction(Sequence::create({DelayTime::create(0.05f), CallFuncN::create([=](Node* n) {
                                           // The parent is looked up while n is still attached,
                                           // and n is removed last because nothing may use it
                                           // afterwards.
                                           n->parent()->removeChild(other, true);
                                           third->runAction(MoveBy::create(0.05f, Vec2(3, 0)));
                                           n->removeFromParentAndCleanup(true);
                                       }),
                                       RemoveSelf::create(), MoveBy::create(1, Vec2(1, 1))}));
        b->runAction(RepeatForever::create(RotateBy::create(0.1f, 10)));
        c->runAction(Sequence::create({DelayTime::create(0.2f), RemoveSelf::create()}));
    }
    // The 0.05 s delay ends in the third frame. By now the local references are gone, so a removed
    // node is really freed.
    frames(3);
    EXPECT_EQ(scene->childrenCount(), 1u);
    // Left: c, its new move, and its sequence with the sequence's two parts.
    EXPECT_EQ(Ref::liveCount(), before + 5);
    frames(3);
    EXPECT_EQ(scene->children()[0]->position(), Vec2(3, 0));
    // This makes 16 frames in all; c's own sequence removes it at 0.2 s, which is frame 12.
    frames(10);
    EXPECT_EQ(scene->childrenCount(), 0u);
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(ActionsTest, ActionsOfANodeFreedWhileRunningAreDropped) {
    Scene* scene = stage();
    const long before = Ref::liveCount();
    {
        RefPtr<Node> loose = Node::create();  // never added: runs paused, then is freed
        loose->runAction(MoveBy::create(1, Vec2(1, 1)));
        RefPtr<Node> held = Node::create();
        scene->addChild(held);
        held->runAction(MoveBy::create(1, Vec2(1, 1)));
        scene->removeChild(held, false);  // no clean-up: the action stays until the node goes
    }
    // Checked before another frame runs: freeing the nodes alone must release their actions.
    EXPECT_EQ(Ref::liveCount(), before);
    // The loop must also get through the next frames without the freed nodes.
    frames(2);
}

// A finite action of its own kind, not a timed one: done after `steps` steps.
class CountedSteps : public FiniteTimeAction {
  public:
    // Passes a duration of 0 to the base, so the end can be learned only from isDone().
    explicit CountedSteps(int steps) : FiniteTimeAction(0), left_(steps) {}
    void step(float dt) override {
        times.push_back(dt);
        --left_;
    }
    bool isDone() const override { return left_ <= 0; }
    // Copies the steps still to run, not the first number: after one step of three, a clone has
    // two left. The recorded times are not copied.
    RefPtr<Action> clone() const override { return makeRef<CountedSteps>(left_); }
    // The frame time received in each step, in order, for the test to read.
    std::vector<float> times;

  private:
    int left_;
};

TEST_F(ActionsTest, AnUntimedFiniteActionInASequenceIsSteppedEachFrameAndLeavesNoTime) {
    Scene* scene = stage();
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    // Keeps its own reference so the recorded times can be read after the sequence has ended. This
    // relies on the sequence stepping this very object and not a clone.
    auto counted = makeRef<CountedSteps>(3);
    int calledAt = -1, frame = 0;
    node->runAction(Sequence::create({counted, CallFunc::create([&] { calledAt = frame; })}));
    // The sequence counts as one running action; its parts are not counted on their own.
    EXPECT_EQ(Director::shared().actionManager().runningActionCount(), 1);
    for (frame = 1; frame <= 5; ++frame) frames(1);
    // Exactly three steps, each with the whole frame time, and none in frames 4 and 5.
    EXPECT_EQ(counted->times, std::vector<float>(3, kFrame));
    EXPECT_EQ(calledAt, 3) << "the next part runs in the frame the counted one ends";
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_EQ(Director::shared().actionManager().runningActionCount(), 0);
}

}  // namespace
}  // namespace eng::testing
