// The item shop on the main menu: buying and returning items with coins by tapping them, the
// not-enough popup, the saves, and a bought item reaching the next game.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <cstdio>

#include "Classes/ZimbleItem.h"
#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleUser.h"
#include "engine/input/menu_item.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/menu/menu_world.h"

using menu_world::addPoint;
using menu_world::itemPoint;
using menu_world::tap;

namespace {

struct Item {
    int index;  // 1..3
    int price;
    int ZimbleUser::*held;
};

const Item kItems[] = {
    {1, 150, &ZimbleUser::mode1Item1},
    {2, 200, &ZimbleUser::mode1Item2},
    {3, 300, &ZimbleUser::mode1Item3},
};

eng::MenuItemImage* buttonOf(ZimbleItem* shop, int index) {
    eng::MenuItemImage* buttons[] = {shop->item1Button, shop->item2Button, shop->item3Button};
    return buttons[index - 1];
}

// The popup boards on the shop layer.
std::vector<eng::Sprite*> popups(ZimbleItem* shop) {
    std::vector<eng::Sprite*> found;
    for (const auto& child : shop->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
        if (sprite && sprite->frameName() == "common/common_board.png") found.push_back(sprite);
    }
    return found;
}

Json::Value savedProfile() {
    Json::Value root;
    Json::Reader().parse(menu_world::profileText(), root, false);
    return root;
}

}  // namespace

// Not held at the start: the buttons show their off look; a held item shows on.
TEST(ZimbleItem, ButtonsStartInTheLookOfTheHeldCounts) {
    world::reset();
    ZimbleUser::sharedUser()->mode1Item2 = 1;
    ZimbleUser::sharedUser()->watchedStory = true;
    auto scene = ZimbleMenu::scene();
    eng::Director::shared().runWithScene(scene);
    world::frames(1);
    ZimbleItem* shop = menu_world::shopOf(dynamic_cast<ZimbleMenu*>(scene->getChildByTag(0)));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->item1Button->isSelected());
    EXPECT_FALSE(shop->item2Button->isSelected());
    EXPECT_TRUE(shop->item3Button->isSelected());
    EXPECT_TRUE(shop->item1Button->selectedImage()->isVisible()) << "the off picture shows";
    EXPECT_TRUE(shop->item2Button->normalImage()->isVisible()) << "the on picture shows";
}

// One coin short: the popup drops onto the shop, nothing changes, the button stays off, and
// the popup goes by itself.
TEST(ZimbleItem, OneCoinShortShowsThePopupAndChangesNothing) {
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.index);
        ZimbleMenu* menu = menu_world::startMenu(item.price - 1);
        ZimbleItem* shop = menu_world::shopOf(menu);
        ASSERT_NE(shop, nullptr);
        tap(itemPoint(item.index));
        ZimbleUser* user = ZimbleUser::sharedUser();
        EXPECT_EQ(user->coin, item.price - 1);
        EXPECT_EQ(user->*item.held, 0);
        EXPECT_TRUE(buttonOf(shop, item.index)->isSelected()) << "off";
        EXPECT_EQ(menu->coinLabel->string(), std::to_string(item.price - 1));
        auto boards = popups(shop);
        ASSERT_EQ(boards.size(), 1u);
        EXPECT_EQ(boards[0]->zOrder(), 999);
        ASSERT_EQ(boards[0]->childrenCount(), 1u);
        auto* text = dynamic_cast<eng::LabelTTF*>(boards[0]->children()[0].get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->string(),
                  ZimbleLanguage::sharedLanguage()->getText("common.notenough.text"));
        EXPECT_FLOAT_EQ(text->fontSize(), 18);
        EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
        world::frames(100);
        EXPECT_TRUE(popups(shop).empty()) << "the popup removes itself after 1.5 s";
    }
}

// Exactly the price: bought (no coins left, one held, on); tapped again: returned (the price
// back, none held, off). The coin label follows each step.
TEST(ZimbleItem, BuyingAndReturningMovesThePriceBothWays) {
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.index);
        ZimbleMenu* menu = menu_world::startMenu(item.price);
        ZimbleItem* shop = menu_world::shopOf(menu);
        ASSERT_NE(shop, nullptr);
        ZimbleUser* user = ZimbleUser::sharedUser();

        tap(itemPoint(item.index));
        EXPECT_EQ(user->coin, 0);
        EXPECT_EQ(user->*item.held, 1);
        EXPECT_FALSE(buttonOf(shop, item.index)->isSelected()) << "on";
        EXPECT_TRUE(buttonOf(shop, item.index)->normalImage()->isVisible());
        EXPECT_EQ(menu->coinLabel->string(), "0");
        EXPECT_TRUE(popups(shop).empty());

        tap(itemPoint(item.index));
        EXPECT_EQ(user->coin, item.price);
        EXPECT_EQ(user->*item.held, 0);
        EXPECT_TRUE(buttonOf(shop, item.index)->isSelected()) << "off";
        EXPECT_EQ(menu->coinLabel->string(), std::to_string(item.price));
        EXPECT_EQ(world::playedEffects(),
                  (std::vector<std::string>{"sound/click.mp3", "sound/click.mp3"}));
    }
}

// The add button beside an item does exactly what the item button does, on that item alone.
TEST(ZimbleItem, AddButtonActsLikeItsItemButton) {
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.index);
        ZimbleMenu* menu = menu_world::startMenu(1000);
        ZimbleItem* shop = menu_world::shopOf(menu);
        ASSERT_NE(shop, nullptr);
        ZimbleUser* user = ZimbleUser::sharedUser();
        tap(addPoint(item.index));
        EXPECT_EQ(user->coin, 1000 - item.price);
        for (const Item& other : kItems) {
            EXPECT_EQ(user->*other.held, other.index == item.index ? 1 : 0) << other.index;
            EXPECT_EQ(buttonOf(shop, other.index)->isSelected(), other.index != item.index)
                << other.index;
        }
        tap(addPoint(item.index));
        EXPECT_EQ(user->coin, 1000);
        EXPECT_EQ(user->*item.held, 0);
        EXPECT_TRUE(buttonOf(shop, item.index)->isSelected());
    }
}

// Several items can be held at once, each paid for; the coins run out at the third.
TEST(ZimbleItem, ItemsAreBoughtIndependently) {
    ZimbleMenu* menu = menu_world::startMenu(400);
    ZimbleItem* shop = menu_world::shopOf(menu);
    ASSERT_NE(shop, nullptr);
    ZimbleUser* user = ZimbleUser::sharedUser();
    tap(itemPoint(1));
    tap(itemPoint(2));
    tap(itemPoint(3));
    EXPECT_EQ(user->coin, 50);
    EXPECT_EQ(user->mode1Item1, 1);
    EXPECT_EQ(user->mode1Item2, 1);
    EXPECT_EQ(user->mode1Item3, 0);
    EXPECT_EQ(popups(shop).size(), 1u) << "300 > 50";
    EXPECT_EQ(menu->coinLabel->string(), "50");
}

// A profile holding two (the shop never buys a second): each tap returns one and refunds the
// price until none is left; the button shows on while one is still held.
TEST(ZimbleItem, ProfileHoldingTwoReturnsOnePerTap) {
    world::reset();
    ZimbleUser* user = ZimbleUser::sharedUser();
    user->mode1Item2 = 2;
    user->coin = 10;
    user->watchedStory = true;
    auto scene = ZimbleMenu::scene();
    eng::Director::shared().runWithScene(scene);
    world::frames(1);
    auto* menu = dynamic_cast<ZimbleMenu*>(scene->getChildByTag(0));
    ZimbleItem* shop = menu_world::shopOf(menu);
    ASSERT_NE(shop, nullptr);

    tap(itemPoint(2));
    EXPECT_EQ(user->mode1Item2, 1);
    EXPECT_EQ(user->coin, 210);
    EXPECT_FALSE(shop->item2Button->isSelected()) << "one is still held";
    tap(itemPoint(2));
    EXPECT_EQ(user->mode1Item2, 0);
    EXPECT_EQ(user->coin, 410);
    EXPECT_TRUE(shop->item2Button->isSelected());
    tap(itemPoint(2));
    EXPECT_EQ(user->mode1Item2, 1) << "then bought again";
    EXPECT_EQ(user->coin, 210);
    EXPECT_EQ(menu->coinLabel->string(), "210");
}

// Every tap writes the profile, the one that only shows the popup too: the file is gone before
// each tap and holds the new state after it.
TEST(ZimbleItem, EveryTapSavesTheProfile) {
    menu_world::startMenu(160);
    struct Step {
        eng::Vec2 point;
        int coins, item1;
    };
    const Step steps[] = {
        {itemPoint(1), 10, 1},   // bought
        {itemPoint(2), 10, 1},   // not enough: only the popup
        {addPoint(1), 160, 0},   // returned
        {itemPoint(3), 160, 0},  // not enough again
    };
    for (const Step& step : steps) {
        std::remove(world::profilePath().c_str());
        tap(step.point);
        Json::Value saved = savedProfile();
        ASSERT_TRUE(saved.isObject())
            << "no profile written by the tap at " << step.point.x << ", " << step.point.y;
        EXPECT_EQ(saved["coin"].asInt(), step.coins);
        EXPECT_EQ(saved["mode1_item1"].asInt(), step.item1);
    }
}

// A press that slides off a not-held item leaves it looking not held.
TEST(ZimbleItem, PressSlidingOffKeepsTheLookOfTheCount) {
    ZimbleMenu* menu = menu_world::startMenu(0);
    ZimbleItem* shop = menu_world::shopOf(menu);
    ASSERT_NE(shop, nullptr);
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(7, itemPoint(1));
    touches.touchMoved(7, {160, 20});
    touches.touchEnded(7, {160, 20});
    EXPECT_TRUE(shop->item1Button->isSelected());
    EXPECT_EQ(ZimbleUser::sharedUser()->coin, 0);
    EXPECT_TRUE(popups(shop).empty()) << "no handler ran";
}

// A bought item is used up by the next game, which shows its icon and saves the count.
TEST(ZimbleItem, BoughtItemIsConsumedByTheNextGame) {
    menu_world::startMenu(150);
    tap(itemPoint(1));
    ASSERT_EQ(ZimbleUser::sharedUser()->mode1Item1, 1);
    ASSERT_EQ(savedProfile()["mode1_item1"].asInt(), 1);

    tap(menu_world::kClassic);
    world::frames(1);
    auto* game = dynamic_cast<ZimbleScene*>(menu_world::runningLayer());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(ZimbleUser::sharedUser()->mode1Item1, 0);
    EXPECT_EQ(savedProfile()["mode1_item1"].asInt(), 0);
    EXPECT_FLOAT_EQ(game->timeFactor, 1.1f);
    ASSERT_NE(game->itemIcon1, nullptr);
    EXPECT_EQ(game->itemIcon1->frameName(), "item/item1_on.png");
    EXPECT_EQ(game->itemIcon2, nullptr);
    EXPECT_EQ(game->itemIcon3, nullptr);
}

// The dump tells each item's button look and count.
TEST(ZimbleItem, DumpShowsEachItem) {
    ZimbleMenu* menu = menu_world::startMenu(200);
    tap(itemPoint(2));
    Json::Value out;
    menu_world::shopOf(menu)->dumpFields(out);
    ASSERT_EQ(out["items"].size(), 3u);
    EXPECT_TRUE(out["items"][0]["selected"].asBool());
    EXPECT_FALSE(out["items"][1]["selected"].asBool());
    EXPECT_EQ(out["items"][1]["held"].asInt(), 1);
    EXPECT_EQ(out["items"][2]["price"].asInt(), 300);
    EXPECT_TRUE(out["owner"].asBool());
}
