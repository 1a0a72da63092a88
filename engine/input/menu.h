#pragma once

#include <initializer_list>
#include <vector>

#include "engine/input/menu_item.h"
#include "engine/scene/layer.h"

namespace eng {

// A layer of menu items. It takes targeted touches at priority -128 (before the board's
// pieces) and swallows the ones it claims: a touch that begins on a visible, enabled item
// selects it, moves follow the finger from item to item, and the release unselects the item
// and then activates it (so a handler may leave its item in the pressed look). Sits at (0, 0).
class Menu : public Layer {
  public:
    static RefPtr<Menu> create(std::initializer_list<MenuItem*> items = {});
    static RefPtr<Menu> createWithArray(const std::vector<MenuItem*>& items);

    // Lays the items out in a column (or row) centred on the menu's origin.
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontallyWithPadding(float padding);
    // While disabled the menu claims no touches.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    MenuItem* selectedItem() const { return selected_; }
    // Whether the keys can reach this menu's items (on by default), and whether this menu
    // takes the keys from every menu drawn before it (a panel or a question over a screen).
    void setKeyFocusable(bool on) { keyFocusable_ = on; }
    bool isKeyFocusable() const { return keyFocusable_; }
    void setKeyModal(bool on) { keyModal_ = on; }
    bool isKeyModal() const { return keyModal_; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

    const char* className() const override { return "Menu"; }

  protected:
    Menu();
    bool initWithItems(const std::vector<MenuItem*>& items);
    // The topmost visible, enabled item under `touch`, or null.
    MenuItem* itemForTouch(Touch* touch) const;

  private:
    RefPtr<MenuItem> selected_;
    bool tracking_ = false;
    bool enabled_ = true;
    bool keyFocusable_ = true;
    bool keyModal_ = false;
};

}  // namespace eng
