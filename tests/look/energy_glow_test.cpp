// Energy mode's glow lights the screen's edges and the interface, and leaves the cells' colours
// as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Classes/ZimbleScene.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/game/game_world.h"
#include "tests/look/look_world.h"

namespace {

// Returns the biggest gap in a single channel rather than an average, so a shift in one channel is
// not diluted by the others: (100, 100, 100) against (101, 97, 100) gives 3.
double largestChannelDifference(const look::Rgb& a, const look::Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Renders one scene twice, with blazingSprite hidden and then shown, at each density and in both
// modes. The cells must hardly change while the strip above them must, so neither an unseen glow
// nor one that tints the board passes.
TEST(EnergyGlow, LeavesEveryCellsColourAndLightsTheInterface) {
    for (int density : look::kDensities) {
        for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
            SCOPED_TRACE(std::string(mode == ModeClassic ? "Classic" : "Blitz") + " at " +
                         std::to_string(density) + "x");
            ASSERT_TRUE(look::launchAt(density));
            ZimbleScene* game = world::startGame(mode);
            ASSERT_NE(game, nullptr);
            world::settle(game);
            eng::Scene* scene = eng::Director::shared().runningScene();
            ASSERT_NE(game->blazingSprite, nullptr);
            // No frame is stepped between the two renders, so the sprite's visibility is the one
            // thing changed between them.
            game->blazingSprite->setVisible(false);
            SDL_Surface* plain = look::render(scene, density);
            game->blazingSprite->setVisible(true);
            SDL_Surface* glowing = look::render(scene, density);
            look::keepShot(glowing, std::string(mode == ModeClassic ? "Classic" : "Blitz") + "_" +
                                        std::to_string(density) + "x_energy");

            double worstCell = 0;
            for (int c = 0; c < 8; ++c) {
                for (int r = 0; r < 8; ++r) {
                    // The cell less a point at each side (the cells' own outline).
                    const eng::Vec2 centre = world::cellCentre(c, r);
                    // The left edge stops at 0 because meanColour does not clip to the picture.
                    // The width shrinks to match: a centre at x 16 covers 0 to 35, keeping its
                    // right edge.
                    const eng::Rect cell(std::max(0.0f, centre.x - 19), centre.y - 19,
                                         std::min(38.0f, centre.x + 19), 38);
                    worstCell = std::max(worstCell, largestChannelDifference(
                                                        look::meanColour(plain, density, cell),
                                                        look::meanColour(glowing, density, cell)));
                }
            }
            // Channels run from 0 to 255, so a mean may go from 120 to 121.5 but not to 121.6.
            EXPECT_LE(worstCell, 1.5) << "a cell's mean colour moves under the glow";

            // The glow itself shows: the strip behind the time bar and the panels warms up.
            const eng::Rect top(0, 424, 320, 88);
            EXPECT_GE(largestChannelDifference(look::meanColour(plain, density, top),
                                               look::meanColour(glowing, density, top)),
                      8)
                << "the glow does not show above the board";
            SDL_FreeSurface(plain);
            SDL_FreeSurface(glowing);
        }
    }
}

}  // namespace
