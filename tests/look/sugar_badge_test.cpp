// A piece's sugar badge, a twelfth of the piece's area at most, still reads at 1 pixel per
// point: most of its box is solid drawing.
#include <gtest/gtest.h>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleScene.h"
#include "engine/scene/sprite.h"
#include "tests/game/game_world.h"
#include "tests/look/look_world.h"

namespace {

ZimbleHead* pieceWithSugar(ZimbleScene* game) {
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            if (game->heads[c][r] && game->heads[c][r]->sugarSprite) return game->heads[c][r];
        }
    }
    return nullptr;
}

TEST(SugarBadge, FillsMostOfItsBoxAtOnePixelPerPoint) {
    ASSERT_TRUE(look::launchAt(1));
    ZimbleHead* piece = nullptr;
    // About one board in seven has no sugar; a few boards are plenty.
    for (int game = 0; game < 20 && !piece; ++game)
        piece = pieceWithSugar(world::startGame(ModeClassic));
    ASSERT_NE(piece, nullptr) << "no board with a sugar badge";
    eng::Sprite* badge = piece->sugarSprite;
    const eng::Size box = badge->contentSize();
    const float side = box.width * badge->scaleX();
    ASSERT_NEAR(side, 12, 0.5) << "the badge's size on the piece";
    // Solid texels (at least half opaque) of the frame's box, one texel a point of the frame.
    const auto solid = look::ownVisiblePoints(badge, 128);
    const float share = static_cast<float>(solid.size()) / (box.width * box.height);
    EXPECT_GE(share, 0.6f) << "of the badge's box is solid drawing";
}

}  // namespace
