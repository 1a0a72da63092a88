/*
 * Builds a shop screen with three items that are bought for coins or handed back for a full
 * refund. A static table supplies prices, images, texts and row offsets, and its row number links
 * the buttons, the handlers and the held counts. Taps on an item button or its add button both end
 * in toggleItem, which changes the shared user profile, sets the button's look, tells the owner
 * when there is one and saves. The button images are reversed from the usual: normal means held,
 * selected means not held.
 */
#include "Classes/ZimbleItem.h"

#include <string>

#include "Classes/ZimbleCommon.h"
#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleUser.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace {

constexpr const char* kFont = "FrLt DFGirl.ttf";

struct ItemInfo {
    int price;
    // Pointer to the profile member that counts this item, so one code path serves all three rows.
    int ZimbleUser::*held;
    const char* onImage;
    const char* offImage;
    const char* textKey;
    // Row offsets below the panel's top line: button, description, coin and price.
    float buttonDrop, textDrop, priceDrop;
};

// The row order must match the button and handler arrays in the constructor. Drops are subtracted
// from y0, so with a design height of 480, y0 is 390 and the second button sits at 390 - 83 = 307.
const ItemInfo kItems[3] = {
    {150, &ZimbleUser::mode1Item1, "item/item1_on.png", "item/item1_off.png", "item.item1.text", 36,
     26, 46},
    {200, &ZimbleUser::mode1Item2, "item/item2_on.png", "item/item2_off.png", "item.item2.text", 83,
     73, 93},
    {300, &ZimbleUser::mode1Item3, "item/item3_on.png", "item/item3_off.png", "item.item3.text",
     131, 121, 141},
};

// Returns a reference into the shared profile, so changing the result changes the profile itself.
// The index must be 0 to 2; it is not checked.
int& heldCount(int index) { return ZimbleUser::sharedUser()->*kItems[index].held; }

// An item button whose look always follows the held count once the finger is off it: a press
// that slides away or is cancelled would otherwise leave a not-held item showing as held.
class ItemButton : public eng::MenuItemImage {
  public:
    // Gives null when the "on" image cannot be made, and the constructor then leaves that button
    // out.
    static eng::RefPtr<ItemButton> create(int index, Callback callback) {
        auto on = eng::Sprite::create(kItems[index].onImage);
        if (!on) return nullptr;
        auto off = eng::Sprite::create(kItems[index].offImage);
        auto button = eng::RefPtr<ItemButton>::adopt(new ItemButton(index));
        button->setNormalImage(on.get());
        button->setSelectedImage(off.get());
        button->setCallback(std::move(callback));
        return button;
    }

    void unselected() override {
        eng::MenuItemImage::unselected();
        // Calls the base version to put the "off" image back without passing through this class
        // again.
        if (heldCount(index_) < 1) eng::MenuItemImage::selected();
    }

  private:
    explicit ItemButton(int index) : index_(index) {}
    int index_;
};

}  // namespace

eng::RefPtr<eng::Scene> ZimbleItem::scene() {
    auto scene = eng::Scene::create();
    auto shop = eng::RefPtr<ZimbleItem>::adopt(new ZimbleItem());
    scene->addChild(shop.get(), 0, 0);
    return scene;
}

ZimbleItem::ZimbleItem() {
    const eng::Size design = eng::Director::shared().winSize();
    const float w = design.width;
    const float y0 = design.height / 2 + 150;
    ZimbleLanguage* language = ZimbleLanguage::sharedLanguage();
    eng::MenuItemImage** buttons[3] = {&item1Button, &item2Button, &item3Button};
    void (ZimbleItem::*handlers[3])() = {&ZimbleItem::doItem1, &ZimbleItem::doItem2,
                                         &ZimbleItem::doItem3};
    // These references keep the new buttons alive until the menu is built, because the list handed
    // to it holds plain pointers.
    eng::RefPtr<eng::MenuItem> addButtons[3], itemButtons[3];

    for (int i = 0; i < 3; ++i) {
        const ItemInfo& item = kItems[i];
        // The member pointer is copied into the lambda because the handlers array ends with the
        // constructor. The same handler goes to both buttons of a row, so the add button also
        // hands back a held item.
        auto handler = [this, h = handlers[i]](eng::Node*) { (this->*h)(); };
        if (auto button = ItemButton::create(i, handler)) {
            button->setPosition(w / 2 - 90, y0 - item.buttonDrop);
            // A new button shows its normal "on" image, so an item not held has to be switched to
            // "off" here.
            if (heldCount(i) < 1) button->selected();
            *buttons[i] = button.get();
            itemButtons[i] = button;
        }
        if (auto add =
                eng::MenuItemImage::create("item/item_add1.png", "item/item_add2.png", handler)) {
            add->setPosition(w / 2 + 90, y0 - item.buttonDrop);
            addButtons[i] = add;
        }

        auto text = eng::LabelTTF::create(language->getText(item.textKey), kFont, 16);
        text->setAnchorPoint({0, 0.5f});
        text->setPosition(w / 2 - 55, y0 - item.textDrop);
        addChild(text.get(), 99);
        if (auto coin = eng::Sprite::create("item/item_coin.png")) {
            coin->setAnchorPoint({0, 0.5f});
            coin->setPosition(w / 2 - 55, y0 - item.priceDrop);
            addChild(coin.get(), 99);
        }
        auto price = eng::LabelTTF::create(std::to_string(item.price), kFont, 16);
        price->setColor({255, 255, 0});
        price->setPosition(w / 2 - 5, y0 - item.priceDrop);
        addChild(price.get(), 99);
    }

    // The menu's order: add 3, add 2, add 1, item 3, item 2, item 1.
    std::vector<eng::MenuItem*> items;
    for (const auto* list : {addButtons, itemButtons}) {
        for (int i = 2; i >= 0; --i) {
            if (list[i]) items.push_back(list[i].get());
        }
    }
    auto menu = eng::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu.get(), 99);
}

void ZimbleItem::doItem1() { toggleItem(0); }
void ZimbleItem::doItem2() { toggleItem(1); }
void ZimbleItem::doItem3() { toggleItem(2); }

// With 500 coins, a first tap on the second item leaves 300 coins and a count of 1; the next tap
// returns to 500 and 0. With 199 coins and none held, only the popup appears.
void ZimbleItem::toggleItem(int index) {
    eng::AudioEngine::shared().playEffect("sound/click.mp3");
    ZimbleUser* user = ZimbleUser::sharedUser();
    const int price = kItems[index].price;
    // Being a reference, it already shows the new count when the look is chosen below.
    int& held = heldCount(index);
    if (held >= 1) {
        user->coin += price;
        --held;
    } else if (user->coin < price) {
        showNotEnoughPopUp();
    } else {
        ++held;
        user->coin -= price;
    }
    // The look is set after the menu has let go of the button, so it stays: on while held.
    if (eng::MenuItemImage* b = button(index)) {
        if (held >= 1) {
            // The count is at least 1 here, so the override keeps the "on" image.
            b->unselected();
        } else {
            b->selected();
        }
    }
    // Runs after the coins have changed, so the owner can read the new balance.
    if (owner) owner->updateCoin();
    user->writeFile();
}

void ZimbleItem::showNotEnoughPopUp() {
    const std::string text = ZimbleLanguage::sharedLanguage()->getText("common.notenough.text");
    ZimbleCommon::showPopup(text.c_str(), 18, this, nullptr, [](eng::Node*, eng::Node* board) {
        board->removeFromParentAndCleanup();
    });
}

// Null when that row's button could not be created, so callers check before use.
eng::MenuItemImage* ZimbleItem::button(int index) const {
    eng::MenuItemImage* const buttons[3] = {item1Button, item2Button, item3Button};
    return buttons[index];
}

void ZimbleItem::dumpFields(Json::Value& out) const {
    Json::Value items(Json::arrayValue);
    for (int i = 0; i < 3; ++i) {
        Json::Value item;
        const eng::MenuItemImage* b = button(i);
        item["button"] = b != nullptr;
        item["selected"] = b && b->isSelected();
        item["held"] = heldCount(i);
        item["price"] = kItems[i].price;
        items.append(item);
    }
    out["items"] = items;
    out["owner"] = owner != nullptr;
}
