/*
 * Drives menus through the director's touch dispatcher and checks which item is selected, which is
 * activated and what gets past the menu. The fixture starts a scene holding a Board; tests then
 * add menus over it and send touches by id: began, perhaps moved, then ended or cancelled. Item
 * handlers write to an event list and the Board counts the touches that reach it, so the two
 * together show who took a touch.
 */
#include "engine/input/menu.h"

#include "engine/input/touch_dispatcher.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

// A layer that records the touches that reach it (what lies under the menus).
class Board : public Layer {
  public:
    static RefPtr<Board> create() {
        auto b = RefPtr<Board>::adopt(new Board());
        // Mode, priority and swallowing are set before touches are enabled, so the layer receives
        // its first touch under its final settings.
        b->setTouchMode(TouchMode::OneByOne);
        b->setTouchPriority(0);
        b->setSwallowsTouches(true);
        b->setTouchEnabled(true);
        return b;
    }
    bool onTouchBegan(Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class MenuTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        writeSolidPNG("b1.png", 40, 20, 0xFF0000FF);
        writeSolidPNG("b2.png", 40, 20, 0x00FF00FF);
        scene_ = Scene::create();
        board_ = Board::create();
        scene_->addChild(board_.get());
        Director::shared().runWithScene(scene_.get());
        Director::shared().mainLoop(1.0f / 60);
    }
    // An item of 40 x 20 points centred at `at` that records its activations.
    RefPtr<MenuItemImage> button(Vec2 at, std::vector<std::string>* events, std::string name) {
        // The handler holds a pointer to the caller's vector, so the item must not be activated
        // once that vector is gone. It notes whether the item is still selected at the time of the
        // call, which makes the order of unselecting and activating visible.
        auto item = MenuItemImage::create("b1.png", "b2.png", [events, name](Node* sender) {
            auto* self = static_cast<MenuItem*>(sender);
            events->push_back(name + (self->isSelected() ? " activated-selected" : " activated"));
        });
        item->setPosition(at);
        return item;
    }
    TouchDispatcher& touches() { return Director::shared().touchDispatcher(); }
    static bool pressedLook(MenuItemImage* item) {
        return item->selectedImage()->isVisible() && !item->normalImage()->isVisible();
    }

    RefPtr<Scene> scene_;
    RefPtr<Board> board_;
};

TEST_F(MenuTest, TapSelectsThenUnselectsAndActivatesOnRelease) {
    std::vector<std::string> events;
    auto play = button({100, 100}, &events, "play");
    auto menu = Menu::create({play.get()});
    // At the origin, so item positions can be read as scene coordinates.
    EXPECT_EQ(menu->position(), Vec2(0, 0));
    scene_->addChild(menu.get());

    touches().touchBegan(1, {110, 105});
    EXPECT_TRUE(play->isSelected());
    EXPECT_TRUE(pressedLook(play.get()));
    EXPECT_TRUE(events.empty());
    touches().touchEnded(1, {110, 105});
    // Unselected before the handler ran.
    EXPECT_EQ(events, (std::vector<std::string>{"play activated"}));
    EXPECT_FALSE(play->isSelected());
    EXPECT_FALSE(pressedLook(play.get()));
    // The menu swallowed the touch: the board under it never saw it.
    EXPECT_EQ(board_->began, 0);
}

TEST_F(MenuTest, HitTestsInEachItemsOwnSpaceAndSkipsHiddenOrDisabledItems) {
    std::vector<std::string> events;
    auto scaled = button({100, 100}, &events, "scaled");
    scaled->setScale(2);  // covers 60..140 x 80..120
    auto hidden = button({200, 100}, &events, "hidden");
    hidden->setVisible(false);
    auto disabled = button({200, 200}, &events, "disabled");
    disabled->setEnabled(false);
    auto menu = Menu::create({scaled.get(), hidden.get(), disabled.get()});
    scene_->addChild(menu.get());

    struct Tap {
        Vec2 at;
        bool claimedByMenu;
    };
    const std::vector<Tap> taps = {
        {{65, 85}, true},     // inside only because of the scale
        {{139, 119}, true},   // far corner of the scaled box
        {{145, 100}, false},  // just outside
        {{200, 100}, false},  // on the hidden item
        {{200, 200}, false},  // on the disabled item
    };
    // Running total: each unclaimed tap must raise the board's count by exactly one and a claimed
    // tap must leave it, so the five taps end at 3.
    int boardTouches = 0;
    for (const auto& t : taps) {
        SCOPED_TRACE(testing::Message() << t.at.x << "," << t.at.y);
        touches().touchBegan(1, t.at);
        touches().touchEnded(1, t.at);
        if (!t.claimedByMenu) ++boardTouches;
        EXPECT_EQ(board_->began, boardTouches);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"scaled activated", "scaled activated"}));
}

TEST_F(MenuTest, SelectionFollowsTheFingerAndCancelActivatesNothing) {
    std::vector<std::string> events;
    auto a = button({50, 50}, &events, "a");
    auto b = button({150, 50}, &events, "b");
    auto menu = Menu::create({a.get(), b.get()});
    scene_->addChild(menu.get());

    touches().touchBegan(1, {50, 50});
    EXPECT_TRUE(a->isSelected());
    // a spans x 30 to 70 and b 130 to 170, so 100 hits neither. The menu keeps the touch all the
    // same, which lets the finger select b next.
    touches().touchMoved(1, {100, 50});  // between the items
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    touches().touchMoved(1, {150, 50});
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(pressedLook(b.get()));
    EXPECT_FALSE(pressedLook(a.get()));
    touches().touchEnded(1, {150, 50});
    EXPECT_EQ(events, (std::vector<std::string>{"b activated"}));

    // Released off every item: nothing happens.
    touches().touchBegan(2, {50, 50});
    touches().touchMoved(2, {300, 300});
    touches().touchEnded(2, {300, 300});
    EXPECT_EQ(events.size(), 1u);

    touches().touchBegan(3, {50, 50});
    // Cancelled over the item itself, where a release would have activated it.
    touches().touchCancelled(3, {50, 50});
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(MenuTest, HandlerThatSelectsItsItemKeepsThePressedLook) {
    auto item = MenuItemImage::create("b1.png", "b2.png", [](Node* sender) {
        // Lasts only because the item is unselected before its handler runs; unselecting
        // afterwards would undo this call.
        static_cast<MenuItem*>(sender)->selected();  // e.g. "not held" shown as pressed
    });
    item->setPosition({100, 100});
    auto menu = Menu::create({item.get()});
    scene_->addChild(menu.get());
    touches().touchBegan(1, {100, 100});
    touches().touchEnded(1, {100, 100});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(pressedLook(item.get()));
}

TEST_F(MenuTest, LaterMenuIsOnTopAndBothComeBeforeTheBoard) {
    std::vector<std::string> events;
    auto under = button({100, 100}, &events, "under");
    auto over = button({100, 100}, &events, "over");
    // The temporary pointer is gone at the end of the statement, so from then on the scene's own
    // reference keeps the menu alive.
    scene_->addChild(Menu::create({under.get()}).get());
    scene_->addChild(Menu::create({over.get()}).get());
    touches().touchBegan(1, {100, 100});
    touches().touchEnded(1, {100, 100});
    EXPECT_EQ(events, (std::vector<std::string>{"over activated"}));
    EXPECT_EQ(board_->began, 0);
}

TEST_F(MenuTest, HandlerMayRemoveItsOwnMenu) {
    int calls = 0;
    // A plain pointer, since a RefPtr captured by the handler would keep the menu alive and hide
    // the case under test.
    Menu* menuPtr = nullptr;
    auto item = MenuItemImage::create("b1.png", "b2.png", [&](Node*) {
        ++calls;
        menuPtr->removeFromParentAndCleanup(true);  // e.g. a panel closing itself
    });
    item->setPosition({100, 100});
    {
        // The inner scope gives up the test's reference. The scene then holds the menu, so the
        // handler's removal can release it while touchEnded is still at work on it, and the touch
        // handling has to survive that.
        auto menu = Menu::create({item.get()});
        menuPtr = menu.get();
        scene_->addChild(menu.get());
    }
    touches().touchBegan(1, {100, 100});
    touches().touchEnded(1, {100, 100});
    EXPECT_EQ(calls, 1);
    // The test still owns the item, which must not be left pointing at its former parent.
    EXPECT_EQ(item->parent(), nullptr);
    // The menu is gone: the next tap reaches the board.
    touches().touchBegan(2, {100, 100});
    touches().touchEnded(2, {100, 100});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(board_->began, 1);
}

TEST_F(MenuTest, ItemsFromSpritesAndMissingPictures) {
    takeLogLines();
    EXPECT_FALSE(MenuItemImage::create("none.png", "b2.png", nullptr));
    EXPECT_TRUE(logged("none.png"));
    // A missing normal picture means no item; a missing pressed picture still gives one, which
    // then has nothing to switch to.
    auto noPressed = MenuItemImage::create("b1.png", "gone.png", nullptr);
    ASSERT_TRUE(noPressed);
    noPressed->selected();  // keeps the normal look
    EXPECT_TRUE(noPressed->normalImage()->isVisible());

    auto item = MenuItemImage::createWithSprites(Sprite::create("b1.png").get(),
                                                 Sprite::create("b2.png").get(), nullptr);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->contentSize(), Size(40, 20));
    EXPECT_EQ(item->childrenCount(), 2u);
}

}  // namespace
}  // namespace eng::test
