// Every picture of the game screens lies wholly on the 320 x 512 screen at both densities, and
// nothing of the pieces shows above the board's top edge, where only the frame belongs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "Classes/ZimbleCursor.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleUser.h"
#include "engine/input/key_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_batch_node.h"
#include "tests/game/game_world.h"
#include "tests/look/look_world.h"

namespace {

// The board's top edge as the player sees it: the lowest point of the frame's rim above the
// cells (the background's opaque parts just above the cells' top, y 423), in the board's
// columns.
float rimBottom(ZimbleScene* game) {
    float lowest = 512;
    for (const auto& child : game->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
        if (!sprite || sprite->frameName().find("_background.png") == std::string::npos) continue;
        for (const look::VisiblePoint& p : look::ownVisiblePoints(sprite)) {
            if (p.at.x >= 0 && p.at.x <= 320 && p.at.y > 410 && p.at.y < 440)
                lowest = std::min(lowest, p.at.y);
        }
    }
    return lowest;
}

// Names of the nodes that draw outside the screen, with how far they reach.
std::string offScreen(eng::Node* root) {
    struct Reach {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        long count = 0;
    };
    std::map<std::string, Reach> outside;
    for (const look::VisiblePoint& p : look::visiblePoints(root)) {
        if (p.at.x >= 0 && p.at.x <= 320 && p.at.y >= 0 && p.at.y <= 512) continue;
        Reach& r = outside[p.node];
        r.minX = std::min(r.minX, p.at.x);
        r.maxX = std::max(r.maxX, p.at.x);
        r.minY = std::min(r.minY, p.at.y);
        r.maxY = std::max(r.maxY, p.at.y);
        ++r.count;
    }
    std::ostringstream text;
    for (const auto& [name, r] : outside) {
        text << name << ": " << r.count << " texels, x " << r.minX << ".." << r.maxX << ", y "
             << r.minY << ".." << r.maxY << "\n";
    }
    return text.str();
}

const char* modeName(tagGameMode mode) { return mode == ModeClassic ? "Classic" : "Blitz"; }

eng::Scene* running() { return eng::Director::shared().runningScene(); }

TEST(ScreenBounds, EveryPictureOfEveryGameScreenIsOnTheScreen) {
    for (int density : look::kDensities) {
        for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
            SCOPED_TRACE(std::string(modeName(mode)) + " at " + std::to_string(density) + "x");
            ASSERT_TRUE(look::launchAt(density)) << "the art of this density is not built";
            const std::string shot =
                std::string(modeName(mode)) + "_" + std::to_string(density) + "x";

            // The opening card or popup at rest over the board.
            eng::Director::shared().runWithScene(ZimbleScene::sceneWithGameMode(mode));
            world::frames(45);
            EXPECT_EQ(offScreen(running()), "") << "opening";
            look::keepShot(running(), density, shot + "_opening");

            // In play, with the energy glow, (Blitz) the multiplier badge at its top value, the
            // keys' cursor and a selected piece in the left column, which stands 1 point over
            // the screen's edge.
            world::frames(120);
            auto* game = dynamic_cast<ZimbleScene*>(running()->getChildByTag(0));
            ASSERT_NE(game, nullptr);
            ASSERT_FALSE(game->frozen);
            // The first arrow shows the cursor on column 3, three more take it to column 0.
            for (int i = 0; i < 4; ++i)
                eng::Director::shared().keyDispatcher().dispatchKey(eng::Key::Left);
            ASSERT_NE(game->keyCursor, nullptr);
            ASSERT_TRUE(game->keyCursor->isShown());
            ASSERT_EQ(game->keyCursor->column(), 0);
            ASSERT_NE(game->heads[0][3], nullptr);
            game->heads[0][3]->focus();
            ASSERT_NE(game->blazingSprite, nullptr);
            game->blazingSprite->setVisible(true);
            if (mode == ModeBlitz) {
                game->multiple = 9;
                game->setMultiple();
                ASSERT_NE(game->multipleBadge, nullptr);
                ASSERT_TRUE(game->multipleBadge->isVisible());
            }
            world::frames(40);
            // The selection's squash-and-stretch comes back to this look every 0.45 s.
            game->heads[0][3]->setScale(1);
            EXPECT_EQ(offScreen(running()), "") << "in play";
            look::keepShot(running(), density, shot + "_in_play");

            // The summary of a new best, with every value and the award shown.
            game = world::startGame(mode);
            ASSERT_NE(game, nullptr);
            ZimbleUser::sharedUser()->mode1Best = ZimbleUser::sharedUser()->mode2Best = 9000;
            game->score = 12000;
            game->showStatistics();
            world::frames(4 * 60);
            EXPECT_EQ(offScreen(running()), "") << "summary";
            look::keepShot(running(), density, shot + "_summary");
        }
    }
}

// A clear along the top row brings new pieces in from above the board; while they fall, the
// strip above the board's top edge looks the same with and without the pieces.
TEST(ScreenBounds, IncomingPiecesStayBelowTheBoardsTopEdge) {
    for (int density : look::kDensities) {
        for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
            SCOPED_TRACE(std::string(modeName(mode)) + " at " + std::to_string(density) + "x");
            ASSERT_TRUE(look::launchAt(density));
            ZimbleScene* game = world::startGame(mode);
            ASSERT_NE(game, nullptr);
            world::settle(game);
            const float edge = rimBottom(game);
            ASSERT_GT(edge, 410) << "no rim found";
            world::setBoard(game, world::shapeBoard({{2, 7}, {3, 7}, {4, 7}}, 1));
            int framesWithIncoming = 0;
            for (int frame = 0; frame < 60; ++frame) {
                world::frames(1);
                bool incoming = false;
                for (int c = 0; c < 8; ++c) {
                    ZimbleHead* p = game->heads[c][7];
                    if (p && p->position().y + 20 > edge) incoming = true;
                }
                if (!incoming) continue;
                ++framesWithIncoming;
                // At the art's own density and at the in-between scales of a resized window.
                for (float scale : {float(density), density * 0.75f, density * 1.3f}) {
                    // The strip above the rim's lowest point, less what smoothing blurs across
                    // it: one texel of the art and the pixel row that straddles it.
                    const float bottom = edge + 1.0f / density + 1 / scale;
                    const eng::Rect aboveBoard(0, bottom, 320, 512 - bottom);
                    SDL_Surface* with = look::render(running(), scale);
                    game->pieceBatch->setVisible(false);
                    SDL_Surface* without = look::render(running(), scale);
                    game->pieceBatch->setVisible(true);
                    EXPECT_EQ(look::differingPixels(with, without, scale, aboveBoard), 0)
                        << "frame " << frame << ", " << scale << " pixels per point";
                    SDL_FreeSurface(with);
                    SDL_FreeSurface(without);
                }
            }
            EXPECT_GE(framesWithIncoming, 3) << "no piece came in from above";
        }
    }
}

}  // namespace
