#pragma once

#include "Classes/ZimbleRankLayer.h"

namespace eng {
class Scene;
class LabelTTF;
class MenuItemImage;
}  // namespace eng
class ZimbleOption;

// The main menu: the first screen, and where a finished game returns. For now it shows the
// background, the title and the Classic and Blitz buttons.
class ZimbleMenu : public ZimbleRankLayer {
  public:
    // A new scene holding a new menu as its child with z 0 and tag 0.
    static eng::RefPtr<eng::Scene> scene();
    ZimbleMenu();

    // The opening music plays while the menu is on the stage.
    void onEnter() override;
    void onExit() override;

    // Start a game of either mode, replacing the menu.
    void doClassic();
    void doBlitz();
    // Shows the profile's online ranks on the rank labels that exist.
    void setRank();

    const char* className() const override { return "ZimbleMenu"; }
    void dumpFields(Json::Value& out) const override;

    ZimbleOption* optionLayer = nullptr;
    eng::MenuItemImage* optionItem = nullptr;
    eng::LabelTTF* classicRankLabel = nullptr;
    eng::LabelTTF* blitzRankLabel = nullptr;
    eng::LabelTTF* coinLabel = nullptr;
    eng::Node* itemPanel = nullptr;

  protected:
    ~ZimbleMenu() override = default;

  private:
    // A mode button's label at `position`.
    void addModeLabel(const char* key, eng::Vec2 position);
};
