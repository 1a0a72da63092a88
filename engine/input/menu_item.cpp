/*
 * Keeps the pressed, enabled and key-focus state of a pressable node and turns it into what the
 * player sees. The base item just stores flags, scales itself for key focus and runs its callback.
 * The sprite item adds up to three child sprites, and each change of flag or picture ends in
 * updateLook(), which picks the one to show. The picture-file item loads its sprites and then goes
 * through the same setters.
 */
#include "engine/input/menu_item.h"

#include "engine/base/log.h"
#include "engine/scene/sprite.h"

namespace eng {

MenuItem::MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

RefPtr<MenuItem> MenuItem::create(Callback callback) {
    auto item = RefPtr<MenuItem>::adopt(new MenuItem());
    item->callback_ = std::move(callback);
    return item;
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this);  // the handler may remove the item
    // A copy is called, since the handler may replace callback_ on this item, which would destroy
    // the function while it runs.
    Callback cb = callback_;
    cb(this);
}

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

// The anchor is a fraction of the size: at position (100, 50) with size 40 x 20 and anchor (0.5,
// 0.5) the box starts at (80, 40). The item's own scale is not applied.
Rect MenuItem::rect() const {
    const Size s = contentSize();
    const Vec2 a = anchorPoint();
    return Rect(position().x - s.width * a.x, position().y - s.height * a.y, s.width, s.height);
}

void MenuItem::dumpFields(Json::Value& out) const {
    out["selected"] = selected_;
    out["enabled"] = enabled_;
    out["keyFocused"] = keyFocused_;
}

void MenuItem::setKeyFocused(bool focused) {
    constexpr float kFocusScale = 1.12f;
    // A second call with true would otherwise save the enlarged scale as the unfocused one, and
    // the item would stay too big.
    if (focused == keyFocused_) return;
    keyFocused_ = focused;
    if (focused) {
        unfocusedScale_ = scale();
        setScale(unfocusedScale_ * kFocusScale);
    } else if (scale() == unfocusedScale_ * kFocusScale) {
        // Left alone if something else has set the scale meanwhile.
        setScale(unfocusedScale_);
    }
}

// Null is accepted for the selected and disabled sprites; updateLook() then falls back to the
// normal one.
RefPtr<MenuItemSprite> MenuItemSprite::create(Sprite* normal, Sprite* selected, Callback callback,
                                              Sprite* disabled) {
    if (!normal) {
        logWarning("MenuItemSprite: no normal image");
        return nullptr;
    }
    auto item = RefPtr<MenuItemSprite>::adopt(new MenuItemSprite());
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setCallback(std::move(callback));
    return item;
}

// Works on whichever of the three sprite fields the caller passes by reference. Null empties the
// slot.
void MenuItemSprite::replaceImage(Sprite*& slot, Sprite* s) {
    if (slot == s) return;
    if (slot) removeChild(slot, true);
    slot = s;
    if (s) {
        // A node has one parent, so the sprite leaves its old one before addChild(). Passing false
        // moves it without the cleanup that the replaced sprite gets above.
        if (s->parent()) s->removeFromParentAndCleanup(false);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(Vec2(0, 0));
        addChild(s);
    }
}

void MenuItemSprite::setNormalImage(Sprite* s) {
    replaceImage(normal_, s);
    // The normal sprite alone sets the size; clearing it keeps the last size, so rect() stays as
    // it was.
    if (s) setContentSize(s->contentSize());
    updateLook();
}

void MenuItemSprite::setSelectedImage(Sprite* s) {
    replaceImage(selectedImage_, s);
    updateLook();
}

void MenuItemSprite::setDisabledImage(Sprite* s) {
    replaceImage(disabled_, s);
    updateLook();
}

void MenuItemSprite::selected() {
    // The base sets the flag first because updateLook() reads it.
    MenuItem::selected();
    updateLook();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateLook();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateLook();
}

// Disabled outranks selected: a disabled item that is also selected shows the disabled sprite, or
// the normal one if there is none, and not the selected one.
void MenuItemSprite::updateLook() {
    Sprite* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_)
        shown = selectedImage_;
    for (Sprite* s : {normal_, selectedImage_, disabled_})
        if (s) s->setVisible(s == shown);
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalFile,
                                            const std::string& selectedFile, Callback callback) {
    auto normal = Sprite::create(normalFile);
    if (!normal) {
        logWarning("MenuItemImage: can't load normal image %s", normalFile.c_str());
        return nullptr;
    }
    RefPtr<Sprite> selected;
    if (!selectedFile.empty()) {
        selected = Sprite::create(selectedFile);
        if (!selected)
            logWarning("MenuItemImage: can't load selected image %s", selectedFile.c_str());
    }
    // The local references keep both sprites alive until the item has added them as children.
    return createWithSprites(normal.get(), selected.get(), std::move(callback));
}

RefPtr<MenuItemImage> MenuItemImage::createWithSprites(Sprite* normal, Sprite* selected,
                                                       Callback callback) {
    if (!normal) {
        logWarning("MenuItemImage: no normal image");
        return nullptr;
    }
    // Built here rather than through MenuItemSprite::create(), which would make an object of the
    // base class.
    auto item = RefPtr<MenuItemImage>::adopt(new MenuItemImage());
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setCallback(std::move(callback));
    return item;
}

}  // namespace eng
