// The common helpers on the headless engine: time stamps, the popups' paths and call-backs,
// frame animations and the scene switches.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "Classes/ZimbleAnimation.h"
#include "Classes/ZimbleCommon.h"
#include "engine/actions/animate.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/director.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1 / 60.f;

// Moves the engine on by n steps of 1/60 s, so 18 frames are 0.3 s. Time passes only through such
// calls, which makes the timings below repeatable.
void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::shared().mainLoop(kFrame);
}

// A running scene with one layer, and a 200 x 100 popup board picture in a fresh resource root.
class CommonTest : public ::testing::Test {
  protected:
    // The picture must be on disk before a test asks for it, and the director is reset before the
    // new scene is handed over. The log is emptied last, so a test sees only its own lines.
    void SetUp() override {
        eng::setLogQuiet(true);
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/zimble-common-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "common");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_EQ(IMG_SavePNG(s, (root_ / "common/common_board.png").c_str()), 0);
        SDL_FreeSurface(s);
        eng::FileUtils::shared().setResourceRoot(root_.string());
        eng::FileUtils::shared().setSearchPaths({});
        eng::Director::shared().resetForTests();
        auto scene = eng::Scene::create();
        layer_ = eng::Layer::create();
        scene->addChild(layer_.get(), 0, 0);
        eng::Director::shared().runWithScene(scene);
        // A step of zero length lets the director take up the scene without using any of the time
        // that the tests measure.
        eng::Director::shared().mainLoop(0);
        eng::takeLogLines();
    }
    // The layer is let go before the director is reset, so the fixture does not keep it alive. The
    // caches are emptied too: a texture left from one test could otherwise stand in for the
    // picture that another test deletes.
    void TearDown() override {
        layer_ = nullptr;
        eng::Director::shared().resetForTests();
        eng::TextureCache::shared().removeAll();
        eng::SpriteFrameCache::shared().removeAll();
        eng::FileUtils::shared().reset();
        fs::remove_all(root_);
    }

    fs::path root_;
    eng::RefPtr<eng::Layer> layer_;
};

// Receives a popup's call-back as a member.
class Receiver : public eng::Layer {
  public:
    static eng::RefPtr<Receiver> create() { return eng::RefPtr<Receiver>::adopt(new Receiver()); }
    void popupDone(eng::Node* board) {
        ++calls;
        lastBoard = board;
    }
    int calls = 0;
    eng::Node* lastBoard = nullptr;
};

TEST(ZimbleCommonNow, FormatsTheLocalTimeInto127Characters) {
    char year[8];
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(year, sizeof year, "%Y", &local);
    EXPECT_EQ(ZimbleCommon::now("%Y"), year);
    EXPECT_FALSE(ZimbleCommon::now("%c").empty());
    EXPECT_LE(ZimbleCommon::now("%c").size(), 127u);
    // A format without % signs comes out unchanged, so its length is the length of the result. 127
    // characters are the most that fit; with one more the result is empty, not cut short.
    EXPECT_EQ(ZimbleCommon::now(std::string(127, 'x').c_str()), std::string(127, 'x'));
    EXPECT_EQ(ZimbleCommon::now(std::string(128, 'x').c_str()), "") << "does not fit: nothing";
}

TEST_F(CommonTest, PopupDropsWobblesAndCallsBackOnTheBoardAfterOneAndAHalfSeconds) {
    struct Seen {
        eng::Node* receiver = nullptr;
        eng::Node* board = nullptr;
        int calls = 0;
        unsigned long frame = 0;
    } seen;
    eng::Sprite* board = ZimbleCommon::showPopup(
        "Ready?", 30, layer_.get(), nullptr, [&](eng::Node* receiver, eng::Node* b) {
            seen.receiver = receiver;
            seen.board = b;
            ++seen.calls;
            seen.frame = eng::Director::shared().totalFrames();
        });
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->parent(), layer_.get());
    EXPECT_EQ(board->zOrder(), 999);
    // The board starts half its own height above 512: the picture is 100 high, hence 512 + 50. The
    // label's (100, 50) further down is the middle of the 200 x 100 board.
    EXPECT_EQ(board->position(), eng::Vec2(160, 512 + 50));
    ASSERT_EQ(board->childrenCount(), 1u);
    auto* label = dynamic_cast<eng::LabelTTF*>(board->children()[0].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "Ready?");
    EXPECT_EQ(label->fontName(), "FrLt DFGirl.ttf");
    EXPECT_EQ(label->fontSize(), 30);
    EXPECT_EQ(label->position(), eng::Vec2(100, 50));

    const unsigned long start = eng::Director::shared().totalFrames();
    frames(18);  // 0.3 s: landed in the centre, upright
    EXPECT_EQ(board->position(), eng::Vec2(160, 256));
    EXPECT_NEAR(board->rotation(), 0, 1e-3);
    // The wobble's turns: +3, -6, +6, -6, +6, -3 over 0.06 s each (3.6 frames).
    const float expected[] = {3, -3, 3, -3, 3, 0};
    // Each step lasts exactly one turn, so the rotation is read where a turn ends. The turns add
    // up: 0 + 3 = 3, 3 - 6 = -3, -3 + 6 = 3, and the last one, 3 - 3, brings the board upright
    // again.
    for (int turn = 0; turn < 6; ++turn) {
        eng::Director::shared().mainLoop(0.06f);
        EXPECT_NEAR(board->rotation(), expected[turn], 1e-3) << "after turn " << turn + 1;
    }
    EXPECT_EQ(seen.calls, 0);
    // The drop took 0.3 s and the six turns 0.36 s, which makes 0.66 s. Fifty frames add 0.8333 s
    // and stay just short of 1.5 s; the next frame crosses it.
    frames(50);  // 1.4933 s in all
    EXPECT_EQ(seen.calls, 0);
    frames(1);  // 1.51 s
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.receiver, board) << "no target: the board receives the call-back";
    EXPECT_EQ(seen.board, board);
    EXPECT_EQ(board->parent(), layer_.get()) << "the call-back decides what becomes of it";
    EXPECT_GT(seen.frame, start);
}

TEST_F(CommonTest, PopupCallsTheTargetsMember) {
    // The receiver is both the popup's parent and its target here, so it has to be in the running
    // scene for the board's actions to advance.
    auto receiver = Receiver::create();
    layer_->addChild(receiver.get());
    eng::Sprite* board =
        ZimbleCommon::showPopup("x", 20, receiver.get(), receiver.get(), &Receiver::popupDone);
    // 91 frames are about 1.517 s. Ninety would be 1.5 s exactly, where float rounding could put
    // the call-back on either side.
    frames(91);
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(receiver->lastBoard, board);

    // A member of a class the board is not, with no target: skipped with a log line.
    eng::takeLogLines();
    ZimbleCommon::showPopup("y", 20, layer_.get(), static_cast<Receiver*>(nullptr),
                            &Receiver::popupDone);
    frames(91);
    // The first receiver is still in the scene, so a count of 1 also shows that its own popup did
    // not call back a second time.
    EXPECT_EQ(receiver->calls, 1);
    bool logged = false;
    for (const std::string& l : eng::takeLogLines()) {
        logged |= l.find("the call-back's receiver is not a") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(CommonTest, PopupWithoutItsPictureStillCallsBack) {
    // The file goes before anything has loaded it, so the popup can't get its texture from the
    // cache.
    fs::remove(root_ / "common/common_board.png");
    int calls = 0;
    eng::Sprite* board = ZimbleCommon::showPopup("x", 20, layer_.get(), nullptr,
                                                 [&](eng::Node*, eng::Node*) { ++calls; });
    ASSERT_NE(board, nullptr);
    frames(91);
    EXPECT_EQ(calls, 1);
}

TEST_F(CommonTest, PopUpActionDropsTheSpriteAndRemovesItAfter1425Milliseconds) {
    // The test keeps its own reference, because the action takes the sprite off its parent and the
    // sprite is still read after that.
    eng::RefPtr<eng::Sprite> popup = eng::Sprite::create("common/common_board.png");
    layer_->addChild(popup.get());
    ZimbleCommon::popUpAction(popup.get());
    // The start height is 512 + 256 whatever the picture's size, unlike showPopup, which adds half
    // the board's height.
    EXPECT_EQ(popup->position(), eng::Vec2(160, 768));
    frames(18);
    EXPECT_EQ(popup->position(), eng::Vec2(160, 256));
    eng::Director::shared().mainLoop(0.0625f);
    EXPECT_NEAR(popup->rotation(), 3, 1e-3);
    // 0.3 s of drop, 0.0625 s of turning and 63 frames (1.05 s) make 1.4125 s, which is before the
    // removal at 1.425 s. One more frame gives 1.429 s.
    frames(63);  // 1.4125 s
    EXPECT_EQ(popup->parent(), layer_.get());
    frames(1);  // 1.429 s
    EXPECT_EQ(popup->parent(), nullptr);
    EXPECT_EQ(popup->numberOfRunningActions(), 0);
}

TEST_F(CommonTest, AnimationsTakeTheNumberedFramesThatTheSheetsHold) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 10, 10, 32, SDL_PIXELFORMAT_RGBA32);
    auto texture = eng::Texture2D::createWithSurface(s, "animation frames");
    // All five frames show the same blank texture, so the checks compare frame pointers, not
    // pictures. There is no 101-z2.png, so asking for three of that series finds two.
    for (const char* name :
         {"rest.png", "7-tear-l-1.png", "7-tear-l-2.png", "101-z1.png", "101-z3.png"}) {
        eng::SpriteFrameCache::shared().addSpriteFrame(
            eng::SpriteFrame::create(texture.get(), eng::Rect(0, 0, 10, 10), false, {0, 0},
                                     eng::Size(10, 10)),
            name);
    }
    auto& cache = eng::SpriteFrameCache::shared();

    // Numbering starts at 1: a count of 2 asks for the names ending in 1 and 2. A count of zero or
    // less gives an animation without frames, not an error.
    auto tears = ZimbleAnimation::create("7-tear-l-%d.png", 2, 0.1f);
    ASSERT_EQ(tears->frames().size(), 2u);
    EXPECT_EQ(tears->frames()[0].get(), cache.spriteFrameByName("7-tear-l-1.png"));
    EXPECT_EQ(tears->frames()[1].get(), cache.spriteFrameByName("7-tear-l-2.png"));
    EXPECT_FLOAT_EQ(tears->delayPerUnit(), 0.1f);
    EXPECT_TRUE(ZimbleAnimation::create("7-tear-l-%d.png", 0, 0.1f)->frames().empty());
    EXPECT_TRUE(ZimbleAnimation::create("7-tear-l-%d.png", -2, 0.1f, true)->frames().empty());
    // A frame that no sheet holds is left out.
    EXPECT_EQ(ZimbleAnimation::create("101-z%d.png", 3, 0.1f)->frames().size(), 2u);

    // The restore flag: the sprite shows its former frame when the animation ends.
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        auto sprite = eng::Sprite::createWithSpriteFrameName("rest.png");
        layer_->addChild(sprite.get());
        sprite->runAction(ZimbleAnimation::animate("7-tear-l-%d.png", 2, 0.1f, restore));
        frames(1);
        EXPECT_EQ(sprite->displayFrame(), cache.spriteFrameByName("7-tear-l-1.png"));
        // With the frame before, 15 frames make 0.25 s, past the animation's 2 x 0.1 s. What the
        // sprite shows now is its state after the end.
        frames(14);
        EXPECT_EQ(sprite->displayFrame(), restore ? cache.spriteFrameByName("rest.png")
                                                  : cache.spriteFrameByName("7-tear-l-2.png"));
        sprite->removeFromParentAndCleanup(true);
    }
}

}  // namespace
