#pragma once

#include <vector>

#include "engine/base/ref.h"
#include "engine/input/key_dispatcher.h"

namespace eng {

class MenuItem;

// The keys' focus among the buttons of the running scene. The menus on the stage form one
// chain of buttons (in drawing order, each menu's items in their order); a modal menu drops
// every button drawn before it. The first arrow or Return shows the focus on the first
// button; later arrows move it along the chain (left and up back, right and down on, round
// at the ends); Return or Space presses the focused button as a tap would.
class MenuFocus : public KeyFocus {
  public:
    // The one keeper, handed to the director's key dispatcher when the first menu is made.
    static MenuFocus& shared();
    static void install();

    bool refresh(bool* modal) override;
    bool handle(Key key) override;
    void clear() override;

    MenuItem* focusedItem() const { return focused_.get(); }
    // The buttons the keys reach now, and whether a modal menu limits them.
    static std::vector<MenuItem*> chain(bool* modal);

  private:
    void setFocused(MenuItem* item);
    RefPtr<MenuItem> focused_;
    std::vector<MenuItem*> chain_;
};

}  // namespace eng
