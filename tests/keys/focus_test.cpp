// The keys' dispatch and the buttons' focus on a stage of plain menus: which buttons the keys
// reach, how arrows and Return move and press, who gets a key first, and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/key_dispatcher.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/menu.h"
#include "engine/input/menu_focus.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

namespace {

using eng::Director;
using eng::Key;

class Focus : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::shared().resetForTests();
        scene_ = eng::Scene::create();
        Director::shared().runWithScene(scene_.get());
        Director::shared().mainLoop(0);
    }
    void TearDown() override {
        Director::shared().resetForTests();
        scene_ = nullptr;
    }

    // A menu of items named `names` (each press appends its name to pressed_), added at `z`.
    eng::Menu* addMenu(std::vector<std::string> names, int z, eng::Node* parent = nullptr) {
        std::vector<eng::MenuItem*> items;
        std::vector<eng::RefPtr<eng::MenuItem>> keep;
        for (const std::string& n : names) {
            auto item = eng::MenuItem::create([this, n](eng::Node*) { pressed_ += n + " "; });
            item->setContentSize({10, 10});
            item->setTag(int(names_.size()));
            names_.push_back(n);
            items.push_back(item.get());
            keep.push_back(item);
        }
        auto menu = eng::Menu::createWithArray(items);
        (parent ? parent : scene_.get())->addChild(menu.get(), z);
        return menu.get();
    }
    std::string chain() const {
        std::string out;
        for (eng::MenuItem* item : eng::MenuFocus::chain(nullptr)) out += names_[item->tag()] + " ";
        return out;
    }
    std::string focused() const {
        eng::MenuItem* item = eng::MenuFocus::shared().focusedItem();
        return item ? names_[item->tag()] : "none";
    }
    bool key(Key k) { return Director::shared().keyDispatcher().dispatchKey(k); }

    eng::RefPtr<eng::Scene> scene_;
    std::vector<std::string> names_;
    std::string pressed_;
};

TEST_F(Focus, ChainIsTheMenusInDrawingOrderCutByTheLastModalMenu) {
    addMenu({"a1", "a2"}, 0);
    addMenu({"b1"}, 1);
    addMenu({"under"}, -1);
    addMenu({"off"}, 2)->setKeyFocusable(false);
    addMenu({"hidden"}, 2)->setVisible(false);
    addMenu({"disabled"}, 2)->setEnabled(false);
    eng::Menu* partly = addMenu({"c1", "c2"}, 3);
    partly->children()[0]->setVisible(false);
    // A layer's menu sits in the drawing order of its layer.
    auto layer = eng::Layer::create();
    scene_->addChild(layer.get(), 4);
    addMenu({"l1"}, 0, layer.get());
    EXPECT_EQ(chain(), "under a1 a2 b1 c2 l1 ");

    bool modal = false;
    eng::MenuFocus::chain(&modal);
    EXPECT_FALSE(modal);
    // A modal question drawn over everything leaves the keys only its own buttons; one drawn
    // under the others cuts nothing that is drawn after it.
    eng::Menu* question = addMenu({"yes", "no"}, 9);
    question->setKeyModal(true);
    EXPECT_EQ(chain(), "yes no ");
    eng::MenuFocus::chain(&modal);
    EXPECT_TRUE(modal);
    scene_->reorderChild(question, -9);
    EXPECT_EQ(chain(), "yes no under a1 a2 b1 c2 l1 ");
}

TEST_F(Focus, ArrowsMoveTheFocusRoundAndReturnPressesLikeATap) {
    addMenu({"a", "b", "c"}, 0);
    EXPECT_TRUE(key(Key::Right));
    // The first key only shows the focus, on the first button, with the focus look.
    EXPECT_EQ(focused(), "a");
    EXPECT_EQ(pressed_, "");
    eng::MenuItem* a = eng::MenuFocus::shared().focusedItem();
    EXPECT_FLOAT_EQ(a->scale(), 1.12f);
    struct Step {
        Key key;
        const char* focus;
    };
    const std::vector<Step> steps = {
        {Key::Right, "b"}, {Key::Down, "c"}, {Key::Right, "a"}, {Key::Left, "c"}, {Key::Up, "b"}};
    for (const Step& s : steps) {
        EXPECT_TRUE(key(s.key));
        EXPECT_EQ(focused(), s.focus);
    }
    EXPECT_FLOAT_EQ(a->scale(), 1.0f);
    EXPECT_TRUE(key(Key::Return));
    EXPECT_TRUE(key(Key::Space));
    EXPECT_EQ(pressed_, "b b ");
    EXPECT_FALSE(eng::MenuFocus::shared().focusedItem()->isSelected());
    // The mouse takes the look away; the next key shows it again on the first button.
    Director::shared().keyDispatcher().pointerUsed();
    EXPECT_EQ(focused(), "none");
    key(Key::Down);
    EXPECT_EQ(focused(), "a");
}

TEST_F(Focus, AFocusedButtonThatGoesLosesTheFocus) {
    eng::Menu* menu = addMenu({"a", "b"}, 0);
    key(Key::Right);
    key(Key::Right);
    ASSERT_EQ(focused(), "b");
    menu->children()[1]->setVisible(false);
    // Out of reach: the next key starts again at the first reachable button.
    key(Key::Right);
    EXPECT_EQ(focused(), "a");
}

// A receiver that takes the keys in `takes` and records all it gets.
struct Receiver : eng::KeyDelegate {
    std::vector<Key> takes;
    std::string got;
    int pointer = 0, pads = 0;
    bool onKey(Key k) override {
        got += std::string(eng::keyName(k)) + " ";
        return std::find(takes.begin(), takes.end(), k) != takes.end();
    }
    void onPointerUsed() override { ++pointer; }
    void onPadRemoved() override { ++pads; }
};

struct BackCounter : eng::KeypadDelegate {
    int backs = 0;
    void keyBackClicked() override { ++backs; }
};

TEST_F(Focus, ReceiversComeBeforeTheButtonsUnlessAModalMenuIsUp) {
    addMenu({"a", "b"}, 0);
    Receiver older, newer;
    older.takes = {Key::Left};
    newer.takes = {Key::Right, Key::Escape};
    eng::KeyDispatcher& keys = Director::shared().keyDispatcher();
    BackCounter back;
    Director::shared().keypadDispatcher().addDelegate(&back);
    keys.addDelegate(&older);
    keys.addDelegate(&newer);

    key(Key::Right);  // the newest receiver takes it
    key(Key::Left);   // the newer one passes, the older takes it
    key(Key::Down);   // nobody takes it: the buttons do
    EXPECT_EQ(newer.got, "RIGHT LEFT DOWN ");
    EXPECT_EQ(older.got, "LEFT DOWN ");
    EXPECT_EQ(focused(), "a");

    // Escape taken is no back key; Backspace left alone is.
    key(Key::Escape);
    EXPECT_EQ(back.backs, 0);
    key(Key::Backspace);
    EXPECT_EQ(back.backs, 1);
    // A key nobody wants and no button can use: not taken.
    EXPECT_FALSE(key(Key::H));

    // With a modal menu the buttons have the arrows first.
    addMenu({"yes", "no"}, 5)->setKeyModal(true);
    newer.got.clear();
    key(Key::Right);
    EXPECT_EQ(newer.got, "");
    EXPECT_EQ(focused(), "yes");
    key(Key::Escape);  // not a button's key: the receivers still get it
    EXPECT_EQ(newer.got, "ESCAPE ");

    keys.pointerUsed();
    keys.padRemoved();
    EXPECT_EQ(older.pointer + newer.pointer, 2);
    EXPECT_EQ(older.pads + newer.pads, 2);
    keys.removeDelegate(&newer);
    keys.removeDelegate(&older);
    Director::shared().keypadDispatcher().removeDelegate(&back);
}

TEST_F(Focus, ANewSceneStartsWithoutFocus) {
    addMenu({"a"}, 0);
    key(Key::Right);
    ASSERT_EQ(focused(), "a");
    auto next = eng::Scene::create();
    Director::shared().replaceScene(next.get());
    Director::shared().mainLoop(0);
    EXPECT_EQ(focused(), "none");
    scene_ = next;
}

}  // namespace
