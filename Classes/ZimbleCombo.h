#pragma once

#include "engine/base/types.h"
#include "engine/scene/layer.h"

namespace eng {
class Sprite;
class SpriteBatchNode;
}  // namespace eng

// Draws the combo number on the board: up to three digits and the word, children of the
// scene's combo batch. The layer itself only holds them and is never put on the stage.
class ZimbleCombo : public eng::Layer {
  public:
    static eng::RefPtr<ZimbleCombo> create(eng::SpriteBatchNode* batch);
    explicit ZimbleCombo(eng::SpriteBatchNode* batch);

    // Shows `n` near `point`; digits that did not change since the last number hold and fade
    // while the changed ones pop.
    void showCombo(eng::Vec2 point, int n);

    const char* className() const override { return "ZimbleCombo"; }
    void dumpFields(Json::Value& out) const override;

    eng::SpriteBatchNode* comboBatch = nullptr;  // the scene's, not owned
    int lastShown = 0;
    eng::Sprite* hundredsSprite = nullptr;
    eng::Sprite* tensSprite = nullptr;
    eng::Sprite* onesSprite = nullptr;
    eng::Sprite* wordSprite = nullptr;

  protected:
    ~ZimbleCombo() override = default;
};
