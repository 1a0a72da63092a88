#pragma once

#include <functional>
#include <string>

#include "engine/scene/node.h"

namespace eng {

class Sprite;

// Something a menu can select and activate. Anchor at the centre; hit tests use the content
// box in the item's own space.
class MenuItem : public Node {
  public:
    using Callback = std::function<void(Node* sender)>;

    static RefPtr<MenuItem> create(Callback callback);

    // The pressed look (and back). Overrides must call the base.
    virtual void selected();
    virtual void unselected();
    // Calls the callback with this item when enabled.
    virtual void activate();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The keys' focus look: the item grows a little while the keys' focus is on it.
    void setKeyFocused(bool focused);
    bool isKeyFocused() const { return keyFocused_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // The content box in the parent's space (for layout and hit tests).
    Rect rect() const;

    const char* className() const override { return "MenuItem"; }
    void dumpFields(Json::Value& out) const override;

  protected:
    MenuItem();
    bool selected_ = false;
    bool enabled_ = true;
    bool keyFocused_ = false;
    float unfocusedScale_ = 1;
    Callback callback_;
};

// An item shown by sprites: the normal look, the pressed look (shown while selected) and an
// optional disabled look. The sprites become the item's children; the content size is the
// normal sprite's.
class MenuItemSprite : public MenuItem {
  public:
    static RefPtr<MenuItemSprite> create(Sprite* normal, Sprite* selected, Callback callback,
                                         Sprite* disabled = nullptr);

    void setNormalImage(Sprite* s);
    void setSelectedImage(Sprite* s);
    void setDisabledImage(Sprite* s);
    Sprite* normalImage() const { return normal_; }
    Sprite* selectedImage() const { return selectedImage_; }
    Sprite* disabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    const char* className() const override { return "MenuItemSprite"; }

  protected:
    MenuItemSprite() = default;
    void updateLook();

  private:
    void replaceImage(Sprite*& slot, Sprite* s);
    Sprite* normal_ = nullptr;  // children; the item holds them
    Sprite* selectedImage_ = nullptr;
    Sprite* disabled_ = nullptr;
};

// An item from picture files (through the search paths) or sprites.
class MenuItemImage : public MenuItemSprite {
  public:
    // Null and a log line when the normal picture can't be loaded; a missing selected picture
    // leaves the normal look on when pressed (with a log line).
    static RefPtr<MenuItemImage> create(const std::string& normalFile,
                                        const std::string& selectedFile, Callback callback);
    static RefPtr<MenuItemImage> createWithSprites(Sprite* normal, Sprite* selected,
                                                   Callback callback);
    const char* className() const override { return "MenuItemImage"; }

  protected:
    MenuItemImage() = default;
};

}  // namespace eng
