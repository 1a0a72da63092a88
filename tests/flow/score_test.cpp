// Scoring: the combo factor and the cap, what pieces and special pieces pay in each mode, the
// combo window and its number on the board, the badges and their flights, energy mode, the
// Blitz multiplier, the dead-board bonus and the achievements.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Classes/ZimbleCombo.h"
#include "Classes/ZimbleCoor.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleUser.h"
#include "desktop/runner_options.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_batch_node.h"
#include "tests/flow/flow_world.h"

namespace {

// Score, coins and popped pieces all stop at this value: 99,999,900 + 500 gives 99,999,999 and not
// 100,000,400.
constexpr int kCap = 99999999;

// A clean profile for the counters these tests watch.
void freshCounters() {
    // The user object is shared, so whatever one test earns would carry over into the next game.
    // The achievement string has one letter for each of the 14 ids: N until it is sent, Y
    // afterwards.
    ZimbleUser* user = ZimbleUser::sharedUser();
    user->coin = 0;
    user->pop = 0;
    user->achievement = std::string(14, 'N');
}

// The sign-in state that the desktop bridge reports while it lives.
class SignIn {
  public:
    // Changes the sign-in flag alone and keeps a copy of all the options for the destructor. When
    // two of these are alive, they must go in reverse order of creation, as scoped objects do, or
    // the wrong state is put back last.
    explicit SignIn(bool signedIn) : saved_(runnerOptions()) {
        RunnerOptions options = saved_;
        options.signedIn = signedIn;
        setRunnerOptions(options);
    }
    ~SignIn() { setRunnerOptions(saved_); }

  private:
    RunnerOptions saved_;
};

// A game of `mode` past its opening, on the fixture board (one move, no line).
ZimbleScene* newGame(tagGameMode mode) {
    // The counters are cleared before the game starts, so a scene that reads the profile on
    // opening sees the clean one.
    world::reset();
    freshCounters();
    ZimbleScene* game = flow::startGame(mode);
    world::setBoard(game, flow::board());
    // Reading these two records empties them. The results are dropped here so that a test sees
    // only the calls and sounds that it causes itself.
    world::platformCalls();
    world::playedEffects();
    return game;
}

// The achievement ids sent since the last call, in order.
std::vector<int> sentAchievements() {
    std::vector<int> ids;
    for (const std::string& call : world::platformCalls()) {
        const std::string name = "updateAchievement(";
        // rfind with position 0 is a test for the prefix, and stoi stops at the first character
        // that is no digit: "updateAchievement(4)" gives 4.
        if (call.rfind(name, 0) == 0) ids.push_back(std::stoi(call.substr(name.size())));
    }
    return ids;
}

// Puts a new resting piece of `kind` into cell (c, r) in place of the one there, carrying
// `badge` ("sugar", "multiple", "bomb") or none.
ZimbleHead* putPiece(ZimbleScene* game, int c, int r, int kind, const std::string& badge = "") {
    // A sugar badge comes by chance, so the source is set up to give a draw within the first 3 of
    // 100. Nothing may draw between this line and createHead, or the badge could fail to appear.
    if (badge == "sugar") flow::seedSoThat([](unsigned n) { return n % 100 + 1 <= 3; });
    auto piece = ZimbleHead::createHead(std::to_string(kind) + ".png", game->gameMode, kind,
                                        badge == "multiple", game);
    if (!piece) return nullptr;
    // The new piece may have picked up a badge by chance; plain and bomb pieces must start without
    // one. This has to come before turnBomb, which adds the badge that is wanted.
    if (badge.empty() || badge == "bomb") piece->removeBadges();
    if (badge == "bomb") piece->turnBomb();
    // The old piece leaves before the grid gets the new one, because takeOut removes whatever the
    // cell holds at that moment.
    flow::takeOut(game, c, r);
    piece->homePosition = world::cellCentre(c, r);
    piece->setPosition(piece->homePosition);
    // The piece keeps its cell as well as the grid keeping the piece, so both sides and the home
    // position have to name the same (c, r).
    piece->coor = ZimbleCoor::create(c, r);
    game->heads[c][r] = piece.get();
    // As a child of the batch node the piece stays alive after the local reference is gone.
    game->pieceBatch->addChild(piece.get(), 0);
    return piece.get();
}

// The flying copy of a badge: the scene's child at z 100 showing `frame`.
eng::Sprite* flyingBadge(ZimbleScene* game, const std::string& frame) {
    // Both the z order and the frame have to match. Null means that no such flight is under way,
    // which the tests also use to tell that one has ended.
    for (const auto& child : game->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
        if (sprite && child->zOrder() == 100 && sprite->frameName() == frame) return sprite;
    }
    return nullptr;
}

std::vector<flow::Cell> sixes(const std::vector<std::pair<int, int>>& cells) {
    std::vector<flow::Cell> out;
    for (auto [c, r] : cells) out.push_back({c, r, "6"});
    return out;
}

// A null node fails here and ends only this helper, so the calling test carries on.
void expectAt(const eng::Node* node, eng::Vec2 at) {
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->position().x, at.x);
    EXPECT_FLOAT_EQ(node->position().y, at.y);
}

}  // namespace

// --- Points -------------------------------------------------------------------------------------

TEST(Scoring, AddScoreScalesByTheComboAndStopsAtTheCap) {
    struct Case {
        int combo;
        int before;
        int points;
        int after;
    };
    // Below a combo of 10 the factor is 1; from 10 on it is 1 + (combo - 9) / 10. So 10 gives 1.1
    // (550), 19 gives 2.0 (1000), 20 gives 2.1 (1050), and 13 gives 1.4, which with the 1 already
    // there makes 701.
    const Case cases[] = {
        {0, 0, 500, 500},         {9, 0, 500, 500},    {10, 0, 500, 550}, {19, 0, 500, 1000},
        {20, 0, 500, 1050},       {13, 1, 500, 701},   {10, 0, 7, 7},  // 7.7 keeps its integer part
        {0, 99999900, 500, kCap}, {10, kCap, 1, kCap},
    };
    ZimbleScene* game = newGame(ModeBlitz);
    for (const Case& c : cases) {
        SCOPED_TRACE("combo " + std::to_string(c.combo) + ", " + std::to_string(c.before) + " + " +
                     std::to_string(c.points));
        game->combo = c.combo;
        game->score = c.before;
        game->addScore(c.points);
        EXPECT_EQ(game->score, c.after);
        ASSERT_NE(game->scoreLabel, nullptr);
        // No frame runs between the payment and this check, so the label has to be right as soon
        // as addScore returns.
        EXPECT_EQ(game->scoreLabel->string(), std::to_string(c.after));
    }
}

TEST(Scoring, ClassicPaysPiecesAndSpecialsByLevelInPointsAndTime) {
    struct Case {
        int level;
        int points;
        float timeBack;
    };
    // Points are 500 plus 50 for each level above 1, so level 11 pays 500 + 10 * 50 = 1000. The
    // time given back shrinks by a factor of 1.07 with each level.
    const Case cases[] = {{1, 500, 2 / 1.07f},
                          {2, 550, 2 / std::pow(1.07f, 2.0f)},
                          {11, 1000, 2 / std::pow(1.07f, 11.0f)}};
    ZimbleScene* game = newGame(ModeClassic);
    ZimbleUser* user = ZimbleUser::sharedUser();
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The counters start again for each level, which is why the coin and pop checks below
        // expect 1 each time.
        freshCounters();
        game->level = c.level;
        game->score = 0;
        game->combo = 0;
        game->clearedCount = 0;
        // The clock starts well above 0, so the time given back shows as a plain difference from
        // 50.
        game->gameTime = game->lastActionTime = 50;
        game->awardPiece();
        EXPECT_EQ(game->score, c.points);
        EXPECT_NEAR(game->gameTime, 50 - c.timeBack, 1e-4);
        // The last action is stamped with the clock after the time back has come off, not with the
        // 50 from before.
        EXPECT_FLOAT_EQ(game->lastActionTime, game->gameTime);
        EXPECT_EQ(user->coin, 1);
        EXPECT_EQ(user->pop, 1);
        EXPECT_EQ(game->clearedCount, 1);
        EXPECT_EQ(game->sugarLabel->string(), "1");

        game->awardSpecial();  // the same again, but no coin and no piece counted
        EXPECT_EQ(game->score, 2 * c.points);
        EXPECT_NEAR(game->gameTime, 50 - 2 * c.timeBack, 1e-4);
        EXPECT_EQ(user->coin, 1);
        EXPECT_EQ(user->pop, 1);
        EXPECT_EQ(game->clearedCount, 1);
    }
    // These two lines check the table's own formula against plain numbers: about 1.87 s back at
    // level 1 and 0.95 s at level 11.
    EXPECT_NEAR(2 / 1.07f, 1.87f, 0.005f);
    EXPECT_NEAR(2 / std::pow(1.07f, 11.0f), 0.95f, 0.005f);
}

TEST(Scoring, AClassicRunOfThreeAtLevelElevenPaysAThousandAPiece) {
    ZimbleScene* game = newGame(ModeClassic);
    game->level = 11;
    world::setBoard(game, flow::board(sixes({{0, 0}, {1, 0}, {2, 0}})));
    // The wait ends on the frame that brings the count to 3, before pieces that fall in could make
    // another line and add to the score.
    ASSERT_TRUE(flow::runUntil([game] { return game->clearedCount == 3; }, 60));
    // Three pieces at 1000 each; the combo is far below 10, so no factor is applied.
    EXPECT_EQ(game->score, 3000);
    EXPECT_EQ(ZimbleUser::sharedUser()->coin, 3);
    EXPECT_EQ(ZimbleUser::sharedUser()->pop, 3);
    EXPECT_EQ(game->scoreLabel->string(), "3000");
}

// How much a label's content version moves when its text goes from `from` straight to `to`.
unsigned long versionsForOneChange(const eng::LabelTTF& like, const std::string& from,
                                   const std::string& to) {
    // A label with the same font and size measures how far one setString moves the version, so the
    // test does not depend on how large that step is.
    auto probe = eng::LabelTTF::create(from, like.fontName(), like.fontSize());
    const unsigned long before = probe->contentVersion();
    probe->setString(to);
    return probe->contentVersion() - before;
}

TEST(Scoring, PiecesPaidInOneFrameShowTheFramesLastCountsInOneNewLabelPicture) {
    ZimbleScene* game = newGame(ModeClassic);
    game->level = 11;
    world::setBoard(game, flow::board(sixes({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}})));
    const int coinsBefore = ZimbleUser::sharedUser()->coin;
    unsigned long scoreVersion = 0, coinVersion = 0;
    std::string scoreText, coinText;
    // Versions and texts are taken before each frame. When the loop ends they hold the state just
    // before the frame that paid, and the differences below belong to that frame alone.
    for (int frame = 0; frame < 60 && game->clearedCount == 0; ++frame) {
        scoreVersion = game->scoreLabel->contentVersion();
        coinVersion = game->sugarLabel->contentVersion();
        scoreText = game->scoreLabel->string();
        coinText = game->sugarLabel->string();
        world::frames(1);
    }
    ASSERT_EQ(game->clearedCount, 4) << "a run of five: four leave in one frame, one forms";
    EXPECT_EQ(game->scoreLabel->string(), std::to_string(game->score));
    // Four coins for the four pieces that left; the one that stays and changes form pays none.
    EXPECT_EQ(game->sugarLabel->string(), std::to_string(coinsBefore + 4));
    // Each label was set once, straight to the frame's last count (no count in between).
    EXPECT_EQ(game->scoreLabel->contentVersion() - scoreVersion,
              versionsForOneChange(*game->scoreLabel, scoreText, game->scoreLabel->string()));
    EXPECT_EQ(game->sugarLabel->contentVersion() - coinVersion,
              versionsForOneChange(*game->sugarLabel, coinText, game->sugarLabel->string()));
}

TEST(Scoring, BlitzPaysFlatPiecesAndMultipliedSpecialsAndTalliesTheSecond) {
    ZimbleScene* game = newGame(ModeBlitz);
    // 12.5 s belongs to slot 12, since the tally is kept by whole seconds. The neighbouring slots
    // are checked further down to catch rounding.
    game->gameTime = 12.5f;
    game->multiple = 3;
    game->score = 0;
    game->awardPiece();
    EXPECT_EQ(game->score, 500) << "removed pieces ignore the multiplier";
    EXPECT_EQ(game->clearsPerSecond[12], 1);
    game->awardSpecial();
    // The piece paid 500 and the special 3 * 500 = 1500, which makes 2000.
    EXPECT_EQ(game->score, 2000);
    // Removed pieces and specials both go into the tally, although only the special is multiplied.
    EXPECT_EQ(game->clearsPerSecond[12], 2);
    EXPECT_FLOAT_EQ(game->gameTime, 12.5f) << "no time back in Blitz";
    EXPECT_EQ(game->clearsPerSecond[11] + game->clearsPerSecond[13], 0);
    EXPECT_EQ(ZimbleUser::sharedUser()->coin, 1);
}

TEST(Scoring, CountersSaturate) {
    ZimbleScene* game = newGame(ModeBlitz);
    ZimbleUser* user = ZimbleUser::sharedUser();
    user->pop = kCap;
    game->awardPiece();
    EXPECT_EQ(user->pop, kCap);
    // addSugar adds ten coins, so from 5 below the cap the plain sum would end 5 above it.
    user->coin = kCap - 5;
    game->addSugar(nullptr);
    EXPECT_EQ(user->coin, kCap);
    EXPECT_EQ(game->sugarLabel->string(), std::to_string(kCap));
}

// The bonus is 10,000 times the level, so Classic level 3 pays 30,000. It must come out unscaled
// although the combo is above 10.
TEST(Scoring, ADeadBoardPaysItsBonusWithoutTheCombo) {
    struct Case {
        tagGameMode mode;
        int level;
        int bonus;
    };
    for (const Case& c :
         {Case{ModeClassic, 1, 10000}, Case{ModeClassic, 3, 30000}, Case{ModeBlitz, 1, 10000}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
        ZimbleScene* game = newGame(c.mode);
        game->level = c.level;
        game->combo = 20;  // would double the points if it applied
        // An odd starting score makes the first payment easy to see: the wait below ends at the
        // first change, and that change has to be the bonus.
        game->score = 1234;
        world::setBoard(game, flow::deadBoard());
        // Called only to empty the log, so the line looked for below must come from this round.
        flow::logged("");
        ASSERT_TRUE(flow::runUntil([game] { return game->score != 1234; }, 200));
        EXPECT_EQ(game->score, 1234 + c.bonus);
        EXPECT_EQ(game->scoreLabel->string(), std::to_string(1234 + c.bonus));
        EXPECT_TRUE(flow::logged("No move add score " + std::to_string(c.bonus)));
    }
}

// --- The combo window ---------------------------------------------------------------------------

TEST(Combo, LongCombosGetAWindowThatShrinksAsTheyGrow) {
    struct Case {
        int combo;
        float window;
    };
    ZimbleScene* game = newGame(ModeBlitz);
    // Combo 10 gets no window and combo 11 does, which fixes where windows begin. From there the
    // window falls from 2.409 s to 2.0 s at 29 and 1.828 s at 50.
    for (const Case& c : {Case{10, 0}, Case{11, 2.409f}, Case{29, 2.0f}, Case{50, 1.828f}}) {
        SCOPED_TRACE("combo " + std::to_string(c.combo));
        game->combo = c.combo;
        // Cleared so that the value read below was set by this awardPiece and not by the case
        // before.
        game->comboTime = 0;
        game->awardPiece();
        EXPECT_NEAR(game->comboTime, c.window, 0.001f);
    }
}

TEST(Combo, EndsWhenItsWindowRunsOutOrAfterTwoSecondsWithoutARemoval) {
    {
        SCOPED_TRACE("combo 50: its window of 1.83 s ends it");
        ZimbleScene* game = newGame(ModeBlitz);
        game->combo = 50;
        game->awardPiece();
        // 108 frames are 1.8 s, just inside the window of 1.828 s. The 4 more below make 112
        // frames or 1.87 s, which is past it but still short of the 2 s pause.
        world::frames(108);  // 1.8 s of its 1.83
        EXPECT_EQ(game->combo, 50);
        world::frames(4);
        EXPECT_EQ(game->combo, 0);
        EXPECT_EQ(game->comboTime, 0);
    }
    {
        SCOPED_TRACE("combo 11: the pause of 2 s comes first, and takes the energy count too");
        ZimbleScene* game = newGame(ModeBlitz);
        game->combo = 11;
        game->awardPiece();
        game->energyCount = 9;
        // 118 frames are 1.97 s and the 6 more below make 2.07 s. The window of combo 11 lasts
        // 2.409 s, so only the pause can have ended the combo here.
        world::frames(118);
        EXPECT_EQ(game->combo, 11);
        EXPECT_EQ(game->energyCount, 9);
        world::frames(6);
        EXPECT_EQ(game->combo, 0);
        EXPECT_EQ(game->comboTime, 0);
        EXPECT_EQ(game->energyCount, 0);
    }
}

// --- The combo number ---------------------------------------------------------------------------

TEST(ComboNumber, TheFirstGroupShowsNothingAndTheSecondShowsTwo) {
    ZimbleScene* game = newGame(ModeClassic);
    ZimbleCombo* shown = game->comboLayer;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->onesSprite, nullptr) << "the combo sheet is loaded";
    // Two groups cleared in one frame: the column-0 run counts first, the row-4 run second.
    world::setBoard(game, flow::board(sixes({{0, 0}, {0, 1}, {0, 2}, {3, 4}, {4, 4}, {5, 4}})));
    // One frame is enough to find both runs, and each adds one to the combo, so it has to start at
    // 0 to end at 2.
    game->combo = 0;
    world::frames(1);
    EXPECT_EQ(game->combo, 2);
    EXPECT_EQ(shown->lastShown, 2);
    // The number is placed from the middle piece of the second run, which covers columns 3 to 5 of
    // row 4.
    const eng::Vec2 target = world::cellCentre(4, 4);
    EXPECT_FALSE(shown->hundredsSprite->isVisible());
    EXPECT_FALSE(shown->tensSprite->isVisible());
    EXPECT_TRUE(shown->onesSprite->isVisible());
    EXPECT_EQ(shown->onesSprite->frameName(), "combo_2.png");
    expectAt(shown->onesSprite, {target.x - 10, target.y + 30});
    EXPECT_TRUE(shown->wordSprite->isVisible());
    expectAt(shown->wordSprite, {target.x - 3, target.y + 30});
    EXPECT_FLOAT_EQ(shown->wordSprite->anchorPoint().x, 0);

    // A chain that starts again shows nothing for its first group.
    game->combo = 0;
    // Hidden by hand, because the 2 from before is still up; if the next call showed anything, the
    // sprite would turn visible again.
    shown->onesSprite->setVisible(false);
    game->incrementCombo({100, 100});
    EXPECT_EQ(game->combo, 1);
    EXPECT_FALSE(shown->onesSprite->isVisible());
    // A first group leaves the last shown number as it was.
    EXPECT_EQ(shown->lastShown, 2);
}

TEST(ComboNumber, DigitsStandByTheNumbersWidth) {
    struct Case {
        int n;
        const char* hundreds;  // frame, or null when hidden
        const char* tens;
        const char* ones;
        float hundredsX, tensX, onesX, wordX;  // offsets from the point
    };
    // Digits stand 10 apart. With one or two digits the ones digit is at -10 and the word at -3; a
    // third digit moves both 10 to the right, to 0 and 7. The zero in 105 is shown, while leading
    // places are hidden.
    const Case cases[] = {
        {7, nullptr, nullptr, "combo_7.png", 0, 0, -10, -3},
        {42, nullptr, "combo_4.png", "combo_2.png", 0, -20, -10, -3},
        {105, "combo_1.png", "combo_0.png", "combo_5.png", -20, -10, 0, 7},
        {250, "combo_2.png", "combo_5.png", "combo_0.png", -20, -10, 0, 7},
    };
    ZimbleScene* game = newGame(ModeClassic);
    ZimbleCombo* shown = game->comboLayer;
    ASSERT_NE(shown->onesSprite, nullptr);
    const eng::Vec2 at{150, 200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        shown->showCombo(at, c.n);
        EXPECT_EQ(shown->lastShown, c.n);
        // A null frame means that the digit must be hidden, and the check stops there, so the 0
        // offsets of hidden digits in the table are never compared.
        auto check = [&](eng::Sprite* digit, const char* frame, float dx) {
            EXPECT_EQ(digit->isVisible(), frame != nullptr);
            if (!frame) return;
            EXPECT_EQ(digit->frameName(), frame);
            EXPECT_EQ(digit->opacity(), 255);
            expectAt(digit, {at.x + dx, at.y + 30});
        };
        check(shown->hundredsSprite, c.hundreds, c.hundredsX);
        check(shown->tensSprite, c.tens, c.tensX);
        check(shown->onesSprite, c.ones, c.onesX);
        EXPECT_TRUE(shown->wordSprite->isVisible());
        expectAt(shown->wordSprite, {at.x + c.wordX, at.y + 30});
    }
}

TEST(ComboNumber, ChangedDigitsPopWhileTheUnchangedOnesHoldAndFade) {
    ZimbleScene* game = newGame(ModeClassic);
    ZimbleCombo* shown = game->comboLayer;
    ASSERT_NE(shown->onesSprite, nullptr);
    eng::Sprite* tens = shown->tensSprite;
    eng::Sprite* ones = shown->onesSprite;
    eng::Sprite* word = shown->wordSprite;
    const eng::Vec2 at{100, 150};
    shown->showCombo(at, 19);
    // 90 frames are 1.5 s, longer than the 1.33 s that a number stays, so the next one starts from
    // digits that have faded away.
    world::frames(90);  // faded out

    shown->showCombo(at, 20);  // both digits changed: both pop
    // Read before a frame has run: showCombo itself has to bring the faded digit back to full
    // opacity.
    EXPECT_EQ(tens->opacity(), 255);
    // 8 frames are 0.13 s, in the middle of the pop, when a digit that changed is larger than its
    // normal size.
    world::frames(8);
    EXPECT_GT(tens->scale(), 1.1f);
    EXPECT_GT(ones->scale(), 1.1f);
    EXPECT_GT(word->scale(), 1.1f);
    world::frames(82);
    EXPECT_EQ(tens->opacity(), 0);

    shown->showCombo(at, 21);  // only the ones digit changed: the tens digit holds
    EXPECT_EQ(tens->frameName(), "combo_2.png");
    EXPECT_EQ(ones->frameName(), "combo_1.png");
    world::frames(8);
    // The tens digit is 2 in both 20 and 21, so it keeps its size while the ones digit and the
    // word pop.
    EXPECT_FLOAT_EQ(tens->scale(), 1.0f);
    EXPECT_GT(ones->scale(), 1.1f);
    EXPECT_GT(word->scale(), 1.1f);
    expectAt(tens, {at.x - 20, at.y + 30});
    world::frames(22);  // 0.5 s: the pop is over, nothing has faded yet
    EXPECT_FLOAT_EQ(ones->scale(), 1.0f);
    EXPECT_EQ(tens->opacity(), 255);
    EXPECT_EQ(ones->opacity(), 255);
    world::frames(30);  // 1 s: both fade
    EXPECT_GT(tens->opacity(), 0);
    EXPECT_LT(tens->opacity(), 255);
    EXPECT_LT(ones->opacity(), 255);
    world::frames(20);  // 1.33 s: gone
    EXPECT_EQ(tens->opacity(), 0);
    EXPECT_EQ(ones->opacity(), 0);
    EXPECT_EQ(word->opacity(), 0);
}

// --- Badges -------------------------------------------------------------------------------------

TEST(Badges, ASugarPieceFliesTenCoinsToThePanelOnTopOfItsOwnCoin) {
    ZimbleScene* game = newGame(ModeClassic);
    // The 6s at (0, 0) and (2, 0) leave a gap, and the sugar piece put in at (1, 0) closes the run
    // of three.
    world::setBoard(game, flow::board(sixes({{0, 0}, {2, 0}})));
    ZimbleHead* sugared = putPiece(game, 1, 0, 6, "sugar");
    ASSERT_NE(sugared, nullptr);
    ASSERT_NE(sugared->sugarSprite, nullptr);
    ZimbleUser* user = ZimbleUser::sharedUser();

    // The line is found and the badge leaves as the removal starts.
    ASSERT_TRUE(flow::runUntil([sugared] { return !sugared->sugarSprite; }, 3));
    EXPECT_EQ(flow::count(world::playedEffects(), "sound/pickup_item.mp3"), 1);
    // A counted reference keeps the flying copy readable after it has left the scene; its parent
    // and final position are checked at that point.
    eng::RefPtr<eng::Sprite> flying(flyingBadge(game, "common_sugar.png"));
    ASSERT_TRUE(flying);
    // The copy starts at a tenth of its size. The tolerance allows for growth in the frame that
    // launched it.
    EXPECT_NEAR(flying->scale(), 0.1f, 0.03f);
    expectAt(flying.get(), world::cellCentre(1, 0));

    int frames = 0;
    ASSERT_TRUE(flow::runUntil(
        [&] {
            // Counts the calls of the condition, which runUntil makes once before each frame; the
            // number is therefore one more than the frames run.
            ++frames;
            return game->clearedCount == 3;
        },
        30));
    EXPECT_EQ(user->coin, 3) << "one coin a piece; the sugar is still on its way";
    EXPECT_NE(flying->parent(), nullptr);
    // Fills up to 30 frames in all. If the pieces were paid on the 11th call, 10 frames had run,
    // and 31 - 11 = 20 more make 30, or 0.5 s.
    world::frames(31 - frames);  // 0.5 s into the flight: grown, not moved yet
    EXPECT_NEAR(flying->scale(), 0.8f, 0.01f);
    EXPECT_NEAR(flying->position().x, world::cellCentre(1, 0).x, 1.5f);
    EXPECT_NEAR(flying->position().y, world::cellCentre(1, 0).y, 1.5f);

    ASSERT_TRUE(flow::runUntil([&flying] { return !flying->parent(); }, 40));
    // Pieces of a chain after the refill would each add their coin too.
    EXPECT_EQ(user->coin, game->clearedCount + 10);
    EXPECT_EQ(game->sugarLabel->string(), std::to_string(user->coin));
    // The flight ends at the coin panel, and the copy keeps that last position after its removal.
    expectAt(flying.get(), game->sugarPanel->position());
}

TEST(Badges, EachBadgeIsCollectedTheWayItsModeAllows) {
    struct Case {
        tagGameMode mode;
        const char* badge;
        const char* flies;  // the flying frame, or null
        bool explodes;
    };
    const Case cases[] = {
        {ModeClassic, "sugar", "common_sugar.png", false},
        {ModeBlitz, "sugar", "common_sugar.png", false},
        {ModeBlitz, "multiple", "common_multiple.png", false},
        {ModeClassic, "multiple", nullptr, false},  // no multiplier in Classic: it stays
        {ModeClassic, "bomb", nullptr, true},
        {ModeBlitz, "bomb", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.badge) + " in mode " + std::to_string(c.mode));
        ZimbleScene* game = newGame(c.mode);
        // Kind 2 is what the background has at (3, 3) anyway, since 1 + (3 + 3) % 5 = 2, so the
        // new piece changes nothing about lines on the board.
        ZimbleHead* piece = putPiece(game, 3, 3, 2, c.badge);
        ASSERT_NE(piece, nullptr);
        piece->moveState = 4;  // as when its removal starts
        game->removeMiniItem(piece);
        // Taken once into a variable, because reading the effects empties the record and two
        // sounds are counted from it.
        std::vector<std::string> effects = world::playedEffects();
        EXPECT_EQ(flow::count(effects, "sound/pickup_item.mp3"), c.flies ? 1 : 0);
        EXPECT_EQ(flow::count(effects, "sound/over_heat_bomb.mp3"), c.explodes ? 1 : 0);
        EXPECT_EQ(piece->sugarSprite, nullptr);
        EXPECT_EQ(piece->bombSprite, nullptr);
        // This is true for one row of the table, the multiplier badge in Classic; in the other
        // rows the badge is used up or was not there.
        EXPECT_EQ(piece->multipleSprite != nullptr,
                  c.mode == ModeClassic && !c.flies && !c.explodes);
        if (c.flies) {
            eng::Sprite* flying = flyingBadge(game, c.flies);
            ASSERT_NE(flying, nullptr);
            expectAt(flying, world::cellCentre(3, 3));
        } else {
            EXPECT_EQ(flyingBadge(game, "common_multiple.png"), nullptr);
        }
        if (c.explodes) {
            // The blast takes the cells next to (3, 3), corners included, and marks their pieces
            // with state 3. (5, 3) is two columns away and stays at rest.
            EXPECT_EQ(game->heads[2][2]->moveState, 3) << "the block around it goes";
            EXPECT_EQ(game->heads[4][4]->moveState, 3);
            EXPECT_EQ(game->heads[5][3]->moveState, 0);
        } else {
            EXPECT_EQ(game->heads[2][2]->moveState, 0);
        }
    }
}

// --- Energy mode --------------------------------------------------------------------------------

namespace {

// One scoring swap on the fixture board: (5, 6) up into the run of 7s along row 7. Returns the
// piece that moved, once the swap has been judged.
eng::RefPtr<ZimbleHead> scoringSwap(ZimbleScene* game) {
    // A dead board left by the refill is shuffled first; then the fixture board goes back.
    flow::runUntil([game] { return !game->noMoreMove && game->noMoveDelay == 0; }, 300);
    // Settling can bring in new pieces and with them another dead board, so the wait for the
    // shuffle is made again after it.
    world::settle(game);
    flow::runUntil([game] { return !game->noMoreMove && game->noMoveDelay == 0; }, 300);
    world::setBoard(game, flow::board());
    // The moved piece may leave the board with its line, so a counted reference keeps it readable
    // here and for the caller.
    eng::RefPtr<ZimbleHead> mover(game->heads[5][6]);
    // Direction 0 is up, from (5, 6) to (5, 7), where the two 7s are waiting.
    EXPECT_TRUE(game->isValidMove(mover.get(), 0));
    game->moveHead(mover.get(), 0);
    EXPECT_TRUE(flow::runUntil([&mover] { return mover->matched; }, 60)) << "never judged";
    return mover;
}

}  // namespace

TEST(EnergyMode, FifteenScoringSwapsTurnEveryScoringSwapIntoABombForEightSeconds) {
    ZimbleScene* game = newGame(ModeBlitz);
    for (int swap = 1; swap <= 14; ++swap) {
        scoringSwap(game);
        // Each scoring swap adds exactly one. A pause of 2 s would clear the count, so the helper
        // has to get the board ready again within that time.
        ASSERT_EQ(game->energyCount, swap) << "a pause crept in";
        EXPECT_FALSE(game->blazingSprite->isVisible());
    }
    // Drops the sounds of the first 14 swaps, so the energy sound counted below has to come from
    // the fifteenth.
    world::playedEffects();
    scoringSwap(game);
    // Starting energy mode uses up the count. The time is checked as above 7.9 and not as 8
    // because frames may have run since it was set.
    EXPECT_EQ(game->energyCount, 0);
    EXPECT_GT(game->energyTime, 7.9f);
    EXPECT_TRUE(game->blazingSprite->isVisible());
    EXPECT_EQ(flow::count(world::playedEffects(), "sound/energy_mode.mp3"), 1);

    eng::RefPtr<ZimbleHead> mover = scoringSwap(game);
    EXPECT_EQ(mover->specialType, 101) << "the swapped piece that made the line is a bomb";
    EXPECT_GE(mover->moveState, 3) << "and it fires in the same frame";
    // Scoring swaps made while the mode runs do not fill the next one.
    EXPECT_EQ(game->energyCount, 0);
    EXPECT_TRUE(flow::runUntil(
        [] { return flow::count(world::playedEffects(), "sound/over_heat_bomb.mp3") > 0; }, 5));

    // The rest of the eight seconds on a quiet board.
    world::settle(game);
    flow::runUntil([game] { return !game->noMoreMove && game->noMoveDelay == 0; }, 300);
    world::setBoard(game, flow::board());
    const float left = game->energyTime;
    ASSERT_GT(left, 0);
    // Time left in frames of 1/60 s, cut to a whole number. With 5 s left that is 300: the glow
    // must still be there after 298 frames and gone after 302, which leaves two frames either way
    // for rounding.
    const int expected = static_cast<int>(left * 60);
    world::frames(expected - 2);
    EXPECT_TRUE(game->blazingSprite->isVisible());
    world::frames(4);
    EXPECT_FALSE(game->blazingSprite->isVisible());
    EXPECT_EQ(game->energyTime, 0);
    EXPECT_EQ(game->energyCount, 0);
}

// --- Blitz multiplier ---------------------------------------------------------------------------

TEST(BlitzMultiplier, ThirteenClearsWithinTheCurrentAndTwoPreviousSecondsReadyIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> tally;  // second, clears
        float now;
        bool ready;
    };
    // The sums decide: 5 + 4 + 4 = 13 is enough and 4 + 4 + 4 = 12 is not. In the fourth case the
    // total is 13 as well, but second 9 lies outside the window at 12.0, which leaves 8.
    const Case cases[] = {
        {"13 in the current second", {{12, 13}}, 12.5f, true},
        {"13 over three seconds", {{10, 5}, {11, 4}, {12, 4}}, 12.9f, true},
        {"12 over three seconds", {{10, 4}, {11, 4}, {12, 4}}, 12.0f, false},
        {"a fourth second back does not count", {{9, 5}, {10, 4}, {11, 4}}, 12.0f, false},
        {"the first seconds of the game", {{0, 7}, {1, 6}}, 1.5f, true},
    };
    ZimbleScene* game = newGame(ModeBlitz);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tally is wiped between cases, or clears from an earlier one would count in the same
        // seconds.
        std::fill(game->clearsPerSecond, game->clearsPerSecond + 200, 0);
        for (auto [second, clears] : c.tally) game->clearsPerSecond[second] = clears;
        game->multipleReady = false;
        game->gameTime = c.now;
        game->updateMultiple();
        EXPECT_EQ(game->multipleReady, c.ready);
        const int now = static_cast<int>(c.now);
        for (auto [second, clears] : c.tally) {
            // At 12.9 the window is seconds 10, 11 and 12. At 1.5 it would reach back to -1, so
            // only seconds 0 and 1 can add to it.
            bool inWindow = second > now - 3 && second <= now;
            // Becoming ready uses up the clears in the window, so they cannot ready a second
            // multiplier. If the count falls short, the tally stays for the next check.
            EXPECT_EQ(game->clearsPerSecond[second], c.ready && inWindow ? 0 : clears) << second;
        }
    }
}

TEST(BlitzMultiplier, ABurstBringsAMultiplierPieceWhoseBadgeRaisesTheMultiplierUpToNine) {
    ZimbleScene* game = newGame(ModeBlitz);
    ASSERT_NE(game->multipleBadge, nullptr);
    ASSERT_NE(game->multipleLabel, nullptr);
    EXPECT_FALSE(game->multipleBadge->isVisible());
    // Five runs of three cleared at once: fifteen removals in one second.
    world::setBoard(game, flow::board(sixes({{0, 0},
                                             {1, 0},
                                             {2, 0},
                                             {4, 0},
                                             {5, 0},
                                             {6, 0},
                                             {0, 2},
                                             {1, 2},
                                             {2, 2},
                                             {4, 2},
                                             {5, 2},
                                             {6, 2},
                                             {0, 4},
                                             {1, 4},
                                             {2, 4}})));
    // Finds the first piece on the board that carries a multiplier badge, or null; empty cells are
    // passed over, since the board is refilling meanwhile.
    auto badged = [game]() -> ZimbleHead* {
        for (int c = 0; c < 8; ++c) {
            for (int r = 0; r < 8; ++r) {
                ZimbleHead* p = game->heads[c][r];
                if (p && p->multipleSprite) return p;
            }
        }
        return nullptr;
    };
    // The badge may be collected by a line before this looks again, so a multiplier that has
    // already gone up ends the wait too.
    ASSERT_TRUE(flow::runUntil([&] { return badged() != nullptr || game->multiple > 1; }, 60));
    EXPECT_FALSE(game->multipleReady) << "the new piece took it";
    // Collected directly, without making a line with the piece; if its badge has already gone,
    // there is nothing to do.
    if (ZimbleHead* piece = badged()) game->removeMiniItem(piece);  // collect it
    // The multiplier goes up only some frames after the collection, so the test waits for it.
    ASSERT_TRUE(flow::runUntil([game] { return game->multiple == 2; }, 90));
    world::frames(1);
    EXPECT_TRUE(game->multipleBadge->isVisible());
    EXPECT_EQ(game->multipleLabel->string(), "2");
    EXPECT_GT(game->multipleBadge->scale(), 1.3f) << "the badge swells";
    // 40 frames are 0.67 s, by which time the badge is back at its normal size.
    world::frames(40);
    EXPECT_FLOAT_EQ(game->multipleBadge->scale(), 1.0f);

    game->multiple = 8;
    // The first badge takes 8 to 9 and the second leaves it at 9.
    for (int expected : {9, 9}) {
        auto piece = ZimbleHead::createHead("1.png", ModeBlitz, 1, true, game);
        // This piece is not on the board; it needs a position because the flying copy sets out
        // from there.
        piece->setPosition(world::cellCentre(3, 3));
        game->removeMiniItem(piece.get());
        ASSERT_TRUE(
            flow::runUntil([game] { return !flyingBadge(game, "common_multiple.png"); }, 90));
        // Checked once the flying copy has gone, since the multiplier changes with its arrival.
        EXPECT_EQ(game->multiple, expected);
        EXPECT_EQ(game->multipleLabel->string(), "9");
    }

    game->gameOverDelay = 1.5f;  // time is up: back to one, badge hidden
    world::frames(1);
    EXPECT_EQ(game->multiple, 1);
    EXPECT_FALSE(game->multipleBadge->isVisible());
}

// --- Achievements -------------------------------------------------------------------------------

TEST(Achievements, NoneIsSentOrMarkedUnlessSignedInWhenTheGameBegan) {
    for (bool signInDuringTheGame : {false, true}) {
        SCOPED_TRACE(signInDuringTheGame ? "signed in during the game" : "never signed in");
        // Must come before newGame, because the game takes its signedIn value when it starts.
        SignIn out(false);
        ZimbleScene* game = newGame(ModeBlitz);
        EXPECT_FALSE(game->signedIn);
        // Signs in while the game is already open for the second case. It is declared after `out`
        // and so goes first, which puts the options back in the right order.
        SignIn later(signInDuringTheGame);
        game->addScore(10000000);
        // From 99,999 the ten coins of the next call pass 100,000, so the coin achievements would
        // be sent if the game counted as signed in.
        ZimbleUser::sharedUser()->coin = 99999;
        game->addSugar(nullptr);
        game->awardPiece();
        world::setBoard(game, flow::board(sixes({{0, 0}, {1, 0}, {2, 0}})));
        // One piece comes from the direct awardPiece above and three from the run, hence 4.
        ASSERT_TRUE(flow::runUntil([game] { return game->clearedCount >= 4; }, 60));
        EXPECT_TRUE(sentAchievements().empty());
        EXPECT_EQ(ZimbleUser::sharedUser()->achievement, std::string(14, 'N'));
    }
}

TEST(Achievements, SentOncePerProfileInAscendingOrderForScoreCoinsAndPieces) {
    SignIn in(true);
    ZimbleScene* game = newGame(ModeBlitz);
    ASSERT_TRUE(game->signedIn);
    ZimbleUser* user = ZimbleUser::sharedUser();

    // One point short of the first score achievement; the single point below reaches 10,000
    // exactly.
    game->addScore(9999);
    EXPECT_TRUE(sentAchievements().empty());
    game->addScore(1);
    EXPECT_EQ(sentAchievements(), std::vector<int>({4}));
    // One payment passes several thresholds at once, and each id has to be sent, lowest first.
    game->addScore(10000000 - 10000);  // 10,000,000 reaches 5 to 8 in one check
    EXPECT_EQ(sentAchievements(), std::vector<int>({5, 6, 7, 8}));
    game->addScore(500);
    EXPECT_TRUE(sentAchievements().empty()) << "never twice";
    // Ids 4 to 8 are the letters at positions 4 to 8, counted from 0.
    EXPECT_EQ(user->achievement, "NNNNYYYYYNNNNN");

    // 85 + 10 = 95 is still under 100; the second call makes 105 and passes it.
    user->coin = 85;
    game->addSugar(nullptr);
    EXPECT_TRUE(sentAchievements().empty());
    game->addSugar(nullptr);  // 105
    EXPECT_EQ(sentAchievements(), std::vector<int>({0}));
    // 99,990 + 10 is exactly 100,000, so reaching a threshold is enough and it need not be passed.
    user->coin = 99990;
    game->addSugar(nullptr);  // 100,000 reaches 1 to 3
    EXPECT_EQ(sentAchievements(), std::vector<int>({1, 2, 3}));

    // Pieces removed over all games: 99 before a run of three.
    user->pop = 98;
    world::setBoard(game, flow::board(sixes({{0, 0}, {1, 0}, {2, 0}})));
    ASSERT_TRUE(flow::runUntil([game] { return game->clearedCount == 3; }, 60));
    // The three pieces of the run are added to the 98 set above.
    EXPECT_EQ(user->pop, 101);
    EXPECT_EQ(sentAchievements(), std::vector<int>({9, 10}));
    EXPECT_EQ(user->achievement, "YYYYYYYYYYYNNN");

    // A profile that has them all sends nothing in a new game either.
    game = newGame(ModeBlitz);
    // Set after newGame, which puts the whole string back to N.
    user->achievement = std::string(14, 'Y');
    user->coin = 99999;
    game->addScore(10000000);
    game->addSugar(nullptr);
    user->pop = 99999;
    game->awardPiece();
    EXPECT_TRUE(sentAchievements().empty());
}

// --- Time bar and dump --------------------------------------------------------------------------

TEST(TimeBar, ShowsTheTimeLeftAcrossTheDesignWidth) {
    struct Case {
        tagGameMode mode;
        float timeFactor;
        float gameTime;
        float scale;
    };
    // The bar is 320 * (limit - gameTime) / limit, kept between 0 and 320. timeFactor stretches
    // the limit: Classic has 100 s, or 110 at 1.1, so 55 is half-way (160). Blitz at 1.1 has 66 s,
    // so 6 s in leaves 60 / 66 of 320, about 290.9.
    const Case cases[] = {
        {ModeClassic, 1.0f, 50, 160}, {ModeClassic, 1.0f, -5, 320},
        {ModeClassic, 1.0f, 120, 0},  {ModeClassic, 1.1f, 55, 160},
        {ModeBlitz, 1.0f, 15, 240},   {ModeBlitz, 1.1f, 6, 320 * 60 / 60.0f / 1.1f},
        {ModeBlitz, 1.0f, 0, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.gameTime));
        ZimbleScene* game = newGame(c.mode);
        ASSERT_NE(game->timeBar, nullptr);
        game->timeFactor = c.timeFactor;
        game->gameTime = c.gameTime;
        game->updateBar();
        EXPECT_NEAR(game->timeBar->scaleX(), c.scale, 0.01f);
        game->gameOverDelay = 1.5f;  // the bar stays as it was once the time is up
        // A bar still being updated would jump to nearly full or full width with the clock at 0,
        // so an unchanged width shows that it stands still.
        game->gameTime = 0;
        game->updateBar();
        EXPECT_NEAR(game->timeBar->scaleX(), c.scale, 0.01f);
    }
}

TEST(ScoreDump, ShowsTheComboTheEnergyAndTheMultiplier) {
    ZimbleScene* game = newGame(ModeBlitz);
    // The fields get different values, so a dump that mixed two of them up would fail.
    game->combo = 12;
    game->energyCount = 4;
    game->energyTime = 3.5f;
    game->multiple = 5;
    // Setting `combo` does not touch the display; lastShown comes from this call.
    game->comboLayer->showCombo({100, 100}, 12);
    Json::Value out;
    game->dumpFields(out);
    EXPECT_EQ(out["combo"].asInt(), 12);
    EXPECT_EQ(out["energyCount"].asInt(), 4);
    EXPECT_FLOAT_EQ(out["energyTime"].asFloat(), 3.5f);
    EXPECT_EQ(out["multiple"].asInt(), 5);
    EXPECT_EQ(out["comboDisplay"]["lastShown"].asInt(), 12);
}
