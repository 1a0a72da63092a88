// The picture of the first nodes a scene draws, composed once and copied into redrawn
// rectangles: every frame still matches a full redraw, whatever happens to those nodes, and
// their pictures are let go only when that saves memory.
#include <SDL.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/layer_cache.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite.h"
#include "render_fixture.h"
#include "tests/support/test_surface.h"

namespace eng::test {
namespace {

using test_support::Surface;

// Frames a steady bottom takes before it is composed (the renderer's wait), and some more.
constexpr int kWarmUp = 130;
const SDL_Rect kViewport{0, 0, 320, 512};

std::string firstDifference(SDL_Surface* a, SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

class BottomLayersTest : public RenderFixture {
  public:
    void SetUp() override {
        RenderFixture::SetUp();
        // A board: opaque, with see-through rounded corners and a soft edge along its top.
        writePNG("board.png", 250, 200, [](int x, int y) {
            const bool corner = (x < 4 || x > 245) && (y < 4 || y > 195);
            const uint32_t a = corner ? 0 : y < 3 ? 120 : 255;
            return (uint32_t(x) << 24) | (uint32_t(y) << 16) | (uint32_t((x * y) & 0xFF) << 8) | a;
        });
        writePNG("other.png", 250, 200, [](int x, int y) {
            return (uint32_t(255 - x) << 24) | (uint32_t(y) << 16) | 0x4000u | 0xFFu;
        });
        // Pieces, half see-through, one picture for all (also drawn above: never let go).
        writePNG("piece.png", 20, 20, [](int x, int y) {
            return 0xD0402000u | uint32_t(x * 8) << 8 | uint32_t(80 + (x + y) * 4);
        });
        build();
    }
    // The scene, and renderers that have drawn nothing yet.
    void build() {
        dirty_ = std::make_unique<SceneRenderer>();
        reference_ = std::make_unique<SceneRenderer>();
        root_ = Node::create();
        board_ = Sprite::create("board.png");
        board_->setPosition({160, 200});
        board_->setScale(0.8f);  // drawn smaller than its picture, as the window shows it
        root_->addChild(board_.get(), -10);
        for (int i = 0; i < 6; ++i) {
            auto piece = Sprite::create("piece.png");
            piece->setPosition({90 + 25.f * float(i), 180});
            root_->addChild(piece.get(), 0);
        }
        mover_ = Sprite::create("piece.png");
        root_->addChild(mover_.get(), 5);
    }

    // One frame: the piece above moves, then it is drawn; unless told not to check (a full
    // redraw each frame takes long), it is drawn whole too and false (with a message) if
    // the two differ.
    ::testing::AssertionResult frame(int n, SDL_Rect viewport = kViewport, bool check = true) {
        mover_->setPosition({80 + float(n % 40) * 4.5f, 150 + float(n % 7)});
        dirty_->render(root_.get(), incremental_.s, viewport);
        if (!check) return ::testing::AssertionSuccess();
        reference_->render(root_.get(), full_.s, viewport, true);
        const std::string where = firstDifference(incremental_.s, full_.s);
        if (where.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "frame " << n << ": " << where;
    }
    Texture2D* boardPicture() const { return board_->texture(); }

    RefPtr<Node> root_;
    RefPtr<Sprite> board_, mover_;
    Surface incremental_{320, 512, SDL_PIXELFORMAT_XRGB8888},
        full_{320, 512, SDL_PIXELFORMAT_XRGB8888};
    std::unique_ptr<SceneRenderer> dirty_, reference_;
};

TEST_F(BottomLayersTest, ASteadyBoardIsComposedOnceAndItsPictureLetGo) {
    for (int n = 0; n < kWarmUp; ++n) ASSERT_TRUE(frame(n));
    EXPECT_EQ(dirty_->lastStats().bottomNodes, 1) << "the board alone frees enough";
    // Drawn by the reference renderer every frame, the board's picture comes back each time:
    // with the dirty renderer alone, it stays let go.
    SceneRenderer alone;
    Surface target(320, 512, SDL_PIXELFORMAT_XRGB8888);
    for (int n = 0; n < kWarmUp; ++n) {
        mover_->setPosition({80 + float(n % 40) * 4.5f, 150});
        alone.render(root_.get(), target.s, kViewport);
    }
    ASSERT_EQ(alone.lastStats().bottomNodes, 1);
    EXPECT_FALSE(boardPicture()->decoded());
    EXPECT_TRUE(boardPicture()->released());
    // The pieces' picture, drawn above the board too, stays.
    EXPECT_TRUE(mover_->texture()->decoded());
    // The redrawn rectangles still show the board under the moving piece.
    mover_->setPosition({150, 190});
    alone.render(root_.get(), target.s, kViewport);
    reference_->render(root_.get(), full_.s, kViewport, true);
    EXPECT_EQ(firstDifference(target.s, full_.s), "");
    // The board changes: its picture decodes again and the frame is right.
    board_->setOpacity(250);
    alone.render(root_.get(), target.s, kViewport);
    EXPECT_EQ(alone.lastStats().bottomNodes, 0);
    EXPECT_TRUE(boardPicture()->decoded());
    reference_->render(root_.get(), full_.s, kViewport, true);
    EXPECT_EQ(firstDifference(target.s, full_.s), "");
}

// Every change to the bottom nodes (or to what decides where they land) gives up the
// composed picture; each frame matches a full redraw throughout, and the picture is
// composed again once the scene is steady again.
TEST_F(BottomLayersTest, AnyChangeOfTheBottomGivesItUpAndEveryFrameMatchesAFullRedraw) {
    struct Change {
        const char* name;
        std::function<void(BottomLayersTest&)> apply;
        bool givesUp;  // whether the composed picture must go
    };
    const Change changes[] = {
        {"moved by a pixel",
         [](BottomLayersTest& t) {
             t.board_->setPosition({161, 200});
         },
         true},
        {"faded", [](BottomLayersTest& t) { t.board_->setOpacity(180); }, true},
        {"tinted",
         [](BottomLayersTest& t) {
             t.board_->setColor({255, 200, 120});
         },
         true},
        {"scaled", [](BottomLayersTest& t) { t.board_->setScale(0.75f); }, true},
        {"turned", [](BottomLayersTest& t) { t.board_->setRotation(2); }, true},
        {"mirrored", [](BottomLayersTest& t) { t.board_->setFlipX(true); }, true},
        {"hidden", [](BottomLayersTest& t) { t.board_->setVisible(false); }, true},
        {"removed", [](BottomLayersTest& t) { t.root_->removeChild(t.board_.get()); }, true},
        {"another picture",
         [](BottomLayersTest& t) {
             Texture2D* other = TextureCache::shared().addImage("other.png");
             t.board_->setDisplayFrame(
                 SpriteFrame::create(other, {0, 0, 250, 200}, false, {0, 0}, {250, 200}).get());
         },
         true},
        {"another part of its picture",
         [](BottomLayersTest& t) {
             t.board_->setDisplayFrame(
                 SpriteFrame::create(t.boardPicture(), {10, 0, 240, 200}, false, {0, 0}, {240, 200})
                     .get());
         },
         true},
        {"drawn above the pieces",
         [](BottomLayersTest& t) { t.root_->reorderChild(t.board_.get(), 3); }, true},
        {"a node slipped in beneath",
         [](BottomLayersTest& t) {
             auto under = Sprite::create("piece.png");
             under->setPosition({100, 100});
             t.root_->addChild(under.get(), -20);
         },
         true},
        {"its parent moved",
         [](BottomLayersTest& t) {
             t.root_->setPosition({0, 2});
         },
         true},
        // Above the bottom: drawn over the copy, which still holds.
        {"a node added just above it",
         [](BottomLayersTest& t) {
             auto over = Sprite::create("piece.png");
             over->setPosition({160, 120});
             t.root_->addChild(over.get(), -5);
         },
         false},
    };
    // Checked against a full redraw now and then while steady, every frame after a change.
    auto checked = [](int k) { return k % 16 == 0 || k < 8; };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        build();
        int n = 0;
        for (; n < kWarmUp; ++n) ASSERT_TRUE(frame(n, kViewport, checked(n)));
        ASSERT_TRUE(frame(n++));
        ASSERT_EQ(dirty_->lastStats().bottomNodes, 1);
        c.apply(*this);
        for (int k = 0; k < 8; ++k, ++n) ASSERT_TRUE(frame(n));
        EXPECT_EQ(dirty_->lastStats().bottomNodes, c.givesUp ? 0 : 1);
        // Steady again (the wait doubles once given up): composed again, still right. A
        // board first seen above the pieces waits twice (it was not steady at first).
        const bool again = c.givesUp && board_->parent() && board_->isVisible();
        for (int k = 0; k < 5 * kWarmUp && !(again && dirty_->lastStats().bottomNodes > 0);
             ++k, ++n)
            ASSERT_TRUE(frame(n, kViewport, checked(k)));
        ASSERT_TRUE(frame(n++));
        if (again) {
            EXPECT_GT(dirty_->lastStats().bottomNodes, 0) << "composed again";
        }
    }
}

TEST_F(BottomLayersTest, AnotherViewportOrTargetStartsAfresh) {
    int n = 0;
    for (; n < kWarmUp; ++n) ASSERT_TRUE(frame(n, kViewport, n % 16 == 0));
    ASSERT_EQ(dirty_->lastStats().bottomNodes, 1);
    // A target of another layout (the headless one) for the same renderer and viewport.
    Surface other(320, 512), otherFull(320, 512);
    ASSERT_NE(other.s->format->format, incremental_.s->format->format);
    dirty_->render(root_.get(), other.s, kViewport);
    reference_->render(root_.get(), otherFull.s, kViewport, true);
    EXPECT_EQ(firstDifference(other.s, otherFull.s), "");
    EXPECT_EQ(dirty_->lastStats().bottomNodes, 0);

    // Back on the window's target, steady again, then letterboxed: the scene lands
    // elsewhere on the same target.
    for (int k = 0; k < 3 * kWarmUp && dirty_->lastStats().bottomNodes == 0; ++k, ++n)
        ASSERT_TRUE(frame(n, kViewport, k % 16 == 0));
    ASSERT_EQ(dirty_->lastStats().bottomNodes, 1);
    const SDL_Rect smaller{20, 32, 280, 448};
    for (int k = 0; k < 3; ++k, ++n) ASSERT_TRUE(frame(n, smaller));
    EXPECT_EQ(dirty_->lastStats().bottomNodes, 0);
}

TEST_F(BottomLayersTest, ABoardLargerOnScreenThanItsPictureIsNotComposed) {
    // Shown enlarged, the copy would take more than letting its picture go frees.
    board_->setScale(1.2f);
    for (int n = 0; n < kWarmUp; ++n) ASSERT_TRUE(frame(n));
    EXPECT_EQ(dirty_->lastStats().bottomNodes, 0);
    EXPECT_TRUE(boardPicture()->decoded());
}

uint32_t& word(SDL_Surface* s, int x, int y) {
    return static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
}

TEST(LayerCache, PutsOnlyWhatLiesWithinItsArea) {
    Surface source(8, 6, SDL_PIXELFORMAT_XRGB8888), target(8, 6, SDL_PIXELFORMAT_XRGB8888);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) word(source.s, x, y) = uint32_t(0x10000 * x + 0x100 * y + 7);
    LayerCache cache;
    EXPECT_FALSE(cache.holds());
    cache.keep(source.s, {2, 1, 4, 3}, {{7, 42}}, 1);
    ASSERT_TRUE(cache.holds());
    EXPECT_EQ(cache.items(), 1u);
    SDL_FillRect(target.s, nullptr, 0x00FFFFFFu);
    EXPECT_TRUE(cache.put(target.s, {3, 2, 2, 2}));
    EXPECT_TRUE(cache.covers({3, 2, 2, 2}));
    EXPECT_FALSE(cache.covers({0, 0, 8, 6}));
    EXPECT_FALSE(cache.put(target.s, {0, 0, 8, 6})) << "reaches past the area";
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(word(target.s, x, y), inside ? word(source.s, x, y) : 0x00FFFFFFu)
                << x << "," << y;
        }
    cache.drop();
    EXPECT_FALSE(cache.holds());
    EXPECT_FALSE(cache.put(target.s, {3, 2, 2, 2}));
}

}  // namespace
}  // namespace eng::test
