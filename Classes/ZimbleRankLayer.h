#pragma once

#include "engine/scene/layer.h"

namespace eng {
class Sprite;
class Menu;
class LabelTTF;
}  // namespace eng

// The base of the full-screen layers (menu, game, summary, tutorial, story): the back key
// puts up a confirmation that asks whether to quit the app.
class ZimbleRankLayer : public eng::Layer {
  public:
    ZimbleRankLayer();

    // Builds the quit confirmation (rebuilding it when one is already shown) and asks for
    // the "gameexit" advertisement.
    void keyBackClicked() override;
    // Yes: ends the director, then asks the activity to finish.
    void quitGame();
    // No: takes the confirmation away.
    void clearMenu();
    // Shows a received online rank; nothing on this layer.
    void setRank();

    const char* className() const override { return "ZimbleRankLayer"; }
    void dumpFields(Json::Value& out) const override;

    eng::Sprite* quitBoard = nullptr;
    eng::Menu* quitMenu = nullptr;
    eng::LabelTTF* quitLabel = nullptr;

  protected:
    ~ZimbleRankLayer() override = default;
};
