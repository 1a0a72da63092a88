#pragma once

#include <string>

#include "engine/scene/layer.h"

namespace eng {
class Scene;
class Sprite;
class Menu;
class MenuItemImage;
class LabelTTF;
}  // namespace eng

// Which face the panel shows: the main menu's options, or the pause panel of a running game.
enum tagOptionType : int { OptionMenu = 0, OptionPause = 1 };

// The options panel (music and sound toggles, support link) that the main menu opens over
// itself, and the pause panel of a game (the toggles, resume, restart, main menu, tutorial).
// The opener adds it at z 999; the panel is a child of its owner and does not retain it.
class ZimbleOption : public eng::Layer {
  public:
    // A new scene holding one panel; the game itself adds panels to its own layers instead.
    static eng::RefPtr<eng::Scene> scene(tagOptionType type, eng::Layer* owner);
    // Any non-zero type builds the pause panel.
    ZimbleOption(tagOptionType type, eng::Layer* owner);

    // Both faces.
    void doMusicToggle();
    void doSoundToggle();
    // Options only: a mail to the support address.
    void doSupport();
    // Pause only.
    void doBack();
    void doHelp();
    void doMenuConfirm();
    void doRestartConfirm();
    void doMenu();
    void doRestart();
    void clearMenu();

    // The pause panel takes every touch that its buttons leave, so that nothing under the
    // shade (the hint button, the board) reacts while the game is paused.
    bool onTouchBegan(eng::Touch* touch) override;

    const char* className() const override { return "ZimbleOption"; }
    void dumpFields(Json::Value& out) const override;

    tagOptionType optionType = OptionMenu;
    eng::Layer* owner = nullptr;
    eng::Sprite* confirmBoard = nullptr;
    eng::Menu* confirmMenu = nullptr;
    eng::LabelTTF* confirmLabel = nullptr;
    eng::MenuItemImage* musicItem = nullptr;
    eng::MenuItemImage* soundItem = nullptr;

  protected:
    ~ZimbleOption() override = default;

  private:
    void setupMenus0();
    void setupMenus1();
    // The music and sound toggles with the looks that the profile's volumes call for.
    eng::RefPtr<eng::MenuItemImage> makeMusicItem();
    eng::RefPtr<eng::MenuItemImage> makeSoundItem();
    // Shows the confirmation whose yes button runs `onYes`, unless one is shown; `what` names
    // the button it answers.
    void showConfirm(const char* what, void (ZimbleOption::*onYes)());
    // The normal pictures the toggles show now, and which button the open confirmation
    // answers ("menu", "restart"), for the dump.
    std::string musicImage, soundImage, confirmFor;
};
