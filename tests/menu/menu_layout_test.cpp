// Where the menu and the item shop put their pictures, buttons and texts, and whether the
// item descriptions fit beside the add buttons in every language.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <fstream>
#include <sstream>

#include "Classes/ZimbleItem.h"
#include "Classes/ZimbleLanguage.h"
#include "engine/files/file_utils.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/sprite.h"
#include "tests/menu/menu_world.h"

namespace {

// Looks at direct children only and returns the first match. The cast alone would also accept
// classes derived from Sprite, so the class name is compared as well and only plain sprites count.
const eng::Sprite* spriteNamed(const eng::Node* parent, const std::string& name) {
    for (const auto& child : parent->children()) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(child.get());
        if (sprite && std::string(sprite->className()) == "Sprite" && sprite->frameName() == name) {
            return sprite;
        }
    }
    return nullptr;
}

// Takes the first direct child whose text is exactly equal. Tests therefore need a text that no
// other label of the same parent shows.
const eng::LabelTTF* labelWithText(const eng::Node* parent, const std::string& text) {
    for (const auto& child : parent->children()) {
        auto* label = dynamic_cast<const eng::LabelTTF*>(child.get());
        if (label && label->string() == text) return label;
    }
    return nullptr;
}

// A wrong count is reported with EXPECT, which doesn't stop the test: with several menus the last
// one comes back, with none the result is null. Callers that index into the menu need their own
// null check.
const eng::Menu* onlyMenu(const eng::Node* parent) {
    const eng::Menu* found = nullptr;
    int count = 0;
    for (const auto& child : parent->children()) {
        if (auto* menu = dynamic_cast<const eng::Menu*>(child.get())) {
            found = menu;
            ++count;
        }
    }
    EXPECT_EQ(count, 1) << "one menu on " << parent->className();
    return found;
}

// The file name of the normal picture of a button.
std::string pictureOf(const eng::Node* item) {
    // An item of another class or one without a normal picture gives "", so a comparison with a
    // file name fails readably instead of dereferencing null.
    auto* button = dynamic_cast<const eng::MenuItemSprite*>(item);
    return button && button->normalImage() ? button->normalImage()->frameName() : "";
}

// The parse result isn't checked here. The caller tests that the returned value is an object
// before it uses it as the language's texts. The last argument of parse keeps comments in the file
// from being collected.
Json::Value languageFile(const std::string& name) {
    std::string path = eng::FileUtils::shared().fullPathForFilename(name);
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    Json::Value root;
    Json::Reader().parse(text.str(), root, false);
    return root;
}

}  // namespace

TEST(ZimbleMenu, PicturesStandWhereTheLayoutPutsThem) {
    ZimbleMenu* menu = menu_world::startMenu();
    ASSERT_NE(menu, nullptr);
    struct Row {
        const char* picture;
        eng::Vec2 position, anchor;
        int z;
    };
    // Positions are points of the 320 x 512 design screen, so the background at (160, 256) is
    // centred. The anchor says which point of the picture lies there: {0.5f, 0} puts the middle of
    // the bottom edge on the position.
    const Row rows[] = {
        {"menu/menu_background.png", {160, 256}, {0.5f, 0.5f}, -999},
        {"item/item_background.png", {160, 337}, {0.5f, 0.5f}, 1},
        {"menu/menu_ballon1.png", {28, 136}, {0.5f, 0}, -1},
        {"menu/menu_ballon2.png", {19, 136}, {0, 0}, -1},
        {"menu/menu_ballon3.png", {30, 142}, {0.1f, 0.1f}, -1},
        {"item/item_coin.png", {133, 406}, {0.5f, 0.5f}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        const eng::Sprite* sprite = spriteNamed(menu, row.picture);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->position(), row.position);
        EXPECT_EQ(sprite->anchorPoint(), row.anchor);
        EXPECT_EQ(sprite->zOrder(), row.z);
    }
    // The title's top edge stands 10 points below the top of the screen.
    const eng::Sprite* title = spriteNamed(menu, "menu/menu_title.png");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->zOrder(), 0);
    EXPECT_FLOAT_EQ(title->position().x, 160);
    // The top edge is computed because the y of the title depends on the height of its picture.
    // Adding half the height is right for a vertically centred anchor, and 512 - 10 gives 502.
    EXPECT_FLOAT_EQ(title->position().y + title->contentSize().height / 2, 502);
}

TEST(ZimbleMenu, EightButtonsInOneMenuInTheirOrder) {
    ZimbleMenu* menu = menu_world::startMenu();
    ASSERT_NE(menu, nullptr);
    const eng::Menu* buttons = onlyMenu(menu);
    ASSERT_NE(buttons, nullptr);
    // With the menu at the origin, the item positions equal points of the layer. That lets the
    // same constants serve as expected positions here and as tap points elsewhere.
    EXPECT_EQ(buttons->position(), eng::Vec2(0, 0));
    EXPECT_EQ(buttons->zOrder(), 0);
    // The third and fourth buttons share one picture, so only their positions tell them apart.
    const std::pair<const char*, eng::Vec2> expected[] = {
        {"menu/menu_button1_1.png", menu_world::kClassic},
        {"menu/menu_button2_1.png", menu_world::kBlitz},
        {"menu/menu_button4_1.png", menu_world::kMoreGames},
        {"menu/menu_button4_1.png", menu_world::kLikeUs},
        {"common/common_option1.png", menu_world::kOptions},
        {"common/common_facebook1.png", menu_world::kFacebook},
        {"common/common_weibo1.png", menu_world::kWeibo},
        {"common/common_tutorial1.png", menu_world::kTutorial},
    };
    // The loop below indexes the children by the table's size, so a different count has to end the
    // test here.
    ASSERT_EQ(buttons->childrenCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const eng::Node* item = buttons->children()[i].get();
        EXPECT_EQ(pictureOf(item), expected[i].first);
        EXPECT_EQ(item->position(), expected[i].second);
        EXPECT_EQ(item->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    }
    // Index 4 is the options button in the table above. The menu's optionItem has to be that very
    // object, not merely a button with the same picture.
    EXPECT_EQ(menu->optionItem, buttons->children()[4].get());
}

TEST(ZimbleMenu, TextsStandOnTheirButtonsAndAboveTheShop) {
    // The coin label is looked up by its text, and 321 is a number that stands out from the menu's
    // other texts.
    ZimbleMenu* menu = menu_world::startMenu(321);
    ASSERT_NE(menu, nullptr);
    ZimbleLanguage* language = ZimbleLanguage::sharedLanguage();
    struct Row {
        std::string text;
        eng::Vec2 position, anchor;
        int z;
        float size;
    };
    // The words come from the current language, so the table holds in whichever one is loaded. The
    // coin label is anchored at its right edge: it ends at x 238 and grows to the left as the
    // number gets longer.
    const Row rows[] = {
        {language->getText("menu.classic.text"), {80, 206}, {0.5f, 0.45f}, 1, 20},
        {language->getText("menu.oven.text"), {240, 206}, {0.5f, 0.45f}, 1, 20},
        {language->getText("menu.moregame.text"), {80, 141}, {0.5f, 0.45f}, 1, 20},
        {language->getText("menu.like.text"), {240, 141}, {0.45f, 0.45f}, 3, 20},
        {language->getText("menu.item.text"), {75, 406}, {0.5f, 0.5f}, 2, 18},
        {"321", {238, 406}, {1, 0.5f}, 99, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // An empty text could match some blank label and hide a missing translation, so it is
        // ruled out before the search.
        ASSERT_FALSE(row.text.empty());
        const eng::LabelTTF* label = labelWithText(menu, row.text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->position(), row.position);
        EXPECT_EQ(label->anchorPoint(), row.anchor);
        EXPECT_EQ(label->zOrder(), row.z);
        EXPECT_FLOAT_EQ(label->fontSize(), row.size);
        EXPECT_EQ(label->fontName(), "FrLt DFGirl.ttf");
    }
    // Confirms that the label found by its text is the one the menu keeps in coinLabel.
    EXPECT_EQ(labelWithText(menu, "321"), menu->coinLabel);
    ASSERT_NE(menu->itemPanel, nullptr);
    EXPECT_EQ(menu->itemPanel->zOrder(), 99);
    ZimbleItem* shop = menu_world::shopOf(menu);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->owner, menu);
}

TEST(ZimbleItem, RowsStandWhereTheLayoutPutsThem) {
    ZimbleMenu* menu = menu_world::startMenu();
    ZimbleItem* shop = menu_world::shopOf(menu);
    ASSERT_NE(shop, nullptr);
    ZimbleLanguage* language = ZimbleLanguage::sharedLanguage();
    const eng::Menu* buttons = onlyMenu(shop);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->zOrder(), 99);
    // add 3, add 2, add 1, item 3, item 2, item 1
    ASSERT_EQ(buttons->childrenCount(), 6u);
    // The menu holds its items from the last row to the first, add buttons before item buttons.
    // For i = 1 the indices are 2 and 5, for i = 3 they are 0 and 3.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const eng::Node* add = buttons->children()[3 - i].get();
        const eng::Node* item = buttons->children()[6 - i].get();
        EXPECT_EQ(pictureOf(add), "item/item_add1.png");
        EXPECT_EQ(add->position(), menu_world::addPoint(i));
        EXPECT_EQ(pictureOf(item), "item/item" + std::to_string(i) + "_on.png");
        EXPECT_EQ(item->position(), menu_world::itemPoint(i));
    }
    EXPECT_EQ(buttons->children()[5].get(), shop->item1Button);
    EXPECT_EQ(buttons->children()[3].get(), shop->item3Button);

    // Description, coin icon and price of each row; then the menu, last.
    const float textY[] = {380, 333, 285}, priceY[] = {360, 313, 265};
    const char* prices[] = {"150", "200", "300"};
    std::vector<const eng::Node*> order;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string key = "item.item" + std::to_string(i + 1) + ".text";
        const eng::LabelTTF* text = labelWithText(shop, language->getText(key));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->position(), eng::Vec2(105, textY[i]));
        EXPECT_EQ(text->anchorPoint(), eng::Vec2(0, 0.5f));
        EXPECT_FLOAT_EQ(text->fontSize(), 16);
        // Prices are found by their text, which works because the three amounts differ.
        const eng::LabelTTF* price = labelWithText(shop, prices[i]);
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->position(), eng::Vec2(155, priceY[i]));
        EXPECT_EQ(price->color(), (eng::Color3B{255, 255, 0}));
        EXPECT_FLOAT_EQ(price->fontSize(), 16);
        order.push_back(text);
        order.push_back(price);
    }
    // The coin icons all use one picture and can't be looked up by name, so they are matched by
    // order: the first one met must stand in the first row, the second in the second. Other
    // children only take part in the check of the z order.
    int coins = 0;
    for (const auto& child : shop->children()) {
        EXPECT_EQ(child->zOrder(), 99);
        auto* sprite = dynamic_cast<const eng::Sprite*>(child.get());
        if (sprite && sprite->frameName() == "item/item_coin.png") {
            EXPECT_EQ(sprite->position(), eng::Vec2(105, priceY[coins]));
            EXPECT_EQ(sprite->anchorPoint(), eng::Vec2(0, 0.5f));
            ++coins;
        }
    }
    EXPECT_EQ(coins, 3);
    // All children share z order 99, so z alone doesn't rank them and the place in the child list
    // is checked instead.
    EXPECT_EQ(shop->children().back().get(), buttons) << "the menu is added last";
}

// An item description must end before the add button of its row, in every language, at the
// size the shop draws it.
TEST(ZimbleItem, DescriptionsEndBeforeTheAddButtonsInEveryLanguage) {
    ZimbleLanguage* language = ZimbleLanguage::sharedLanguage();
    // The language object is shared, and the loop replaces its texts. This copy is what the end of
    // the test puts back.
    const Json::Value kept = language->texts;
    for (const char* file : {"lang_en.json", "lang_zh.json", "lang_zh-Hant.json"}) {
        SCOPED_TRACE(file);
        language->texts = languageFile(file);
        ASSERT_TRUE(language->texts.isObject());
        // A new menu is started after the texts are swapped, so that its shop is built with the
        // words of this language. A shop built earlier would still show the previous ones, and the
        // search by text would miss them.
        ZimbleMenu* menu = menu_world::startMenu();
        ZimbleItem* shop = menu_world::shopOf(menu);
        ASSERT_NE(shop, nullptr);
        eng::MenuItemImage* items[] = {shop->item1Button, shop->item2Button, shop->item3Button};
        const eng::Menu* buttons = onlyMenu(shop);
        for (int i = 0; i < 3; ++i) {
            const std::string key = "item.item" + std::to_string(i + 1) + ".text";
            const eng::LabelTTF* text = labelWithText(shop, language->getText(key));
            ASSERT_NE(text, nullptr) << key;
            // The add buttons are stored in reverse, and i starts at 0 here: row 0 uses index 2,
            // row 2 uses index 0.
            const eng::Node* add = buttons->children()[2 - i].get();
            const eng::Rect box = text->boundingBox();
            // A label that measured as zero points wide would pass the check of its right edge
            // without proving anything.
            EXPECT_GT(box.size.width, 0) << key;
            // The right edge of the text must stay at least 2 points left of the add button. If
            // that button's box began at x 230, a description starting at 105 could be at most 230
            // - 2 - 105 = 123 points wide.
            EXPECT_LE(box.origin.x + box.size.width, add->boundingBox().origin.x - 2)
                << key << " \"" << text->string() << "\" is " << box.size.width << " points wide";
            // The left side is checked too: the text may touch the right edge of the item button
            // but not overlap it.
            EXPECT_GE(box.origin.x,
                      items[i]->boundingBox().origin.x + items[i]->boundingBox().size.width)
                << key << " starts right of the item button";
        }
    }
    // Later tests in the same process use the same language object and expect the texts it had
    // before.
    language->texts = kept;
}
