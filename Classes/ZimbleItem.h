#pragma once

#include "engine/scene/layer.h"

namespace eng {
class Scene;
class MenuItemImage;
}  // namespace eng
class ZimbleMenu;

// The item shop on the main menu: three power-ups for the next game, each bought with coins by
// a tap and returned (refunded) by the next. An item button shows its on picture while the
// item is held and its selected (off) look while it is not.
class ZimbleItem : public eng::Layer {
  public:
    // A new scene node holding a new shop as its child with tag 0 (the menu adds the node).
    static eng::RefPtr<eng::Scene> scene();
    ZimbleItem();

    // Buy the item, or return one held; the item buttons and the add buttons beside them.
    void doItem1();
    void doItem2();
    void doItem3();
    // The popup that says the coins do not suffice, on this layer; it goes by itself.
    void showNotEnoughPopUp();

    const char* className() const override { return "ZimbleItem"; }
    void dumpFields(Json::Value& out) const override;

    eng::MenuItemImage* item1Button = nullptr;
    eng::MenuItemImage* item2Button = nullptr;
    eng::MenuItemImage* item3Button = nullptr;
    // The menu that shows the shop (told of every coin change); set by it, not retained.
    ZimbleMenu* owner = nullptr;

  protected:
    ~ZimbleItem() override = default;

  private:
    // Buys or returns item `index` (0..2): the shared body of the three handlers.
    void toggleItem(int index);
    eng::MenuItemImage* button(int index) const;
};
