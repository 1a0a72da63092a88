/*
 * Follows one touch at a time from press to release and activates the item under it at the end,
 * and also lays items out in a line. tracking_ says that a touch is held, while selected_ is the
 * item now looking pressed. The two are separate because selected_ may be null in mid-touch, when
 * the finger has slid off every item.
 */
#include "engine/input/menu.h"

#include "engine/input/menu_focus.h"

namespace eng {

Menu::Menu() {
    // Menus are what the keys' focus moves between.
    MenuFocus::install();
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(-128);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    ignoreAnchorPointForPosition(true);
    setPosition(Vec2(0, 0));
}

RefPtr<Menu> Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

RefPtr<Menu> Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto menu = RefPtr<Menu>::adopt(new Menu());
    menu->initWithItems(items);
    return menu;
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    for (MenuItem* item : items)
        if (item) addChild(item);
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const auto& kids = children();
    // Later children are tried first, so where two items overlap the later one gets the touch.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // In the item's own space its box starts at (0, 0), wherever the item sits in the menu.
        const Vec2 local = item->convertToNodeSpace(touch->location());
        const Size s = item->contentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second finger is refused while the first is held, so it cannot replace the selection.
    if (tracking_ || !enabled_) return false;
    // A hidden ancestor hides the menu too, though the menu's own flag may still say visible.
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selected_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* item = itemForTouch(touch);
    if (item == selected_.get()) return;
    if (selected_) selected_->unselected();
    // Null here keeps the touch tracked: sliding back onto an item selects it again, and a release
    // outside activates nothing.
    selected_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    // The state is cleared and the item held locally before its handler runs, so a handler that
    // removes the item or makes the menu exit finds no touch in progress.
    RefPtr<MenuItem> item = std::move(selected_);
    selected_ = nullptr;
    if (item) {
        // Unselect first: the handler may put its item back into the pressed look.
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // The touch stays tracked, but its release can no longer activate the removed item.
    if (child && child == selected_.get()) selected_ = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    if (tracking_ && selected_) selected_->unselected();
    tracking_ = false;
    selected_ = nullptr;
    Layer::onExit();
}

// Heights 40 and 20 with padding 10 total 70, so y starts at 35; the centres land at 15 and -25.
// Hidden children take up room as well.
void Menu::alignItemsVerticallyWithPadding(float padding) {
    float total = 0;
    int count = 0;
    for (const auto& c : children()) {
        total += c->contentSize().height * c->scaleY();
        ++count;
    }
    if (count == 0) return;
    total += padding * static_cast<float>(count - 1);
    float y = total / 2;
    for (const auto& c : children()) {
        const float h = c->contentSize().height * c->scaleY();
        c->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

// Works from the left edge: widths 40 and 20 with padding 10 start at -35 and give centres -15 and
// 25.
void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float total = 0;
    int count = 0;
    for (const auto& c : children()) {
        total += c->contentSize().width * c->scaleX();
        ++count;
    }
    if (count == 0) return;
    total += padding * static_cast<float>(count - 1);
    float x = -total / 2;
    for (const auto& c : children()) {
        const float w = c->contentSize().width * c->scaleX();
        c->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

}  // namespace eng
