/*
 * Checks when the director applies scene changes, what it does to the scenes involved, and how its
 * frame loop, window size and the shared application behave. Stage scenes write their enter, exit,
 * cleanup and destruction into one shared journal, and the tests compare that journal after
 * running frames. Scene changes are only requested by the calls and take effect in the next
 * mainLoop, so a check has to run a frame first. The journal outlives each test, so a test that
 * reads it clears it beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/actions/actions.h"
#include "engine/platform/application.h"
#include "engine/platform/view.h"

namespace eng::testing {
namespace {

using DirectorTest = CoreTest;

// Lives at file level because scenes still running at the end of a test are freed in TearDown and
// write their last lines then.
std::vector<std::string> journal;

// A scene that writes its stage calls and its end into the journal.
class Stage : public Scene {
  public:
    // The constructor is private, so this is the one way to make a Stage, and each has its name
    // before it can write a line.
    static RefPtr<Stage> create(std::string name) {
        auto s = RefPtr<Stage>::adopt(new Stage());
        s->name_ = std::move(name);
        return s;
    }
    // The base call comes first here and in the other overrides, so a line is written once the
    // stage is complete.
    void onEnter() override {
        Scene::onEnter();
        journal.push_back(name_ + " enter");
    }
    void onExit() override {
        Scene::onExit();
        journal.push_back(name_ + " exit");
    }
    void cleanup() override {
        Scene::cleanup();
        journal.push_back(name_ + " cleanup");
    }
    // Appears only when the last reference goes, so it also shows who still holds the scene.
    ~Stage() override { journal.push_back(name_ + " freed"); }

  private:
    Stage() = default;
    std::string name_;
};

// Hands over the lines and leaves the journal empty, so the next check sees only what came after.
std::vector<std::string> takeJournal() { return std::exchange(journal, {}); }

TEST_F(DirectorTest, SceneStackTransitionsTakeEffectAtTheNextFrame) {
    Director& d = Director::shared();
    journal.clear();
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
        int depth;
    };
    // Each step builds on the stack the one before it left. A pushed-over scene gets exit but no
    // cleanup, since it will enter again; a popped or replaced one is cleaned up and freed.
    const Step steps[] = {
        {"run A", [&] { d.runWithScene(Stage::create("A")); }, {"A enter"}, 1},
        {"push B", [&] { d.pushScene(Stage::create("B")); }, {"A exit", "B enter"}, 2},
        {"pop", [&] { d.popScene(); }, {"B exit", "B cleanup", "B freed", "A enter"}, 1},
        {"replace with C",
         [&] { d.replaceScene(Stage::create("C")); },
         {"A exit", "A cleanup", "A freed", "C enter"},
         1},
        {"push D", [&] { d.pushScene(Stage::create("D")); }, {"C exit", "D enter"}, 2},
        {"end", [&] { d.end(); }, {"D exit", "D cleanup", "C cleanup", "D freed", "C freed"}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_TRUE(journal.empty()) << "changes wait for the next frame";
        d.mainLoop(kFrame);
        EXPECT_EQ(takeJournal(), s.expected);
        EXPECT_EQ(d.sceneStackDepth(), s.depth);
    }
    EXPECT_EQ(d.runningScene(), nullptr);
}

TEST_F(DirectorTest, PoppingTheLastSceneEnds) {
    Director& d = Director::shared();
    d.runWithScene(Stage::create("A"));
    frames(1);
    journal.clear();
    d.popScene();
    // The pop is applied here; with no scene under A, the stack is left empty.
    frames(1);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"A exit", "A cleanup", "A freed"}));
    EXPECT_EQ(d.sceneStackDepth(), 0);
}

TEST_F(DirectorTest, PushedSceneHoldsTheOneUnderItStill) {
    Director& d = Director::shared();
    Scene* scene = stage();
    RefPtr<Node> piece = Node::create();
    scene->addChild(piece);
    int ticks = 0;
    piece->runAction(MoveBy::create(1, Vec2(60, 0)));
    // An interval of 0 ticks once per frame, so ticks counts the frames in which the scene was
    // live.
    piece->schedule([&](float) { ++ticks; }, 0, "tick");
    frames(6);
    d.pushScene(Scene::create());
    frames(30);  // the push applies at the first of these frames
    EXPECT_NEAR(piece->position().x, 6, 1e-3);
    EXPECT_EQ(ticks, 6);
    d.popScene();
    // The pop applies at the start of the first of these frames, so all six count: 6 + 6 ticks,
    // and 12 units at 60 a second.
    frames(6);
    EXPECT_NEAR(piece->position().x, 12, 1e-3);
    EXPECT_EQ(ticks, 12);
    EXPECT_TRUE(piece->isRunning());
}

TEST_F(DirectorTest, ACallbackMayReplaceTheSceneItRunsIn) {
    Director& d = Director::shared();
    journal.clear();
    RefPtr<Stage> first = Stage::create("first");
    d.runWithScene(first);
    frames(1);
    RefPtr<Node> node = Node::create();
    first->addChild(node);
    // The delay ends in frame 3 and the replacement waits for frame 4, so the scene is not freed
    // while its own callback runs.
    node->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] {
                                          d.replaceScene(Stage::create("second"));
                                      }),
                                      MoveBy::create(1, Vec2(5, 0))}));
    // Without these references only the director keeps the scene, which is what lets "first freed"
    // appear.
    first = nullptr;
    node = nullptr;
    takeJournal();
    frames(3);
    EXPECT_TRUE(journal.empty());
    frames(1);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"first exit", "first cleanup", "first freed",
                                                       "second enter"}));
}

TEST_F(DirectorTest, FrameLoopCountsDrawsAndStops) {
    Director& d = Director::shared();
    Scene* scene = stage();
    std::vector<Scene*> drawn;
    d.setDrawHandler([&](Scene* s) { drawn.push_back(s); });
    // stage() has already run one frame, so frames are counted from here. That frame had a time of
    // 0 and adds nothing to totalTime().
    const unsigned long frames0 = d.totalFrames();
    frames(3);
    EXPECT_EQ(d.totalFrames(), frames0 + 3);
    EXPECT_NEAR(d.totalTime(), 3 * kFrame, 1e-6);
    EXPECT_EQ(drawn, (std::vector<Scene*>{scene, scene, scene}));
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0, "t");
    // While stopped, mainLoop neither ticks the schedule nor draws.
    d.stopAnimation();
    frames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(drawn.size(), 3u);
    d.startAnimation();
    frames(1);
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorTest, WinSizeIsTheViewsDesignSize) {
    Director& d = Director::shared();
    EXPECT_EQ(d.winSize(), Size(320, 512));
    View view;
    view.setFrameSize(Size(640, 960));
    // The frame is 640 by 960, so the checks below can tell the design size from the frame size.
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::ShowAll);
    d.setOpenGLView(&view);
    EXPECT_EQ(d.winSize(), Size(320, 480));
    EXPECT_EQ(Scene::create()->contentSize(), Size(320, 480));
    // The director holds the address of a local view, so it is reset before the view goes out of
    // scope and not left to TearDown.
    d.resetForTests();
    EXPECT_EQ(d.openGLView(), nullptr);
}

TEST_F(DirectorTest, ReplacedScenesAreFreed) {
    Director& d = Director::shared();
    d.runWithScene(Scene::create());
    frames(1);
    const long live = Ref::liveCount();
    for (int i = 0; i < 3; ++i) {
        RefPtr<Scene> next = Scene::create();
        for (int k = 0; k < 5; ++k) {
            RefPtr<Node> n = Node::create();
            n->runAction(RepeatForever::create(RotateBy::create(1, 10)));
            n->scheduleOnce([] {}, 10, "later");
            next->addChild(n);
        }
        d.replaceScene(next);
        // Drops the test's reference before the frames run, leaving the scene to the director.
        next = nullptr;
        frames(2);
    }
    // The one running scene with its five nodes and their three actions each.
    EXPECT_EQ(Ref::liveCount(), live + 5 * 3 + 5);
}

TEST(ApplicationTest, TheLiveApplicationIsTheSharedOne) {
    struct App : Application {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    };
    EXPECT_EQ(Application::shared(), nullptr);
    {
        // The application is shared only while it exists: the constructor sets it and the end of
        // this block clears it.
        App app;
        EXPECT_EQ(Application::shared(), &app);
        EXPECT_TRUE(Application::shared()->applicationDidFinishLaunching());
    }
    EXPECT_EQ(Application::shared(), nullptr);
}

}  // namespace
}  // namespace eng::testing
