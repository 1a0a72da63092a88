#include "engine/input/menu_focus.h"

#include <algorithm>

#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"

namespace eng {

namespace {

void collect(Node* node, std::vector<MenuItem*>& out, bool& modal) {
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<Menu*>(node)) {
        if (!menu->isEnabled() || !menu->isKeyFocusable()) return;
        if (menu->isKeyModal()) {
            out.clear();
            modal = true;
        }
        for (const RefPtr<Node>& child : menu->children()) {
            auto* item = dynamic_cast<MenuItem*>(child.get());
            if (item && item->isVisible() && item->isEnabled()) out.push_back(item);
        }
        return;
    }
    for (const RefPtr<Node>& child : node->children()) collect(child.get(), out, modal);
}

}  // namespace

MenuFocus& MenuFocus::shared() {
    static MenuFocus focus;
    return focus;
}

void MenuFocus::install() {
    KeyDispatcher& keys = Director::shared().keyDispatcher();
    if (!keys.focus()) keys.setFocus(&shared());
}

std::vector<MenuItem*> MenuFocus::chain(bool* modal) {
    std::vector<MenuItem*> items;
    bool isModal = false;
    if (Scene* scene = Director::shared().runningScene()) collect(scene, items, isModal);
    if (modal) *modal = isModal;
    return items;
}

bool MenuFocus::refresh(bool* modal) {
    chain_ = chain(modal);
    // A focused button that is out of reach now loses its look.
    if (focused_ && std::find(chain_.begin(), chain_.end(), focused_.get()) == chain_.end())
        setFocused(nullptr);
    return !chain_.empty();
}

bool MenuFocus::handle(Key key) {
    if (chain_.empty()) return false;
    auto at = std::find(chain_.begin(), chain_.end(), focused_.get());
    if (!focused_ || at == chain_.end()) {
        // The first key only shows where the focus is.
        setFocused(chain_.front());
        return true;
    }
    if (key == Key::Return || key == Key::Space) {
        // Pressed as a tap presses it: the pressed look, the release, then the handler (which
        // may leave the item in its selected look, or replace the scene).
        RefPtr<MenuItem> item = focused_;
        item->selected();
        item->unselected();
        item->activate();
        return true;
    }
    long n = long(chain_.size());
    long i = long(at - chain_.begin());
    bool back = key == Key::Left || key == Key::Up;
    setFocused(chain_[size_t((i + (back ? n - 1 : 1)) % n)]);
    return true;
}

void MenuFocus::clear() {
    setFocused(nullptr);
    chain_.clear();
}

void MenuFocus::setFocused(MenuItem* item) {
    if (focused_.get() == item) return;
    if (focused_) focused_->setKeyFocused(false);
    focused_ = RefPtr<MenuItem>(item);
    if (focused_) focused_->setKeyFocused(true);
}

}  // namespace eng
