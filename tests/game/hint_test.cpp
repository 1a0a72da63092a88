// The hint button: at most one hint every 5 seconds of game time; in Classic it costs 5 seconds
// and needs them left; it marks the first piece whose own move makes a line.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/ZimbleHead.h"
#include "tests/game/game_world.h"

namespace {

// Works on the list that world::playedEffects() hands over. The tests depend on that call also
// emptying the list, so an answer covers just the sounds since the previous call, and asking twice
// would lose the click.
bool clicked() {
    auto effects = world::playedEffects();
    return std::count(effects.begin(), effects.end(), "sound/click.mp3") > 0;
}

// One row holds the state written straight into the game's fields before showHint() and what must
// follow. When `shows` is true, gameTimeAfter is also the expected hintTime; otherwise hintTime
// must keep its starting value.
struct GateCase {
    const char* name;
    tagGameMode mode;
    float gameTime, timeFactor, hintTime;
    bool gameOver;
    float gameOverDelay;
    bool shows;
    float gameTimeAfter;
};

}  // namespace

TEST(ZimbleScene, HintGates) {
    // The Classic rows fit a limit of 100 times timeFactor, with strictly more than 5 left. At
    // 94.9 there are 5.1 left, so the hint runs and the clock goes to 99.9; at 95 it is refused.
    // With factor 1.1 the limit is 110, so 100 passes and 105.5, with 4.5 left, does not.
    const GateCase cases[] = {
        {"Classic costs 5 seconds", ModeClassic, 50, 1, 0, false, 0, true, 55},
        {"Classic with 5.1 seconds left", ModeClassic, 94.9f, 1, 0, false, 0, true, 99.9f},
        {"Classic with exactly 5 left", ModeClassic, 95, 1, 0, false, 0, false, 95},
        {"Classic with item 1 has a longer limit", ModeClassic, 100, 1.1f, 0, false, 0, true, 105},
        {"Classic with item 1, under 5 left", ModeClassic, 105.5f, 1.1f, 0, false, 0, false,
         105.5f},
        {"Blitz costs nothing", ModeBlitz, 10, 1, 0, false, 0, true, 10},
        {"Blitz near its end still hints", ModeBlitz, 58, 1, 0, false, 0, true, 58},
        {"within 5 seconds of the last hint", ModeBlitz, 14, 1, 10, false, 0, false, 14},
        {"5 seconds after the last hint", ModeBlitz, 15, 1, 10, false, 0, true, 15},
        {"game over", ModeBlitz, 20, 1, 0, true, 0, false, 20},
        {"time ran out", ModeBlitz, 60, 1, 0, false, 1.5f, false, 60},
    };
    for (const GateCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each row gets a new game, so a selection or hint time from the row before cannot leak
        // into it.
        world::reset();
        ZimbleScene* game = world::startGame(k.mode);
        world::setBoard(game, kOneMoveBoard);
        // Throws away the sounds of starting the game, so that clicked() below answers for
        // showHint() alone.
        world::playedEffects();
        game->gameTime = k.gameTime;
        game->timeFactor = k.timeFactor;
        game->hintTime = k.hintTime;
        game->gameOver = k.gameOver;
        game->gameOverDelay = k.gameOverDelay;
        game->showHint();
        EXPECT_FLOAT_EQ(game->gameTime, k.gameTimeAfter);
        EXPECT_EQ(clicked(), k.shows) << "the click plays only when the hint may run";
        if (k.shows) {
            EXPECT_EQ(game->focusedHead, game->heads[0][2]) << "the piece whose move scores";
            EXPECT_EQ(game->heads[0][2]->touchState, 0);
            // The hint time is taken after the cost is added: the first row expects 55, not 50.
            // The 5 seconds paid therefore do not count towards the wait for the next hint.
            EXPECT_FLOAT_EQ(game->hintTime, k.gameTimeAfter);
        } else {
            // A refused hint must leave no trace: no selection, no cost and no new waiting time.
            EXPECT_EQ(game->focusedHead, nullptr);
            EXPECT_FLOAT_EQ(game->hintTime, k.hintTime);
        }
    }
}

TEST(ZimbleScene, HintTwiceWithinFiveSecondsShowsOne) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    game->gameTime = 50;
    game->showHint();
    ASSERT_FLOAT_EQ(game->gameTime, 55);
    world::playedEffects();
    // The first hint was stamped at 55, so 59.9 is 4.9 seconds later and refused. At 60 exactly 5
    // have passed, which is enough, and the second hint moves the clock to 65.
    game->gameTime = 59.9f;
    game->showHint();
    EXPECT_FLOAT_EQ(game->gameTime, 59.9f);
    EXPECT_FALSE(clicked());
    game->gameTime = 60;
    game->showHint();
    EXPECT_FLOAT_EQ(game->gameTime, 65);
    EXPECT_TRUE(clicked());
}

TEST(ZimbleScene, HintMovesTheSelectionToItsPiece) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeBlitz);
    world::setBoard(game, kOneMoveBoard);
    // Selects a piece the hint will not choose, so the test can see it let go. A touchState of 1
    // with no focusSprite is the unselected state; the hinted piece has touchState 0.
    game->heads[5][5]->focus();
    game->gameTime = 20;
    game->showHint();
    EXPECT_EQ(game->heads[5][5]->touchState, 1);
    EXPECT_EQ(game->heads[5][5]->focusSprite, nullptr);
    EXPECT_EQ(game->focusedHead, game->heads[0][2]);
}

TEST(ZimbleScene, HintOnADeadBoardOnlyClicks) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kDeadBoard);
    game->gameTime = 50;
    world::playedEffects();
    game->showHint();
    // The gates are passed before the board is searched, hence the click. Cost and hint time
    // depend on a piece being found, so a fruitless search neither charges the player nor delays
    // the next hint.
    EXPECT_TRUE(clicked());
    EXPECT_EQ(game->focusedHead, nullptr);
    EXPECT_FLOAT_EQ(game->gameTime, 50);
    EXPECT_FLOAT_EQ(game->hintTime, 0);
}

TEST(ZimbleScene, HintSkipsPairedAndMovingPieces) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeBlitz);
    world::setBoard(game, kOneMoveBoard);
    game->gameTime = 20;
    // Takes the board's one scoring piece out of consideration. The hint must then select nothing
    // rather than fall back on a piece whose move makes no line.
    game->heads[0][2]->moveState = 2;
    game->showHint();
    EXPECT_EQ(game->focusedHead, nullptr);
}

TEST(ZimbleScene, ScaledDuration) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeBlitz);
    // The expected values follow base * (0.85 if fast) / (1 + (combo - 9) / 120), with the combo
    // counted from 9 to 50. Fast with combo 20 gives 0.25 * 0.85 / (1 + 11 / 120), about 0.195;
    // combo 80 gives the same as 50.
    struct Case {
        bool fast;
        int combo;
        float base, expected;
    } cases[] = {
        {false, 0, 0.25f, 0.25f},
        {true, 0, 0.25f, 0.2125f},
        {true, 9, 0.08f, 0.068f},
        {true, 0, 1.0f / 12, 0.85f / 12},
        {false, 10, 1, 1 / (1 + 1 / 120.f)},
        {false, 50, 1, 1 / (1 + 41 / 120.f)},
        {false, 80, 1, 1 / (1 + 41 / 120.f)},
        {true, 20, 0.25f, 0.2125f / (1 + 11 / 120.f)},
    };
    for (const Case& k : cases) {
        game->fastItem = k.fast;
        game->combo = k.combo;
        EXPECT_FLOAT_EQ(game->scaledDuration(k.base), k.expected) << k.fast << " " << k.combo;
    }
}

// The hint looks column by column from the top row down: with (0, 2) down and (0, 5) right
// both making a line, (0, 5) is shown; with only (0, 2), that one.
TEST(ZimbleScene, HintTakesTheTopmostPieceOfTheFirstColumnWithAMove) {
    // The first row of the text is r = 7 and the last r = 0. In the first board the 1 at (0, 5)
    // moves right between the 1s at (1, 6) and (1, 4), while the 3 at (0, 2) moves down beside two
    // 3s in row 1.
    struct Case {
        const char* name;
        const char* rows;
        int c, r;
    } cases[] = {
        {"two in column 0",
         "3,4,5,1,2,3,4,5/2,1,4,5,1,2,3,4/1,2,3,4,5,1,2,3/5,1,2,3,4,5,1,2/"
         "4,5,1,2,3,4,5,1/3,4,5,1,2,3,4,5/2,3,3,5,1,2,3,4/1,2,3,4,5,1,2,3",
         0, 5},
        {"one in column 0", kOneMoveBoard, 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = world::startGame(ModeBlitz);
        world::setBoard(game, k.rows);
        // Guards the test data: on a board that already holds a line, which move makes one would
        // prove nothing.
        ASSERT_FALSE(world::hasLine(game));
        game->gameTime = 20;
        game->showHint();
        EXPECT_EQ(game->focusedHead, game->heads[k.c][k.r]);
    }
}
