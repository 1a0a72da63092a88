// A new game: the first board, the items taken from the profile, the set-up of each mode, the
// board log, the text board of scripts and the dump.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleUser.h"
#include "desktop/app_factory.h"
#include "desktop/script_extensions.h"
#include "engine/base/log.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite_batch_node.h"
#include "tests/game/game_world.h"

namespace {

// True when the file can be opened for reading, which is all the tests need to see that a save
// took place.
bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

// A file that is missing or cannot be parsed is not reported here. A caller that expects 0 has to
// check for the file first, because an absent value also reads as 0.
Json::Value readProfileFile() {
    std::ifstream in(world::profilePath());
    Json::Value root;
    Json::Reader().parse(in, root);
    return root;
}

}  // namespace

TEST(ZimbleScene, NewBoardsNeverHoldALine) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        world::reset();
        // Seeded right before the scene is built, so the seed shown in the trace is enough to
        // build a failing board again.
        ZimbleRandom::seed(seed);
        // Odd seeds build Classic and even ones Blitz, 20 boards of each mode.
        auto scene = ZimbleScene::sceneWithGameMode(seed % 2 ? ModeClassic : ModeBlitz);
        auto* game = dynamic_cast<ZimbleScene*>(scene->getChildByTag(0));
        ASSERT_NE(game, nullptr);
        // An ASSERT, with the board as its message: one bad board is enough to stop, and the text
        // shows where the line is.
        ASSERT_FALSE(world::hasLine(game)) << world::boardText(game);
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                ZimbleHead* p = game->heads[c][r];
                ASSERT_NE(p, nullptr);
                EXPECT_GE(p->type, 1);
                EXPECT_LE(p->type, 7);
                EXPECT_EQ(p->specialType, -1);
                // The piece keeps its own column and row, which must agree with its place in the
                // grid, since both are used to find it.
                EXPECT_EQ(p->coor->x, c);
                EXPECT_EQ(p->coor->y, r);
                EXPECT_EQ(p->homePosition, world::cellCentre(c, r));
                // Pieces start at their home cell, so a new board has nothing falling or sliding
                // before the first frame.
                EXPECT_EQ(p->position(), p->homePosition);
                EXPECT_EQ(p->parent(), game->pieceBatch);
            }
        }
        // Exactly one child per cell: the batch holds the pieces and nothing besides them.
        EXPECT_EQ(game->pieceBatch->childrenCount(), 64u);
    }
}

TEST(ZimbleScene, BoardCornersAndGeometry) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    EXPECT_EQ(game->startingPoint(), eng::Vec2(19, 123));
    EXPECT_EQ(game->heads[0][0]->position(), eng::Vec2(19, 123));
    // Cells are 40 apart, so the far corner lies 7 x 40 = 280 from the first one both ways: 19 +
    // 280 = 299 and 123 + 280 = 403.
    EXPECT_EQ(game->heads[7][7]->position(), eng::Vec2(299, 403));
    EXPECT_EQ(BAR_Y_POSITION, 435);
    EXPECT_EQ(game->pieceBatch->zOrder(), -102);
    EXPECT_EQ(game->pieceBatch->capacity(), 100);
}

namespace {

// A new game layer, looked at before its first frame.
ZimbleScene* buildGame(tagGameMode mode, eng::RefPtr<eng::Scene>& holder) {
    // The holder keeps the scene alive for the caller, since the returned layer is a plain pointer
    // into it. Building a second game with the same holder lets go of the first, so the earlier
    // pointer must not be used after that.
    holder = ZimbleScene::sceneWithGameMode(mode);
    return dynamic_cast<ZimbleScene*>(holder->getChildByTag(0));
}

}  // namespace

TEST(ZimbleScene, ModesStartTheirOwnWay) {
    world::reset();
    eng::RefPtr<eng::Scene> holder;
    ZimbleScene* classic = buildGame(ModeClassic, holder);
    ASSERT_NE(classic, nullptr);
    // Looked at before any frame has run: play stays locked until the opening is over, in both
    // modes.
    EXPECT_TRUE(classic->frozen);
    EXPECT_EQ(classic->gameMode, ModeClassic);
    EXPECT_FLOAT_EQ(classic->gameTime, 50);
    // The last action starts at the same value as the clock, so no idle time has passed at the
    // start of a Classic game.
    EXPECT_FLOAT_EQ(classic->lastActionTime, 50);
    EXPECT_EQ(classic->level, 1);
    ASSERT_NE(classic->levelLabel, nullptr);
    EXPECT_EQ(classic->levelLabel->string(), "1");
    ASSERT_NE(classic->scoreLabel, nullptr);
    EXPECT_EQ(classic->scoreLabel->string(), "0");
    // The two modes show different things: Classic has a level label and no multiplier badge,
    // Blitz the reverse.
    EXPECT_EQ(classic->multipleBadge, nullptr);
    EXPECT_NE(classic->comboLayer, nullptr);
    EXPECT_EQ(classic->pieceBatch->parent(), classic);

    world::reset();
    ZimbleScene* blitz = buildGame(ModeBlitz, holder);
    ASSERT_NE(blitz, nullptr);
    EXPECT_TRUE(blitz->frozen);
    EXPECT_EQ(blitz->gameMode, ModeBlitz);
    EXPECT_FLOAT_EQ(blitz->gameTime, 0);
    EXPECT_EQ(blitz->levelLabel, nullptr);
    ASSERT_NE(blitz->multipleBadge, nullptr);
    // The badge is built with the game but stays hidden while the multiplier is still 1.
    EXPECT_FALSE(blitz->multipleBadge->isVisible());
    EXPECT_EQ(blitz->multiple, 1);
    ASSERT_NE(blitz->clearsPerSecond, nullptr);
    // All 200 counters have to start at zero, or clears that never happened would be counted.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(blitz->clearsPerSecond[i], 0);
}

TEST(ZimbleScene, TheGameOpensForPlayAfterItsOpening) {
    for (tagGameMode mode : {ModeClassic, ModeBlitz}) {
        world::reset();
        eng::RefPtr<eng::Scene> scene;
        ZimbleScene* game = buildGame(mode, scene);
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->frozen) << "frozen when built";
        // The scene is handed to the director after the first check, so the frozen state seen
        // above is that of the constructor and not of a running opening.
        eng::Director::shared().runWithScene(scene);
        // At sixty frames a second this is 2 s, which leaves half a second beyond the longest
        // opening.
        world::frames(120);  // the opening lasts at most 1.5 s
        EXPECT_FALSE(game->frozen);
    }
}

TEST(ZimbleScene, AllItemsAreUsedUpAndIconsLineUp) {
    world::reset();
    ZimbleUser* user = ZimbleUser::sharedUser();
    // One of each item, so a single game uses up the whole stock and the next one finds none.
    user->mode1Item1 = user->mode1Item2 = user->mode1Item3 = 1;
    // Removed so that the file found below is one written by starting the game.
    std::remove(world::profilePath().c_str());
    ZimbleScene* game = world::startGame(ModeClassic);
    // Each item has its own effect: the first raises the time factor from 1.0 to 1.1, the second
    // sets bombItem and the third fastItem.
    EXPECT_FLOAT_EQ(game->timeFactor, 1.1f);
    EXPECT_TRUE(game->bombItem);
    EXPECT_TRUE(game->fastItem);
    EXPECT_EQ(user->mode1Item1, 0);
    EXPECT_EQ(user->mode1Item2, 0);
    EXPECT_EQ(user->mode1Item3, 0);
    ASSERT_NE(game->itemIcon1, nullptr);
    ASSERT_NE(game->itemIcon2, nullptr);
    ASSERT_NE(game->itemIcon3, nullptr);
    // Icons are 51 apart, starting at 110, so three of them stand at 110, 161 and 212.
    EXPECT_EQ(game->itemIcon1->position(), eng::Vec2(110, 73));
    EXPECT_EQ(game->itemIcon2->position(), eng::Vec2(161, 73));
    EXPECT_EQ(game->itemIcon3->position(), eng::Vec2(212, 73));
    EXPECT_FLOAT_EQ(game->itemIcon1->scale(), 0.8f);
    ASSERT_TRUE(fileExists(world::profilePath())) << "the profile is saved";
    EXPECT_EQ(readProfileFile()["mode1_item1"].asInt(), 0);

    // Nothing is left for a second game: no icons and no save.
    std::remove(world::profilePath().c_str());
    world::reset();
    game = world::startGame(ModeBlitz);
    EXPECT_EQ(game->itemIcon1, nullptr);
    EXPECT_EQ(game->itemIcon2, nullptr);
    EXPECT_EQ(game->itemIcon3, nullptr);
    EXPECT_FLOAT_EQ(game->timeFactor, 1.0f);
    EXPECT_FALSE(game->bombItem);
    EXPECT_FALSE(game->fastItem);
    // Starting without items has nothing to take from the profile, so no file may appear.
    EXPECT_FALSE(fileExists(world::profilePath()));
}

TEST(ZimbleScene, IconsCloseUpToTheLeft) {
    struct Case {
        // The counts are what the profile holds before the game; the positions are where the icons
        // of the items in use should stand. With counts 0, 2 and 3, the second item moves into the
        // first place at 110 and the third into the next at 161.
        int item1, item2, item3;
        float x1, x2, x3;  // 0: no icon
    } cases[] = {
        {0, 0, 1, 0, 0, 110},
        {1, 0, 1, 110, 0, 161},
        {0, 2, 3, 0, 110, 161},
    };
    for (const Case& k : cases) {
        world::reset();
        ZimbleUser* user = ZimbleUser::sharedUser();
        user->mode1Item1 = k.item1;
        user->mode1Item2 = k.item2;
        user->mode1Item3 = k.item3;
        ZimbleScene* game = world::startGame(ModeClassic);
        // The three items are lined up in arrays, so that icon, expected place, starting count and
        // remaining count share one index.
        eng::Sprite* icons[3] = {game->itemIcon1, game->itemIcon2, game->itemIcon3};
        float xs[3] = {k.x1, k.x2, k.x3};
        int counts[3] = {k.item1, k.item2, k.item3};
        int left[3] = {user->mode1Item1, user->mode1Item2, user->mode1Item3};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            // An item with no stock gets no icon, and its count must stay at 0 and not fall to -1.
            if (xs[i] == 0) {
                EXPECT_EQ(icons[i], nullptr);
                EXPECT_EQ(left[i], 0);
                continue;
            }
            ASSERT_NE(icons[i], nullptr);
            EXPECT_FLOAT_EQ(icons[i]->position().x, xs[i]);
            // One game takes a single item of a kind, however many there are: a stock of 3 leaves
            // 2.
            EXPECT_EQ(left[i], counts[i] - 1) << "one used";
        }
        // The effect goes with the item and not with the place of its icon, so closing up to the
        // left must not change which effects are on.
        EXPECT_FLOAT_EQ(game->timeFactor, k.item1 > 0 ? 1.1f : 1.0f);
        EXPECT_EQ(game->bombItem, k.item2 > 0);
        EXPECT_EQ(game->fastItem, k.item3 > 0);
    }
}

TEST(ZimbleScene, PrintMatrixLogsTheBoardTopRowFirst) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    eng::takeLogLines();
    game->printMatrix();
    auto lines = eng::takeLogLines();
    ASSERT_EQ(lines.size(), 8u);
    // A cell is the kind in two digits and the state in brackets, such as "03(00)". Seven cells
    // are followed by a space and the last one is not, which the pattern spells out.
    const std::regex cell("^(0[1-7]\\(00\\) ){7}0[1-7]\\(00\\)$");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, cell)) << line;
    char first[8];
    // The first cell of the first line must be column 0 of row 7, which settles both the order of
    // the rows and the direction within a row.
    std::snprintf(first, sizeof first, "%02d(00)", game->heads[0][7]->type);
    EXPECT_EQ(lines[0].substr(0, 6), first);

    game->heads[3][0]->moveState = 2;
    ZimbleHead* gone = game->heads[0][0];
    gone->removeFromParentAndCleanup(true);
    game->heads[0][0] = nullptr;
    game->printMatrix();
    lines = eng::takeLogLines();
    ASSERT_EQ(lines.size(), 8u);
    // The marker for an empty cell is six characters wide like the others, so the columns after it
    // stay in place.
    EXPECT_EQ(lines[7].substr(0, 6), "-1(-1)") << "an empty cell";
    // Six characters and a space make 7 per cell, so column 3 begins at 21. Dropping the two
    // digits of the kind leaves the state, here 2.
    EXPECT_EQ(lines[7].substr(21, 6).substr(2), "(02)") << lines[7];
}

TEST(ZimbleScene, BoardTextSetsEveryCellAtRest) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    // Leaves a piece in focus on purpose: the new board must drop it, because the focused piece
    // belongs to the board being replaced.
    game->heads[2][2]->focus();
    const std::string rows =
        "1,2,3,4,5,6,7,g/b1,c2,1,2,3,4,5,6/7,1,2,3,4,5,6,7/1,2,3,4,5,6,7,1/"
        "2,3,4,5,6,7,1,2/3,4,5,6,7,1,2,3/4,5,6,7,1,2,3,4/5,6,7,1,2,3,b7,c7";
    world::setBoard(game, rows);
    EXPECT_EQ(game->focusedHead, nullptr);
    EXPECT_EQ(game->pieceBatch->childrenCount(), 64u);
    // A letter before the digit makes a special piece that keeps its kind: b1 is kind 1 with 101,
    // c2 is kind 2 with 102. The letter g stands alone and sets both fields to 103. The last
    // entry, (3,3), is the fourth cell of the fifth group, a plain 5.
    struct Expect {
        int c, r, type, special;
    } cells[] = {{0, 7, 1, -1},  {7, 7, 103, 103}, {0, 6, 1, 101}, {1, 6, 2, 102},
                 {6, 0, 7, 101}, {7, 0, 7, 102},   {3, 3, 5, -1}};
    for (const Expect& e : cells) {
        ZimbleHead* p = game->heads[e.c][e.r];
        EXPECT_EQ(p->type, e.type) << e.c << "," << e.r;
        EXPECT_EQ(p->specialType, e.special) << e.c << "," << e.r;
    }
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* p = game->heads[c][r];
            EXPECT_EQ(p->moveState, 0);
            EXPECT_EQ(p->touchState, 1);
            EXPECT_EQ(p->exchangeHead, nullptr);
            EXPECT_EQ(p->position(), world::cellCentre(c, r));
            // Board text describes kinds and special types alone, so no piece may come out with a
            // badge, even though a newly drawn board can have them.
            EXPECT_EQ(p->sugarSprite, nullptr);
            EXPECT_EQ(p->multipleSprite, nullptr);
            EXPECT_EQ(p->bombSprite, nullptr);
        }
    }
}

TEST(ZimbleScene, MalformedBoardTextChangesNothing) {
    // In order: an empty text, seven rows, nine cells in a row, a kind above 7, a bomb of such a
    // kind, a golden piece with a kind, an empty cell, a slash at the end that opens a ninth row,
    // and an unknown letter.
    const char* const bad[] = {
        "",
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/"
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1",
        "1,2,3,4,5,6,7,1,2/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/"
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1",
        "8,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/"
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1",
        "b8,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/"
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1",
        "g1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/"
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1",
        "1,2,3,4,5,6,7,/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/"
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1",
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/"
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/",
        "x,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/"
        "1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1/1,2,3,4,5,6,7,1",
    };
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    // One game serves for all the texts and is compared with this copy after each, so a text that
    // was applied halfway before being refused would be seen.
    const std::string before = world::boardText(game);
    for (const char* rows : bad) {
        std::string error;
        EXPECT_FALSE(game->setBoard(rows, &error)) << rows;
        EXPECT_FALSE(error.empty()) << rows;
        // The check works without a game and accepts a null error pointer when the reason is not
        // wanted.
        EXPECT_FALSE(ZimbleScene::checkBoard(rows, nullptr)) << rows;
        EXPECT_EQ(world::boardText(game), before);
    }
}

TEST(ZimbleScene, ScriptBoardCommand) {
    world::reset();
    ASSERT_NE(findScriptCommand("board"), nullptr) << "known before any application exists";
    // Cleared so that the command found next must have been registered by creating the
    // application.
    clearScriptCommands();
    auto app = createGameApplication();
    const ScriptExtension* board = findScriptCommand("board");
    ASSERT_NE(board, nullptr);
    std::string error;
    // Validation covers the number of arguments and the text itself, and needs no running game.
    // Running the command does need one, as the later check with the same valid board shows.
    EXPECT_FALSE(board->validate({}, error));
    EXPECT_FALSE(board->validate({"1,2"}, error));
    EXPECT_TRUE(board->validate({kDeadBoard}, error)) << error;
    error.clear();
    EXPECT_FALSE(board->run({kDeadBoard}, error)) << "outside a game";
    EXPECT_FALSE(error.empty());

    ZimbleScene* game = world::startGame(ModeBlitz);
    int score = game->score;
    // Empties the list of sounds, and the log after it, so that what follows belongs to the
    // command and not to the start of the game.
    world::playedEffects();
    eng::takeLogLines();
    EXPECT_TRUE(board->run({kDeadBoard}, error)) << error;
    EXPECT_EQ(world::boardText(game), kDeadBoard);
    EXPECT_EQ(game->score, score);
    EXPECT_TRUE(world::playedEffects().empty()) << "no sound";
    auto lines = eng::takeLogLines();
    ASSERT_EQ(lines.size(), 1u) << "one log line";
    EXPECT_EQ(lines[0].rfind("board", 0), 0u) << lines[0];
}

TEST(ZimbleScene, DumpHoldsTheFieldsAndTheBoard) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    // Starts the one swap that this board offers. No frame runs before the dump, so the two pieces
    // are caught in the middle of it.
    game->moveHead(game->heads[0][2], 2);
    Json::Value out;
    game->dumpFields(out);
    for (const char* field :
         {"gameMode",       "level",        "gameTime",      "timeFactor",    "playTime",
          "lastActionTime", "levelUpDelay", "gameOverDelay", "noMoveDelay",   "alertSoundTime",
          "alertBlinkTime", "hintTime",     "noMoreMove",    "levelUpShown",  "frozen",
          "gameOver",       "optionLayer",  "summaryLayer",  "signedIn",      "score",
          "combo",          "comboTime",    "multiple",      "multipleReady", "clearsPerSecond",
          "energyCount",    "energyTime",   "clearedCount",  "bombItem",      "fastItem",
          "itemIcon1",      "itemIcon2",    "itemIcon3",     "focusedHead",   "board",
          "profile",        "pieceBatch",   "specialBatch",  "comboBatch",    "comboLayer",
          "boardSprite",    "timeBar",      "clockSprite",   "blazingSprite", "scorePanel",
          "scoreLabel",     "sugarPanel",   "sugarLabel",    "levelLabel",    "multipleBadge",
          "multipleLabel"}) {
        // Presence is tested by itself because reading a missing key gives a null value: the check
        // of focusedHead below would pass even if the field had not been written.
        EXPECT_TRUE(out.isMember(field)) << field;
    }
    EXPECT_EQ(out["focusedHead"], Json::Value(Json::nullValue));
    EXPECT_TRUE(out["levelLabel"].asBool()) << "Classic shows its level";
    EXPECT_FALSE(out["multipleBadge"].asBool());
    EXPECT_FLOAT_EQ(out["gameTime"].asFloat(), game->gameTime);
    EXPECT_EQ(out["clearsPerSecond"].size(), 200u);
    ASSERT_EQ(out["board"].size(), 8u);
    // The dump lists rows from the top as board text does, so index 7 is row 0 and index 6 is row
    // 1.
    const Json::Value& bottomLeft = out["board"][7][0];  // row 0, column 0
    EXPECT_EQ(bottomLeft["type"].asInt(), 1);
    EXPECT_EQ(bottomLeft["coor"][0].asInt(), 0);
    EXPECT_EQ(bottomLeft["coor"][1].asInt(), 0);
    EXPECT_EQ(bottomLeft["homePosition"][0].asFloat(), 19);
    EXPECT_EQ(bottomLeft["homePosition"][1].asFloat(), 123);
    EXPECT_EQ(bottomLeft["moveState"].asInt(), 0);
    EXPECT_EQ(bottomLeft["specialType"].asInt(), -1);
    EXPECT_EQ(bottomLeft["touchState"].asInt(), 1);
    EXPECT_TRUE(bottomLeft["badges"].isArray());
    // The moved piece is already listed in its new cell while its state still says sliding and its
    // swap partner is set: the grid changes when the swap starts, not when the pieces arrive.
    const Json::Value& moved = out["board"][6][0];  // row 1: the piece that moved down
    EXPECT_TRUE(moved["exchangeHead"].asBool());
    EXPECT_EQ(moved["moveState"].asInt(), 1);
    EXPECT_EQ(moved["type"].asInt(), 3);
    for (const char* field :
         {"watchedStory", "likeUser",   "isRefuseGoogle", "isLoginGoogle", "volume",
          "sfx",          "lastUpdate", "sinceDate",      "submitScores",  "scoreRecords",
          "mode1Item1",   "mode1Item2", "mode1Item3",     "mode1Item4",    "mode1Rank",
          "mode2Rank",    "mode3Rank",  "mode1Best",      "mode2Best",     "mode3Best",
          "coin",         "pop",        "achievement"}) {
        EXPECT_TRUE(out["profile"].isMember(field)) << field;
    }
    // Changed after the first dump, so the second one must read the profile anew and overwrite the
    // old value in the same object.
    ZimbleUser::sharedUser()->coin = 4321;
    game->dumpFields(out);
    EXPECT_EQ(out["profile"]["coin"].asInt(), 4321);
    EXPECT_EQ(out["profile"]["achievement"].asString(), ZimbleUser::sharedUser()->achievement);
}

TEST(ZimbleScene, PauseAndHintButtons) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeBlitz);
    world::setBoard(game, kOneMoveBoard);
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    // A touch that begins and ends at one point is a tap. The hint comes first because the pause
    // tap below freezes the game.
    touches.touchBegan(1, {287, 78});
    touches.touchEnded(1, {287, 78});
    // The board has a single move, so the hint can be checked against one known piece.
    EXPECT_EQ(game->focusedHead, game->heads[0][2]) << "the hint button shows a hint";
    // Drops the calls made so far, so the advert found below comes from the pause.
    world::platformCalls();
    touches.touchBegan(2, {34, 78});
    touches.touchEnded(2, {34, 78});
    EXPECT_TRUE(game->frozen) << "the pause button pauses";
    auto calls = world::platformCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showFullAds(gamepause)"), calls.end());
}

// Setting a board leaves the game's random draws where they were: a seeded run that sets a
// board draws the same afterwards as one that does not.
TEST(ZimbleScene, BoardTextLeavesTheRandomDrawsAlone) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    ZimbleRandom::seed(99);
    // The first number after seeding is the reference. If setting a board drew even once, the last
    // check would get the second number of the sequence.
    const uint32_t expected = ZimbleRandom::next();
    ZimbleRandom::seed(99);
    world::setBoard(game, kOneMoveBoard);
    EXPECT_EQ(ZimbleRandom::next(), expected);
}
