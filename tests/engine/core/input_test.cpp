/*
 * Feeds made-up touches and back keys to the director's dispatchers and checks who hears them, and
 * in what order. Receivers and layers append a line to one shared log for the calls they get; a
 * test drives a dispatcher, drains the log with take() and compares it with the exact list, so a
 * missing, extra or misplaced call fails. The first tests register plain receivers by hand, the
 * later ones let layers register themselves by entering and leaving the stage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/scene/layer.h"

namespace eng::testing {
namespace {

using InputTest = CoreTest;

// One log for all receivers, so that it shows the order across them. It outlives a test: lines
// left undrained would turn up in the next one.
std::vector<std::string> calls;

// A receiver that writes what it gets and claims began touches when told to.
struct Receiver : TouchDelegate {
    explicit Receiver(std::string n, bool claims = true) : name(std::move(n)), claim(claims) {}
    bool onTouchBegan(Touch*) override {
        calls.push_back(name + " began");
        // Runs between the logging and the answer, so the line stands before any effect of the
        // hook, and a change the hook makes to claim still counts for this touch.
        if (onBegan) onBegan();
        return claim;
    }
    void onTouchMoved(Touch*) override { calls.push_back(name + " moved"); }
    void onTouchEnded(Touch*) override { calls.push_back(name + " ended"); }
    void onTouchCancelled(Touch*) override { calls.push_back(name + " cancelled"); }
    void onTouchesBegan(const std::vector<Touch*>&) override {
        calls.push_back(name + " all began");
    }
    void onTouchesMoved(const std::vector<Touch*>&) override {
        calls.push_back(name + " all moved");
    }
    void onTouchesEnded(const std::vector<Touch*>&) override {
        calls.push_back(name + " all ended");
    }
    std::string name;
    bool claim;
    std::function<void()> onBegan;
};

std::vector<std::string> take() { return std::exchange(calls, {}); }

void tap(TouchDispatcher& td, int id = 1) {
    td.touchBegan(id, Vec2(10, 10));
    td.touchMoved(id, Vec2(12, 10));
    td.touchEnded(id, Vec2(12, 10));
}

// Lower numbers are asked first: menu at -128 declines, then pieceB claims and swallows, so
// neither pieceA nor story hears of the touch.
TEST_F(InputTest, PriorityClaimingAndSwallowing) {
    TouchDispatcher& td = Director::shared().touchDispatcher();
    Receiver menu("menu", false), pieceA("pieceA"), pieceB("pieceB"), story("story");
    Receiver watcher("watcher");
    td.addTargetedDelegate(&pieceA, 0, true);
    td.addTargetedDelegate(&pieceB, 0, true);   // equal priority: the later added goes first
    td.addTargetedDelegate(&menu, -128, true);  // asked before the pieces, doesn't claim here
    td.addStandardDelegate(&story, 0);
    calls.clear();
    tap(td);
    EXPECT_EQ(take(), (std::vector<std::string>{"menu began", "pieceB began", "pieceB moved",
                                                "pieceB ended"}));
    // A claimer that doesn't swallow lets the touch go on to the others.
    td.removeDelegate(&pieceB);
    td.removeDelegate(&pieceA);
    // The order is now menu -128, watcher 5, pieceA 10. After watcher's claim pieceA is still
    // asked, and since pieceA swallows, story stays silent. Both claimers then get the move and
    // the end, in priority order.
    td.addTargetedDelegate(&watcher, 5, false);
    td.addTargetedDelegate(&pieceA, 10, true);
    tap(td);
    EXPECT_EQ(take(), (std::vector<std::string>{"menu began", "watcher began", "pieceA began",
                                                "watcher moved", "pieceA moved", "watcher ended",
                                                "pieceA ended"}));
    // Nobody claims: the all-touches receiver gets everything.
    td.removeDelegate(&pieceA);
    // menu is registered as a swallower too, but it declines: swallowing takes effect only with a
    // claim.
    watcher.claim = false;
    tap(td);
    EXPECT_EQ(take(), (std::vector<std::string>{"menu began", "watcher began", "story all began",
                                                "story all moved", "story all ended"}));
    EXPECT_EQ(td.activeTouchCount(), 0u);
}

TEST_F(InputTest, TwoFingersGoToTheirOwnClaimers) {
    TouchDispatcher& td = Director::shared().touchDispatcher();
    Receiver first("first"), second("second");
    td.addTargetedDelegate(&first, 0, true);
    td.touchBegan(1, Vec2(1, 1));  // first claims finger 1
    // Added after finger 1 began, so it has no part in that touch.
    td.addTargetedDelegate(&second, -1, true);
    td.touchBegan(2, Vec2(2, 2));  // second is asked first and claims finger 2
    td.touchMoved(1, Vec2(3, 3));
    td.touchCancelled(2, Vec2(2, 2));
    td.touchEnded(1, Vec2(3, 3));
    td.touchMoved(1, Vec2(4, 4));  // after its end: nobody
    EXPECT_EQ(take(), (std::vector<std::string>{"first began", "second began", "first moved",
                                                "second cancelled", "first ended"}));
}

TEST_F(InputTest, ReceiversRemovedOrAddedDuringADispatch) {
    TouchDispatcher& td = Director::shared().touchDispatcher();
    // remover declines, so the touch would go on to victim at priority 1 if the removal did not
    // count at once.
    Receiver remover("remover", false), victim("victim"), newcomer("newcomer");
    td.addTargetedDelegate(&victim, 1, true);
    td.addTargetedDelegate(&remover, 0, true);
    remover.onBegan = [&] {
        td.removeDelegate(&victim);
        // newcomer's turn at 2 would still be to come in this dispatch, yet it has to wait for the
        // next touch.
        td.addTargetedDelegate(&newcomer, 2, true);
    };
    td.touchBegan(1, Vec2());
    EXPECT_EQ(take(), (std::vector<std::string>{"remover began"}));
    remover.onBegan = nullptr;
    td.touchEnded(1, Vec2());
    td.touchBegan(2, Vec2());
    EXPECT_EQ(take(), (std::vector<std::string>{"remover began", "newcomer began"}));
    EXPECT_FALSE(td.hasDelegate(&victim));
    EXPECT_TRUE(td.hasDelegate(&newcomer));
}

// A layer that writes its touches and back keys.
class ProbeLayer : public Layer {
  public:
    static RefPtr<ProbeLayer> create(std::string name) {
        auto l = RefPtr<ProbeLayer>::adopt(new ProbeLayer());
        l->name_ = std::move(name);
        return l;
    }
    bool onTouchBegan(Touch*) override {
        calls.push_back(name_ + " began");
        return true;
    }
    void onTouchEnded(Touch*) override {
        calls.push_back(name_ + " ended");
        // Comes last because it drops the scene's hold on the layer; the test's own reference
        // keeps the object alive through this call.
        if (removeOnEnd) removeFromParentAndCleanup(true);
    }
    void onTouchesEnded(const std::vector<Touch*>&) override {
        calls.push_back(name_ + " all ended");
    }
    void keyBackClicked() override {
        calls.push_back(name_ + " back");
        if (onBack) onBack();
    }
    bool removeOnEnd = false;
    std::function<void()> onBack;

  private:
    ProbeLayer() = default;
    std::string name_;
};

TEST_F(InputTest, LayersRegisterOnEnterAndLeaveOnExit) {
    Scene* scene = stage();
    TouchDispatcher& td = Director::shared().touchDispatcher();
    RefPtr<ProbeLayer> board = ProbeLayer::create("board");
    board->setTouchEnabled(true);
    board->setTouchMode(TouchMode::OneByOne);
    board->setSwallowsTouches(true);
    RefPtr<ProbeLayer> story = ProbeLayer::create("story");
    story->setTouchEnabled(true);  // all touches (the default mode)
    // Enabling touches off the stage doesn't register yet; that waits for the layer to enter.
    EXPECT_FALSE(td.hasDelegate(board));
    scene->addChild(board);
    scene->addChild(story);
    EXPECT_TRUE(td.hasDelegate(board));
    td.touchBegan(1, Vec2());
    td.touchEnded(1, Vec2());
    EXPECT_EQ(take(), (std::vector<std::string>{"board began", "board ended"}));
    // Changed on a registered layer, the setting must reach the dispatcher: the next touch goes on
    // to story, which heard nothing of the first. ProbeLayer doesn't log the all-touches began, so
    // story adds one line per touch.
    board->setSwallowsTouches(false);
    board->setTouchPriority(3);
    board->removeOnEnd = true;  // removes itself from inside its own call
    td.touchBegan(1, Vec2());
    td.touchEnded(1, Vec2());
    EXPECT_EQ(take(), (std::vector<std::string>{"board began", "board ended", "story all ended"}));
    EXPECT_FALSE(td.hasDelegate(board));
    board = nullptr;  // freed now: nothing may call it any more
    td.touchBegan(1, Vec2());
    td.touchEnded(1, Vec2());
    EXPECT_EQ(take(), (std::vector<std::string>{"story all ended"}));
    story->setTouchEnabled(false);
    EXPECT_FALSE(td.hasDelegate(story));
}

TEST_F(InputTest, BackKeyReachesOnlyEnabledLayersOnTheStage) {
    Director& d = Director::shared();
    Scene* under = stage();
    RefPtr<ProbeLayer> menu = ProbeLayer::create("menu");
    menu->setKeypadEnabled(true);
    under->addChild(menu);
    d.pushScene(Scene::create());
    // A pushed scene takes the stage in the next loop, so top must be read after it.
    d.mainLoop(kFrame);
    Scene* top = d.runningScene();
    RefPtr<ProbeLayer> game = ProbeLayer::create("game"), popup = ProbeLayer::create("popup"),
                       deaf = ProbeLayer::create("deaf");
    game->setKeypadEnabled(true);
    popup->setKeypadEnabled(true);
    top->addChild(game);
    top->addChild(popup);
    top->addChild(deaf);
    calls.clear();
    // The game closes the popup while the key is being handed out: the popup hears nothing.
    game->onBack = [&] { popup->removeFromParentAndCleanup(true); };
    d.keypadDispatcher().dispatchBack();
    EXPECT_EQ(take(), (std::vector<std::string>{"game back"}));
    game->onBack = nullptr;
    // game was the last one listening: popup is off the stage and deaf never asked for keys.
    game->setKeypadEnabled(false);
    d.keypadDispatcher().dispatchBack();
    EXPECT_TRUE(take().empty());
    d.popScene();
    // Popping waits for the loop as well; menu then hears keys again without a second
    // setKeypadEnabled.
    d.mainLoop(kFrame);
    d.keypadDispatcher().dispatchBack();
    EXPECT_EQ(take(), (std::vector<std::string>{"menu back"}));
    EXPECT_EQ(d.keypadDispatcher().delegateCount(), 1u);
}

}  // namespace
}  // namespace eng::testing
