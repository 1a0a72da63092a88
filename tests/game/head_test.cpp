// A piece: its face parts, its badges and their odds, the selection look, the face animations.
#include <gtest/gtest.h>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleRandom.h"
#include "engine/actions/animate.h"
#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/sprite_batch_node.h"
#include "tests/game/game_world.h"

namespace {

// One expected face part: which sprite member of the piece holds it, and its place in the piece's
// own coordinates. The pointer to member lets one loop check different fields.
struct Part {
    eng::Sprite* ZimbleHead::*field;
    eng::Vec2 position;
};

// The parts a kind must have. A member of kAllParts that is not listed must be null, so the table
// states absences as well.
struct FaceCase {
    int kind;
    std::vector<Part> parts;
};

// Face parts only. Badge and focus sprites are left out because they come and go independently of
// the kind.
eng::Sprite* ZimbleHead::*const kAllParts[] = {
    &ZimbleHead::eyeSprite, &ZimbleHead::leftPart,  &ZimbleHead::rightPart,
    &ZimbleHead::leftTear,  &ZimbleHead::rightTear, &ZimbleHead::accessorySprite};

// Plays the piece's face animation for `seconds` of frames.
void animateFor(ZimbleHead* piece, float seconds) {
    piece->animate();
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one: 0.3 s gives 18 frames and 0.6 s gives 36.
    world::frames(static_cast<int>(seconds * 60 + 0.5f));
}

}  // namespace

// Checks each kind against the table in both directions, then checks that removeItem undoes
// exactly what creation added. The pieces are made without a game, so createHead has to accept
// null there.
TEST(ZimbleHead, FacePartsOfEachKind) {
    const FaceCase cases[] = {
        {1, {{&ZimbleHead::eyeSprite, {20, 18}}, {&ZimbleHead::accessorySprite, {27, 10}}}},
        {2, {{&ZimbleHead::eyeSprite, {20, 18}}, {&ZimbleHead::accessorySprite, {20, 24}}}},
        {3,
         {{&ZimbleHead::eyeSprite, {20, 16}},
          {&ZimbleHead::leftPart, {13, 23}},
          {&ZimbleHead::rightPart, {27, 23}}}},
        {4, {{&ZimbleHead::eyeSprite, {20, 18}}, {&ZimbleHead::accessorySprite, {8, 29}}}},
        {5, {{&ZimbleHead::eyeSprite, {20, 18}}}},
        {6, {{&ZimbleHead::leftPart, {13, 18}}, {&ZimbleHead::rightPart, {27, 18}}}},
        {7,
         {{&ZimbleHead::eyeSprite, {20, 18}},
          {&ZimbleHead::leftTear, {11, 8}},
          {&ZimbleHead::rightTear, {29, 8}}}},
        {103, {}},
    };
    world::reset();
    for (const FaceCase& k : cases) {
        SCOPED_TRACE(k.kind);
        auto piece = ZimbleHead::createHead(std::to_string(k.kind) + ".png", ModeClassic, k.kind,
                                            false, nullptr);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->type, k.kind);
        EXPECT_EQ(piece->specialType, -1);
        EXPECT_EQ(piece->touchState, 1);
        EXPECT_EQ(piece->moveState, 0);
        EXPECT_EQ(piece->mergeTarget, eng::Vec2(0, 0));
        size_t shown = 0;
        for (auto field : kAllParts) {
            const Part* want = nullptr;
            for (const Part& p : k.parts) {
                if (p.field == field) want = &p;
            }
            eng::Sprite* part = (*piece).*field;
            // A part the table does not list must not exist; the position checks below would have
            // nothing to compare with.
            if (!want) {
                EXPECT_EQ(part, nullptr);
                continue;
            }
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->position(), want->position);
            EXPECT_EQ(part->parent(), piece.get());
            ++shown;
        }
        // Catches a table entry that the loop never matched, such as a member missing from
        // kAllParts.
        EXPECT_EQ(shown, k.parts.size());
        if (k.kind == 1) {
            EXPECT_FLOAT_EQ(piece->accessorySprite->rotation(), -40);
        }
        // Badges go first, so the drop in the child count comes from face parts alone. For kind 3
        // it must be exactly 3: the eye and two side parts.
        piece->removeBadges();
        size_t withParts = piece->childrenCount();
        piece->removeItem();
        EXPECT_EQ(piece->childrenCount(), withParts - shown);
        // The members must be cleared too, since a pointer left behind would refer to a removed
        // sprite.
        for (auto field : kAllParts) EXPECT_EQ((*piece).*field, nullptr);
    }
}

// An unknown frame name must give null from both factory functions, plus a logged message, and
// must not stop the program.
TEST(ZimbleHead, MissingFrameGivesNoPiece) {
    world::reset();
    // Empties the log so that only lines from the two calls below are searched.
    eng::takeLogLines();
    EXPECT_EQ(ZimbleHead::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_EQ(ZimbleHead::createHead("no-such-frame.png", ModeBlitz, 1, false, nullptr), nullptr);
    auto lines = eng::takeLogLines();
    bool asserted = false;
    for (const std::string& l : lines) {
        // Searches for a substring, so text around the message does not matter, and one matching
        // line is enough.
        asserted |= l.find("Invalid spriteFrameName: no-such-frame.png") != std::string::npos;
    }
    EXPECT_TRUE(asserted);
}

// Counts badges over many pieces, first without and then with the bomb item. The expected bomb
// rate has the factor 0.97 because only a piece that got no sugar can get a bomb, which is also
// why both must stay 0.
TEST(ZimbleHead, BadgeOdds) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    // Seeded after the game has started, so the draws that filled its opening board do not shift
    // the counts.
    ZimbleRandom::seed(77);
    const int kPieces = 4000;
    for (bool bombItem : {false, true}) {
        SCOPED_TRACE(bombItem);
        game->bombItem = bombItem;
        int sugar = 0, bomb = 0, both = 0;
        for (int i = 0; i < kPieces; ++i) {
            auto p = ZimbleHead::createHead("3.png", ModeClassic, 3, false, game);
            sugar += p->sugarSprite != nullptr;
            bomb += p->bombSprite != nullptr;
            both += p->sugarSprite && p->bombSprite;
            EXPECT_EQ(p->multipleSprite, nullptr);
        }
        // 3 % sugar (mean 120, sd 11); with item 2, 0.97 x 2 % bombs (mean 78, sd 9).
        EXPECT_GT(sugar, 80);
        // The limits are 40 either side of the mean, between three and four standard deviations.
        // The fixed seed makes the counts repeat, but a change in the order of random draws gives
        // a new sample.
        EXPECT_LT(sugar, 160);
        EXPECT_EQ(both, 0);
        if (bombItem) {
            EXPECT_GT(bomb, 45);
            EXPECT_LT(bomb, 110);
        } else {
            EXPECT_EQ(bomb, 0);
        }
    }
    // The bomb item is still on from the last pass. At the ordinary 3 % sugar rate alone, 300
    // pieces without a badge would happen about once in 10,000 runs, so this tells golden pieces
    // from lucky ones.
    for (int i = 0; i < 300; ++i) {
        auto golden = ZimbleHead::createHead("103.png", ModeClassic, 103, false, game);
        ASSERT_TRUE(!golden->sugarSprite && !golden->bombSprite && !golden->multipleSprite);
    }
}

TEST(ZimbleHead, BadgesComeOneAtATimeAndNeverOnGolden) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeBlitz);
    // The fourth argument asks for the multiplier badge, so no luck is involved here.
    auto multiple = ZimbleHead::createHead("2.png", ModeBlitz, 2, true, game);
    ASSERT_NE(multiple->multipleSprite, nullptr);
    EXPECT_EQ(multiple->sugarSprite, nullptr);
    EXPECT_EQ(multiple->multipleSprite->position(), eng::Vec2(30, 5));
    EXPECT_FLOAT_EQ(multiple->multipleSprite->scale(), 0.6f);
    EXPECT_FALSE(multiple->turnAvailable());
    // Turning a piece that already has a badge must do nothing, neither replace the badge nor add
    // to it.
    multiple->turnBomb();
    EXPECT_EQ(multiple->bombSprite, nullptr) << "no second badge";

    auto plain = ZimbleHead::createHead("2.png", ModeBlitz, 2, false, game);
    // Creation may have rolled a random badge, which would make turnBomb a no-op and fail the test
    // by chance.
    plain->removeBadges();
    EXPECT_TRUE(plain->turnAvailable());
    plain->turnBomb();
    ASSERT_NE(plain->bombSprite, nullptr);
    EXPECT_EQ(plain->bombSprite->position(), eng::Vec2(30, 7));
    EXPECT_FLOAT_EQ(plain->bombSprite->scale(), 0.5f);
    plain->turnMultiple();
    EXPECT_EQ(plain->multipleSprite, nullptr);

    // Even an explicit request for the multiplier is ignored for kind 103.
    auto golden = ZimbleHead::createHead("103.png", ModeBlitz, 103, true, game);
    EXPECT_EQ(golden->multipleSprite, nullptr) << "golden pieces carry no badge";
    EXPECT_FALSE(golden->turnAvailable());
}

// Follows a piece into its selected look and back. Ending it goes through stopAllActions, which on
// a piece does more than stop: it also removes the focus sprite and restores touch state, place
// and scale.
TEST(ZimbleHead, FocusLookAndItsEnd) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    world::setBoard(game, kOneMoveBoard);
    game->frozen = true;  // only the piece's own actions run
    ZimbleHead* p = game->heads[2][5];
    p->focus();
    EXPECT_EQ(game->focusedHead, p);
    EXPECT_EQ(p->touchState, 0);
    ASSERT_NE(p->focusSprite, nullptr);
    EXPECT_EQ(p->focusSprite->position(), eng::Vec2(20, 40));
    // With the anchor at the middle of its top edge, the focus sprite hangs down from the top
    // centre of the 40-wide piece.
    EXPECT_EQ(p->focusSprite->anchorPoint(), eng::Vec2(0.5f, 1.0f));
    // Kept only to compare addresses, so the second focus call can be shown to reuse the running
    // action.
    eng::Action* wobble = p->focusAction.get();
    ASSERT_NE(wobble, nullptr);
    p->focus();
    EXPECT_EQ(p->focusAction.get(), wobble) << "one wobble at a time";
    world::frames(9);  // 0.15 s: the first squash has landed
    EXPECT_NEAR(p->scaleX(), 1.2f, 1e-4);
    EXPECT_NEAR(p->scaleY(), 0.8f, 1e-4);

    // Pushes the piece 3 off its home first; otherwise the position check below would pass even if
    // nothing were restored.
    p->setPosition(p->homePosition + eng::Vec2(3, 0));
    p->stopAllActions();
    EXPECT_EQ(p->touchState, 1);
    EXPECT_EQ(p->focusSprite, nullptr);
    EXPECT_EQ(p->focusAction.get(), nullptr);
    EXPECT_EQ(p->position(), p->homePosition);
    EXPECT_FLOAT_EQ(p->scaleX(), 1);
    EXPECT_FLOAT_EQ(p->scaleY(), 1);
    EXPECT_EQ(p->numberOfRunningActions(), 0);
}

TEST(ZimbleHead, ResumeNormalRestartsTheGoldenGlow) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    std::string rows = kDeadBoard;
    // The last character of the text is cell (7, 0), a 3 on the dead board; the letter g makes it
    // a golden piece.
    rows[rows.size() - 1] = 'g';
    world::setBoard(game, rows);
    game->frozen = true;  // only the pieces' own actions run
    ZimbleHead* golden = game->heads[7][0];
    ZimbleHead* plain = game->heads[6][0];
    golden->focus();
    // This also ends the golden glow, which is why resumeNormal is needed afterwards to start it
    // again.
    golden->stopAllActions();
    EXPECT_EQ(golden->numberOfRunningActions(), 0);
    golden->resumeNormal();
    EXPECT_EQ(golden->numberOfRunningActions(), 1);
    world::frames(7);  // past 0.1 s: the second glow frame
    EXPECT_TRUE(
        golden->isFrameDisplayed(eng::SpriteFrameCache::shared().spriteFrameByName("103-z2.png")));
    // A plain piece has no glow, so resuming must leave it with no action at all.
    plain->resumeNormal();
    EXPECT_EQ(plain->numberOfRunningActions(), 0);
}

TEST(ZimbleHead, FaceAnimationsPlayAndComeToRest) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    // A row takes 16 characters: eight digits, seven commas and a slash. Cutting 16 swaps out row
    // 7 alone, putting kinds 1 to 7 in columns 0 to 6, with a 1 to fill the last cell.
    world::setBoard(game, "1,2,3,4,5,6,7,1/" + std::string(kDeadBoard).substr(16));
    game->frozen = true;  // only the pieces' own actions run
    // This local name is the frame cache; the clock is always called as world::frames.
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::shared();

    ZimbleHead* one = game->heads[0][7];
    one->animate();
    world::frames(21);  // 0.35 s: blinking, the tongue on its way
    EXPECT_TRUE(one->eyeSprite->isFrameDisplayed(frames.spriteFrameByName("1-eye-2.png")));
    EXPECT_NE(one->accessorySprite->position(), eng::Vec2(27, 10));
    // 61 frames in all, just over a second, by which time the eye and tongue must be back where
    // FacePartsOfEachKind expects them.
    world::frames(40);
    EXPECT_TRUE(one->eyeSprite->isFrameDisplayed(frames.spriteFrameByName("1-eye-1.png")));
    EXPECT_EQ(one->accessorySprite->position(), eng::Vec2(27, 10));
    EXPECT_FLOAT_EQ(one->accessorySprite->rotation(), -40);

    ZimbleHead* two = game->heads[1][7];
    // Counted relative to the start, since the piece may carry parts and a badge already.
    size_t children = two->childrenCount();
    two->animate();
    EXPECT_EQ(two->childrenCount(), children + 1) << "the sparkle";
    world::frames(40);
    EXPECT_EQ(two->childrenCount(), children) << "the sparkle removed itself";

    ZimbleHead* three = game->heads[2][7];
    // At 0.3 s the part is at its highest, 5 above its place; 18 more frames bring it back down.
    animateFor(three, 0.3f);
    EXPECT_EQ(three->leftPart->position(), eng::Vec2(13, 28));
    world::frames(18);
    EXPECT_EQ(three->leftPart->position(), eng::Vec2(13, 23));
    EXPECT_EQ(three->rightPart->position(), eng::Vec2(27, 23));

    ZimbleHead* four = game->heads[3][7];
    animateFor(four, 0.6f);
    // The angle is not wrapped to 0 after a full turn, so one turn reads 360 and the two turns of
    // kind 6 read 720.
    EXPECT_FLOAT_EQ(four->accessorySprite->rotation(), 360);

    ZimbleHead* five = game->heads[4][7];
    five->animate();
    world::frames(21);
    EXPECT_TRUE(five->eyeSprite->isFrameDisplayed(frames.spriteFrameByName("5-eye-2.png")));
    world::frames(40);
    EXPECT_TRUE(five->eyeSprite->isFrameDisplayed(frames.spriteFrameByName("5-eye-1.png")));

    ZimbleHead* six = game->heads[5][7];
    animateFor(six, 0.6f);
    EXPECT_FLOAT_EQ(six->leftPart->rotation(), 720);
    EXPECT_FLOAT_EQ(six->rightPart->rotation(), 720);

    ZimbleHead* seven = game->heads[6][7];
    seven->animate();
    // 7 frames are about 0.117 s, long enough to reach the second tear frame.
    world::frames(7);
    EXPECT_TRUE(seven->leftTear->isFrameDisplayed(frames.spriteFrameByName("7-tear-l-2.png")));
    world::frames(40);
    EXPECT_TRUE(seven->leftTear->isFrameDisplayed(frames.spriteFrameByName("7-tear-l-1.png")));
    EXPECT_TRUE(seven->rightTear->isFrameDisplayed(frames.spriteFrameByName("7-tear-r-1.png")));
    EXPECT_EQ(seven->numberOfRunningActions(), 0);
    EXPECT_EQ(seven->leftTear->numberOfRunningActions(), 0) << "three plays, then done";
}

TEST(ZimbleHead, SpecialVanishFrameTime) {
    world::reset();
    ZimbleScene* game = world::startGame(ModeClassic);
    ZimbleHead* p = game->heads[0][0];
    // The fast flag cuts the frame time by 15 %, from 0.05 to 0.0425 s. A combo of 20 divides it
    // by 1 + 11 / 120, giving about 0.0458 s.
    struct Case {
        bool fast;
        int combo;
        float delay;
    } cases[] = {{false, 0, 0.05f}, {true, 0, 0.0425f}, {false, 20, 0.05f / (1 + 11 / 120.f)}};
    for (const Case& k : cases) {
        // One piece serves all the cases, so both inputs are set each time and nothing carries
        // over.
        p->fast = k.fast;
        game->combo = k.combo;
        auto action = p->vanishSpecialAction();
        // The action is only inspected, never run, so the cast to Animate gives direct access to
        // its frames and delay.
        auto* animate = dynamic_cast<eng::Animate*>(action.get());
        ASSERT_NE(animate, nullptr);
        EXPECT_EQ(animate->animation()->frames().size(), 6u);
        EXPECT_FLOAT_EQ(animate->animation()->delayPerUnit(), k.delay);
    }
}

// Plays the same short game twice and compares the number of live reference-counted objects after
// each, which shows any object that a game leaves behind.
TEST(ZimbleScene, NothingOutlivesTheGame) {
    // Uses swaps, focus, a face animation and a shuffle, and stops 5 frames after the last, so the
    // reset that follows has to clear up actions still under way.
    auto play = [] {
        ZimbleScene* game = world::startGame(ModeClassic);
        world::setBoard(game, kOneMoveBoard);
        game->moveHead(game->heads[0][2], 2);
        game->moveHead(game->heads[5][5], 1);
        game->heads[3][3]->focus();
        game->heads[4][4]->animate();
        world::frames(5);
        game->shuffleScene();
        world::frames(5);
    };
    world::reset();
    play();  // the first game fills the picture and font caches
    world::reset();
    // Taken after a reset, so it counts what the caches and singletons keep but not the first
    // game.
    long before = eng::Ref::liveCount();
    play();
    world::reset();
    EXPECT_EQ(eng::Ref::liveCount(), before);
}

namespace {

// One badge seen at one moment. Position and scale are checked as the badge is made; rise and
// rotation are checked after the time given.
struct BadgeCase {
    const char* name;
    eng::Sprite* ZimbleHead::*badge;
    eng::Vec2 position;
    float scale;
    float at;              // seconds after the badge was added
    float rise, rotation;  // at that moment: height above its place, turn
};

}  // namespace

// Each badge idles in its own loop: the sugar and the bomb hop and turn once after 4 s of
// rest, the multiplier turns for 4 s and then rests for 4.
TEST(ZimbleHead, BadgeLooks) {
    // The multiplier turns 90 degrees a second and its angle builds up: 180 at 2 s, 360 while
    // resting, and at 9 s, one second into its second cycle, 360 + 90 = 450. The sugar at 4.5 s is
    // half way through its turn, so it reads 180.
    const BadgeCase cases[] = {
        {"sugar mid-hop", &ZimbleHead::sugarSprite, {30, 5}, 0.3f, 4.5f, 25, 180},
        {"sugar resting", &ZimbleHead::sugarSprite, {30, 5}, 0.3f, 3.5f, 0, 0},
        {"sugar after its hop", &ZimbleHead::sugarSprite, {30, 5}, 0.3f, 7.0f, 0, 360},
        {"bomb mid-hop", &ZimbleHead::bombSprite, {30, 7}, 0.5f, 4.5f, 20, 180},
        {"bomb resting", &ZimbleHead::bombSprite, {30, 7}, 0.5f, 2.0f, 0, 0},
        {"multiplier turning", &ZimbleHead::multipleSprite, {30, 5}, 0.6f, 2.0f, 0, 180},
        {"multiplier resting", &ZimbleHead::multipleSprite, {30, 5}, 0.6f, 6.0f, 0, 360},
        {"multiplier turning again", &ZimbleHead::multipleSprite, {30, 5}, 0.6f, 9.0f, 0, 450},
    };
    for (const BadgeCase& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleScene* game = world::startGame(ModeClassic);
        game->frozen = true;  // only the badge's own actions run
        eng::RefPtr<ZimbleHead> piece;
        if (k.badge == &ZimbleHead::sugarSprite) {
            ZimbleRandom::seed(5);
            // Sugar comes only by chance here, so pieces are made until one has it. At 3 % that
            // takes about 33 tries on average; should 1000 fail, the badge check below reports it.
            for (int i = 0; i < 1000 && !(piece && piece->sugarSprite); ++i) {
                piece = ZimbleHead::createHead("4.png", ModeClassic, 4, false, game);
            }
        } else {
            piece = ZimbleHead::createHead("4.png", ModeClassic, 4, false, game);
            // A random badge would block the turn calls that follow.
            piece->removeBadges();
            if (k.badge == &ZimbleHead::bombSprite) piece->turnBomb();
            if (k.badge == &ZimbleHead::multipleSprite) piece->turnMultiple();
        }
        ASSERT_NE(piece, nullptr);
        eng::Sprite* badge = (*piece).*k.badge;
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->position(), k.position);
        EXPECT_FLOAT_EQ(badge->scale(), k.scale);
        // No frame has run since the badge was made, so the starting look is checked untouched and
        // the time in the table counts from here.
        game->pieceBatch->addChild(piece.get(), 0);
        world::frames(static_cast<int>(k.at * 60 + 0.5f));
        EXPECT_NEAR(badge->position().x, k.position.x, 0.01f);
        EXPECT_NEAR(badge->position().y, k.position.y + k.rise, 0.3f);
        // At 90 degrees a second the multiplier moves 1.5 degrees a frame, so a tolerance of 1
        // allows rounding but not a frame too many or too few.
        EXPECT_NEAR(badge->rotation(), k.rotation, 1.0f);
    }
}
