/*
 * Steps the scheduler frame by frame and checks what runs, in which order and at which frame.
 * Callbacks write to a local log or note a frame counter; the loops set that counter before each
 * frames(1), so a callback sees the number of the frame in progress, counted from 1. A frame lasts
 * 1/60 s, which makes a 0.5 s timer due at frame 30. The last tests ask how long the loop could
 * sleep before something has to run.
 */
#include "engine/scheduling/scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core_fixture.h"
#include "engine/actions/action_manager.h"
#include "engine/actions/actions.h"

namespace eng::testing {
namespace {

using SchedulerTest = CoreTest;

// Logs every update call with its name.
class Updater : public Node {
  public:
    static RefPtr<Updater> create(std::string name, std::vector<std::string>* log) {
        auto u = RefPtr<Updater>::adopt(new Updater());
        u->name_ = std::move(name);
        u->log_ = log;
        return u;
    }
    void update(float) override { log_->push_back(name_); }

  private:
    Updater() = default;
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(SchedulerTest, OneFrameRunsHooksActionsUpdatesThenTimers) {
    Scene* scene = stage();
    std::vector<std::string> log;
    Scheduler& s = Director::shared().scheduler();
    RefPtr<Updater> late = Updater::create("update 0 second", &log);
    RefPtr<Updater> early = Updater::create("update -5", &log);
    RefPtr<Updater> first = Updater::create("update 0 first", &log);
    // late joins the scene before first but is scheduled after it: equal priorities run in the
    // order of scheduling, not of adding.
    for (Node* n : {late.get(), early.get(), first.get()}) scene->addChild(n);
    // Scheduled in the reverse of the order they must run in.
    scene->scheduleOnce([&] { log.push_back("timer"); }, 0, "t");
    first->scheduleUpdate(0);
    late->scheduleUpdate(0);
    early->scheduleUpdate(-5);
    scene->runAction(CallFunc::create([&] { log.push_back("action"); }));
    s.addSystemHook("test", [&](float) { log.push_back("hook"); });
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"hook", "action", "update -5", "update 0 first",
                                             "update 0 second", "timer"}));
    // Not added in this test: it has to be there already once the stage is up.
    EXPECT_TRUE(s.hasSystemHook("http"));
}

TEST_F(SchedulerTest, FrameEndCallsRunOnceAfterTheTimersOrAtOnceOutsideAFrame) {
    Scene* scene = stage();
    Scheduler& s = Director::shared().scheduler();
    std::vector<std::string> log;
    int value = 0;
    // key is copied, since the parameter is gone when a waiting call runs; value is taken by
    // reference, so the line shows it as it is at that moment and not at the time of asking.
    auto show = [&](const char* key) {
        s.atFrameEnd(scene, key,
                     [&, key] { log.push_back(std::string(key) + std::to_string(value)); });
    };
    show("a");
    EXPECT_EQ(log, std::vector<std::string>{"a0"}) << "no frame runs: at once";
    log.clear();

    // Asked three times in a frame, from an action and a timer: once, with the last value.
    scene->runAction(CallFunc::create([&] {
        // The action asks for a and b while value is 1, then the timer sets 2 and asks for a
        // again. The two requests for a become one, which keeps its place before b, and both lines
        // show 2.
        value = 1;
        show("a");
        show("b");
    }));
    scene->scheduleOnce(
        [&] {
            value = 2;
            show("a");
            log.push_back("timer");
        },
        0, "t");
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "a2", "b2"}));
    log.clear();

    // One asked by a frame-end call runs in the same frame's end; its own key again, too.
    int rounds = 0;
    scene->runAction(CallFunc::create([&] {
        s.atFrameEnd(scene, "chain", [&] {
            log.push_back("first");
            // The key is free again by the time its call runs. What is asked for here joins the
            // queue in the order of asking, so "again" comes before c2.
            if (++rounds == 1) s.atFrameEnd(scene, "chain", [&] { log.push_back("again"); });
            show("c");
        });
    }));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "again", "c2"}));
    log.clear();
    frames(1);
    EXPECT_TRUE(log.empty()) << "nothing is left over for the next frame";

    // A target cleaned up before the frame ends loses its waiting calls; others keep theirs.
    RefPtr<Node> gone = Node::create();
    scene->addChild(gone);
    scene->runAction(CallFunc::create([&] {
        s.atFrameEnd(gone.get(), "x", [&] { log.push_back("gone"); });
        show("kept");
        // gone is still on the stage, so the clean-up alone takes its call away. show() asks in
        // the scene's name, which is why "kept" stays.
        gone->cleanup();
    }));
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"kept2"});
}

TEST_F(SchedulerTest, ScheduleOnceFiresOnceAtItsFrameAndIsDroppedByCleanup) {
    Scene* scene = stage();
    RefPtr<Node> kept = Node::create(), struck = Node::create();
    scene->addChild(kept);
    scene->addChild(struck);
    int frame = 0, keptAt = -1, keptCalls = 0, struckCalls = 0;
    kept->scheduleOnce(
        [&] {
            keptAt = frame;
            ++keptCalls;
        },
        0.5f, "remove");
    // The same key as kept's: keys count per target, so neither timer replaces the other.
    struck->scheduleOnce([&] { ++struckCalls; }, 0.5f, "remove");
    for (frame = 1; frame <= 60; ++frame) {
        frames(1);
        if (frame == 15) struck->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(keptAt, 30);
    EXPECT_EQ(keptCalls, 1);
    EXPECT_EQ(struckCalls, 0);
}

TEST_F(SchedulerTest, SameKeyReplacesAndAOneShotMayScheduleItselfAgain) {
    Scene* scene = stage();
    std::vector<int> calls;
    int frame = 0;
    scene->scheduleOnce([&] { calls.push_back(-1); }, 0.1f, "k");
    // Takes the place of the timer above, whose -1 would otherwise come at frame 6. At 0.05 s it
    // fires at frame 3.
    scene->scheduleOnce([&] { calls.push_back(frame); }, 0.05f, "k");
    std::function<void()> again = [&] {
        calls.push_back(100 + frame);
        // After the push the size is 2, 3 and 4 at frames 3, 6 and 9, so it schedules itself twice
        // more and then stops. The lambda holds again by reference, so that variable has to live
        // through the frames.
        if (calls.size() < 4) scene->scheduleOnce(again, 0.05f, "again");
    };
    scene->scheduleOnce(again, 0.05f, "again");
    for (frame = 1; frame <= 20; ++frame) frames(1);
    EXPECT_EQ(calls, (std::vector<int>{3, 103, 106, 109}));
}

TEST_F(SchedulerTest, TimersSetDuringAFrameCountFromTheNext) {
    Scene* scene = stage();
    int frame = 0, fromAction = -1, fromUpdate = -1;
    // The delay ends in frame 15, and actions run before timers: if the new timer counted that
    // frame too, it would fire at 29 and not at 30.
    scene->runAction(Sequence::create(
        {DelayTime::create(0.25f),
         CallFunc::create([&] { scene->scheduleOnce([&] { fromAction = frame; }, 0.25f, "a"); })}));
    Director::shared().scheduler().scheduleUpdate(scene, 0, false, [&](float) {
        // Updates also run before timers, so the count starts at frame 6: 5 + 15 = 20.
        if (frame == 5) scene->scheduleOnce([&] { fromUpdate = frame; }, 0.25f, "u");
    });
    for (frame = 1; frame <= 40; ++frame) frames(1);
    EXPECT_EQ(fromAction, 30);
    EXPECT_EQ(fromUpdate, 20);
}

TEST_F(SchedulerTest, IntervalTimersAndUnschedule) {
    Scene* scene = stage();
    std::vector<int> calls;
    int frame = 0;
    scene->schedule([&](float) { calls.push_back(frame); }, 0.1f, "tick");
    for (frame = 1; frame <= 20; ++frame) frames(1);
    EXPECT_EQ(calls, (std::vector<int>{6, 12, 18}));
    scene->unschedule("tick");
    frames(20);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(SchedulerTest, UpdatesArePausedOffStageAndGetTheFrameTime) {
    Scene* scene = stage();
    std::vector<std::string> log;
    RefPtr<Updater> u = Updater::create("u", &log);
    // Scheduled off the stage, the update stays paused until addChild and then starts with no
    // second call.
    u->scheduleUpdate();
    frames(3);
    EXPECT_TRUE(log.empty());
    scene->addChild(u);
    frames(3);
    EXPECT_EQ(log.size(), 3u);
    u->unscheduleUpdate();
    frames(3);
    EXPECT_EQ(log.size(), 3u);

    float got = 0;
    scene->schedule([&](float dt) { got = dt; }, 0, "dt");
    frames(1);
    EXPECT_FLOAT_EQ(got, kFrame);
}

TEST_F(SchedulerTest, EntriesAddedOrRemovedDuringAFrame) {
    Scene* scene = stage();
    std::vector<std::string> log;
    RefPtr<Updater> a = Updater::create("a", &log), b = Updater::create("b", &log);
    scene->addChild(a);
    scene->addChild(b);
    b->scheduleUpdate(1);
    // An earlier update of the same frame: a starts updating from the next frame, b stops at
    // once.
    bool switched = false;
    Director::shared().scheduler().scheduleUpdate(scene, -1, false, [&](float) {
        // std::exchange hands back the old value, false the first time, so the switch happens
        // once.
        if (std::exchange(switched, true)) return;
        // Both a at 0 and b at 1 would have their turn after this -1 update, yet neither may run
        // in this frame.
        a->scheduleUpdate(0);
        b->unscheduleUpdate();
        log.push_back("switch");
    });
    // Marks the start of each frame in the log.
    Director::shared().scheduler().addSystemHook("x", [&](float) { log.push_back("hook"); });
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"hook", "switch"}));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"hook", "switch", "hook", "a"}));
}

TEST_F(SchedulerTest, PauseAndResumeATarget) {
    Scene* scene = stage();
    Scheduler& s = Director::shared().scheduler();
    int n = 0;
    scene->schedule([&](float) { ++n; }, 0, "count");
    // Three paused frames and three running ones give n = 3: the paused time isn't made up for.
    s.pauseTarget(scene);
    EXPECT_TRUE(s.isTargetPaused(scene));
    frames(3);
    s.resumeTarget(scene);
    frames(3);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(s.isScheduled(scene, "count"));
    scene->unscheduleAllSelectors();
    EXPECT_FALSE(s.isScheduled(scene, "count"));
}

// How long a window may sleep: only what changes next frame, or the nearest timer or delay, counts.
TEST_F(SchedulerTest, SecondsUntilNextWorkIsZeroForRunningWorkElseTheNearestTimer) {
    constexpr double kNone = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(Node*)> set;
        // What is left after the two frames run below: 0.5 s becomes 0.5 - 2/60, about 0.467 s.
        // Zero stands for work in the next frame, infinity for nothing to wait for.
        double expected;
    };
    const std::vector<Case> cases = {
        {"nothing scheduled", [](Node*) {}, kNone},
        {"an update", [](Node* n) { n->scheduleUpdate(0); }, 0},
        {"a paused update",
         [](Node* n) {
             // Paused work counts as none, since no passing of time would set it off.
             n->scheduleUpdate(0);
             Director::shared().scheduler().pauseTarget(n);
         },
         kNone},
        {"a moving action", [](Node* n) { n->runAction(MoveBy::create(5, Vec2(10, 0))); }, 0},
        {"a delay after 2 frames of its 0.5 s",
         [](Node* n) { n->runAction(DelayTime::create(0.5f)); }, 0.5 - 2 * kFrame},
        {"a sequence waiting in its delay",
         [](Node* n) {
             n->runAction(
                 Sequence::create({DelayTime::create(0.5f), MoveBy::create(1, Vec2(5, 0))}));
         },
         0.5 - 2 * kFrame},
        {"a sequence past its delay",
         [](Node* n) {
             // A delay of one frame is over by the time of asking, so the move behind it counts.
             n->runAction(
                 Sequence::create({DelayTime::create(kFrame), MoveBy::create(1, Vec2(5, 0))}));
         },
         0},
        {"a delay and a moving action",
         [](Node* n) {
             // The delay alone would leave about 2.97 s; the turning brings it to 0.
             n->runAction(DelayTime::create(3));
             n->runAction(RotateBy::create(1, 30));
         },
         0},
        {"a paused action",
         [](Node* n) {
             n->runAction(MoveBy::create(5, Vec2(10, 0)));
             Director::shared().actionManager().pauseTarget(n);
         },
         kNone},
        {"a timer after 2 frames of its 0.5 s", [](Node* n) { n->scheduleOnce([] {}, 0.5f, "a"); },
         0.5 - 2 * kFrame},
        {"the nearer of two timers",
         [](Node* n) {
             n->scheduleOnce([] {}, 3.0f, "far");
             n->schedule([](float) {}, 0.25f, "near");
         },
         0.25 - 2 * kFrame},
        {"an every-frame timer", [](Node* n) { n->schedule([](float) {}, 0, "every"); }, 0},
        {"a paused timer",
         [](Node* n) {
             n->scheduleOnce([] {}, 0.5f, "a");
             Director::shared().scheduler().pauseTarget(n);
         },
         kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = stage();
        RefPtr<Node> node = Node::create();
        scene->addChild(node);
        c.set(node.get());
        frames(2);
        const double got = Director::shared().scheduler().secondsUntilNextWork();
        // Infinity less infinity is not a number, so this case is compared for equality and not by
        // a difference.
        if (c.expected == kNone)
            EXPECT_EQ(got, kNone);
        else
            EXPECT_NEAR(got, c.expected, 1e-4);
        // The answer covers the whole scheduler, so work left from one case would count in the
        // next.
        Director::shared().resetForTests();
    }
}

TEST_F(SchedulerTest, DirectorWantsAFrameForASceneChange) {
    stage();
    EXPECT_EQ(Director::shared().secondsUntilNextWork(), std::numeric_limits<double>::infinity());
    // The waiting scene change alone makes the director ask for a frame, although nothing is
    // scheduled; one frame carries it out, and the answer is infinity again.
    Director::shared().replaceScene(Scene::create());
    EXPECT_EQ(Director::shared().secondsUntilNextWork(), 0);
    frames(1);
    EXPECT_EQ(Director::shared().secondsUntilNextWork(), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace eng::testing
