#include "engine/render/scene_renderer.h"

#include <cstring>
#include <functional>

#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_batch_node.h"
#include "render_fixture.h"
#include "tests/support/test_surface.h"

namespace eng::test {
namespace {

// A target in the layout of the window and the headless picture unless told otherwise.
using test_support::Surface;

bool samePixels(SDL_Surface* a, SDL_Surface* b, std::string* where) {
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
        if (std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4) != 0) {
            for (int x = 0; x < a->w; ++x)
                if (pixelAt(a, x, y) != pixelAt(b, x, y)) {
                    *where = "pixel " + std::to_string(x) + "," + std::to_string(y);
                    break;
                }
            return false;
        }
    }
    return true;
}

class SceneRendererTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A sheet of coloured, partly transparent cells (alpha rising to the right).
        writePNG("sheet.png", 64, 64, [](int x, int y) {
            const uint32_t cell = static_cast<uint32_t>((x / 16) + 4 * (y / 16));
            const uint32_t r = (cell * 53) & 0xFF, g = (cell * 97 + y * 3) & 0xFF;
            const uint32_t b = (x * 4) & 0xFF, a = 96 + (x % 16) * 10;
            return (r << 24) | (g << 16) | (b << 8) | a;
        });
        std::vector<SheetFrame> frames;
        for (int i = 0; i < 12; ++i)
            frames.push_back({numbered("c", i, ".png"), (i % 4) * 16, (i / 4) * 16, 16, 16});
        frames.push_back({"rot.png", 0, 48, 8, 16, true});  // stored as 16 x 8
        writeFile("sheet.plist", sheetXml(frames, "sheet.png", "{64,64}"));
        ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet.plist"));
        writePNG("other.png", 24, 12, [](int x, int y) {
            return (uint32_t(200) << 24) | (uint32_t(x * 10) << 16) | (uint32_t(y * 20) << 8) |
                   0xFF;
        });
        writeSolidPNG("white.png", 10, 10, 0xFFFFFFFF);
        root_ = Node::create();
    }
    RefPtr<Sprite> cell(int i, Vec2 at) {
        auto s = Sprite::createWithSpriteFrameName(numbered("c", i % 12, ".png"));
        s->setPosition(at);
        return s;
    }
    RefPtr<Node> root_;
};

TEST_F(SceneRendererTest, MapsDesignPointsOntoTheViewportAndTintsByColourAndOpacity) {
    Surface target(360, 560);
    const SDL_Rect vp{20, 24, 320, 512};
    auto red = Sprite::create("white.png");
    red->setColor({255, 0, 0});
    red->setPosition({5, 5});  // covers design 0..10 x 0..10
    auto faded = Sprite::create("white.png");
    faded->setPosition({315, 507});  // covers 310..320 x 502..512
    faded->setOpacity(128);
    root_->addChild(red.get());
    root_->addChild(faded.get());
    SceneRenderer renderer;
    renderer.render(root_.get(), target.s, vp);
    EXPECT_TRUE(renderer.lastStats().fullRedraw);
    // Bottom-left of the design area is the viewport's bottom-left.
    EXPECT_EQ(pixelAt(target.s, 20 + 5, 24 + 512 - 5), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(target.s, 20 + 12, 24 + 512 - 5), 0x000000FFu);
    const uint32_t top = pixelAt(target.s, 20 + 315, 24 + 2);
    EXPECT_NEAR(static_cast<int>(top >> 24), 128, 2);
    // Spare edges stay black.
    for (auto [x, y] : {std::pair{0, 0}, {10, 300}, {350, 300}, {100, 5}, {100, 550}})
        EXPECT_EQ(pixelAt(target.s, x, y), 0x000000FFu) << x << "," << y;
}

TEST_F(SceneRendererTest, RotatedFrameDrawsUpright) {
    // The same 8 x 16 picture, once upright and once stored turned in a sheet.
    auto colour = [](int x, int y) {
        return (uint32_t(x * 30) << 24) | (uint32_t(y * 15) << 16) | 0x80FF;
    };
    writePNG("upright.png", 8, 16, colour);
    writePNG("turned.png", 16, 8, [&](int x, int y) { return colour(y, 15 - x); });
    writeFile("turned.plist", sheetXml({{"t.png", 0, 0, 8, 16, true}}, "turned.png", "{16,8}"));
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("turned.plist"));
    auto upright = Sprite::create("upright.png");
    auto turned = Sprite::createWithSpriteFrameName("t.png");
    upright->setPosition({100, 100});
    turned->setPosition({200, 100});
    root_->addChild(upright.get());
    root_->addChild(turned.get());
    Surface target(320, 512);
    SceneRenderer renderer;
    renderer.render(root_.get(), target.s, {0, 0, 320, 512});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixelAt(target.s, 96 + x, 512 - 108 + y),
                      pixelAt(target.s, 196 + x, 512 - 108 + y))
                << x << "," << y;
    EXPECT_EQ(pixelAt(target.s, 96 + 3, 512 - 108 + 2) >> 8, colour(3, 2) >> 8);
}

TEST_F(SceneRendererTest, EveryTexelLandsOnItsOwnPixels) {
    // An opaque picture of distinct texels, drawn at 1 and 2 pixels per point, whole and as a
    // sheet frame: each texel must cover exactly its scale x scale block.
    auto colour = [](int x, int y) {
        return (uint32_t(x * 20 + 5) << 24) | (uint32_t(y * 30 + 7) << 16) | 0x40FF;
    };
    writePNG("grid.png", 12, 8, colour);
    writeFile("grid.plist", sheetXml({{"inner.png", 2, 1, 7, 5}}, "grid.png", "{12,8}"));
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("grid.plist"));
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        root_ = Node::create();
        auto whole = Sprite::create("grid.png");
        whole->setAnchorPoint({0, 0});
        whole->setPosition({10, 20});
        auto inner = Sprite::createWithSpriteFrameName("inner.png");
        inner->setAnchorPoint({0, 0});
        inner->setPosition({50, 20});
        root_->addChild(whole.get());
        root_->addChild(inner.get());
        Surface target(320 * scale, 512 * scale);
        SceneRenderer renderer;
        renderer.render(root_.get(), target.s, {0, 0, 320 * scale, 512 * scale});
        for (int py = 0; py < 8 * scale; ++py)
            for (int px = 0; px < 12 * scale; ++px) {
                const int sx = 10 * scale + px, sy = (512 - 20 - 8) * scale + py;
                ASSERT_EQ(pixelAt(target.s, sx, sy), colour(px / scale, py / scale))
                    << px << "," << py;
            }
        for (int py = 0; py < 5 * scale; ++py)
            for (int px = 0; px < 7 * scale; ++px) {
                const int sx = 50 * scale + px, sy = (512 - 20 - 5) * scale + py;
                ASSERT_EQ(pixelAt(target.s, sx, sy), colour(2 + px / scale, 1 + py / scale))
                    << px << "," << py;
            }
        // Nothing spills past the frame's edges.
        EXPECT_EQ(pixelAt(target.s, 57 * scale, (512 - 22) * scale), 0x000000FFu);
        EXPECT_EQ(pixelAt(target.s, 50 * scale, (512 - 20) * scale), 0x000000FFu);
    }
}

TEST_F(SceneRendererTest, MirroredAndTurnedSpritesDrawTheirPicture) {
    auto colour = [](int x, int y) {
        return (uint32_t(x * 20 + 5) << 24) | (uint32_t(y * 30 + 7) << 16) | 0x40FF;
    };
    writePNG("grid.png", 12, 8, colour);
    struct Case {
        float scaleX, scaleY, rotation;
        bool flipX, flipY;
        // Texel seen at offset (px, py) from the drawn box's top-left corner.
        std::function<std::pair<int, int>(int, int)> texel;
        int boxW, boxH;
    };
    using Texel = std::pair<int, int>;
    // clang-format off
    const std::vector<Case> cases = {
        {-1, 1, 0, false, false, [](int x, int y) { return Texel{11 - x, y}; }, 12, 8},
        {1, -1, 0, false, false, [](int x, int y) { return Texel{x, 7 - y}; }, 12, 8},
        {-1, -1, 0, false, false, [](int x, int y) { return Texel{11 - x, 7 - y}; }, 12, 8},
        {1, 1, 180, false, false, [](int x, int y) { return Texel{11 - x, 7 - y}; }, 12, 8},
        {1, 1, 90, false, false, [](int x, int y) { return Texel{y, 7 - x}; }, 8, 12},
        {1, 1, 0, true, false, [](int x, int y) { return Texel{11 - x, y}; }, 12, 8},
        {1, 1, 0, false, true, [](int x, int y) { return Texel{x, 7 - y}; }, 12, 8},
        {-1, 1, 0, true, true, [](int x, int y) { return Texel{x, 7 - y}; }, 12, 8},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleX << " " << c.scaleY << " " << c.rotation << " "
                                        << c.flipX << c.flipY);
        root_ = Node::create();
        auto s = Sprite::create("grid.png");
        s->setPosition({100, 100});
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        s->setRotation(c.rotation);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        root_->addChild(s.get());
        Surface target(320, 512);
        SceneRenderer renderer;
        renderer.render(root_.get(), target.s, {0, 0, 320, 512});
        const int left = 100 - c.boxW / 2, top = 512 - 100 - c.boxH / 2;
        for (int y = 0; y < c.boxH; ++y)
            for (int x = 0; x < c.boxW; ++x) {
                auto [tx, ty] = c.texel(x, y);
                ASSERT_EQ(pixelAt(target.s, left + x, top + y), colour(tx, ty)) << x << "," << y;
            }
    }
}

TEST_F(SceneRendererTest, OneDrawCallPerRunOfOneTexture) {
    auto batch = SpriteBatchNode::create("sheet.png", 50);
    for (int i = 0; i < 10; ++i) {
        auto s = cell(i, {20.0f + i * 20, 100});
        s->addChild(cell(i + 1, {4, 4}).get());  // a face part from the same sheet
        batch->addChild(s.get());
    }
    root_->addChild(batch.get());
    Surface target(320, 512);
    SceneRenderer renderer;
    renderer.render(root_.get(), target.s, {0, 0, 320, 512});
    EXPECT_EQ(renderer.lastStats().drawCalls, 1);
    EXPECT_EQ(renderer.lastStats().spritesDrawn, 20);

    // Another texture in between splits the runs; two batches of the sheet around it make 3.
    auto between = Sprite::create("other.png");
    between->setPosition({160, 300});
    root_->addChild(between.get());
    auto batch2 = SpriteBatchNode::create("sheet.png", 10);
    batch2->addChild(cell(3, {100, 400}).get());
    root_->addChild(batch2.get());
    renderer.render(root_.get(), target.s, {0, 0, 320, 512}, true);
    EXPECT_EQ(renderer.lastStats().drawCalls, 3);

    // A child of another texture inside a batch still draws, with a log line.
    takeLogLines();
    auto stranger = Sprite::create("other.png");
    batch2->addChild(stranger.get());
    EXPECT_TRUE(logged("another texture"));
    renderer.render(root_.get(), target.s, {0, 0, 320, 512}, true);
    EXPECT_EQ(renderer.lastStats().drawCalls, 4);
}

TEST_F(SceneRendererTest, StillFrameRedrawsNothing) {
    auto batch = SpriteBatchNode::create("sheet.png", 50);
    for (int i = 0; i < 5; ++i) batch->addChild(cell(i, {30.0f + i * 40, 200}).get());
    root_->addChild(batch.get());
    Surface target(320, 512);
    SceneRenderer renderer;
    EXPECT_FALSE(renderer.render(root_.get(), target.s, {0, 0, 320, 512}).empty());
    auto rects = renderer.render(root_.get(), target.s, {0, 0, 320, 512});
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(renderer.lastStats().drawCalls, 0);
    EXPECT_EQ(renderer.lastStats().pixelsRedrawn, 0);
    EXPECT_FALSE(renderer.lastStats().fullRedraw);

    // One moved sprite: a small redraw around its old and new places only.
    batch->children()[2]->setPosition({110, 210});
    rects = renderer.render(root_.get(), target.s, {0, 0, 320, 512});
    ASSERT_FALSE(rects.empty());
    EXPECT_FALSE(renderer.lastStats().fullRedraw);
    EXPECT_LT(renderer.lastStats().pixelsRedrawn, 40 * 40);
    EXPECT_EQ(renderer.lastStats().spritesDrawn, 1);

    renderer.invalidate();
    renderer.render(root_.get(), target.s, {0, 0, 320, 512});
    EXPECT_TRUE(renderer.lastStats().fullRedraw);
}

TEST_F(SceneRendererTest, RendererHoldsNoPicture) {
    // A changing text makes a new texture every frame: the renderer keeps no copy of it and
    // no reference to it, so the old ones go as soon as the sprite lets go.
    writeSolidPNG("a.png", 8, 8, 0xFFFFFFFF);
    auto sprite = Sprite::create("a.png");
    sprite->setPosition({50, 50});
    root_->addChild(sprite.get());
    Surface target(320, 512);
    SceneRenderer renderer;
    for (int i = 0; i < 30; ++i) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4 + i, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 0, 255));
        auto text = Texture2D::createWithSurface(s, "text" + std::to_string(i));
        sprite->setDisplayFrame(SpriteFrame::create(text.get(), Rect(0, 0, 4.0f + i, 4), false,
                                                    Vec2(), Size(4.0f + i, 4)));
        const int held = text->referenceCount();
        renderer.render(root_.get(), target.s, {0, 0, 320, 512});
        EXPECT_EQ(pixelAt(target.s, 50, 512 - 50), 0xC86400FFu);
        EXPECT_EQ(text->referenceCount(), held);
    }
}

// Two renderers watch the same scene change frame after frame: one redraws only what changed,
// the other redraws everything. Their pictures must match exactly.
TEST_F(SceneRendererTest, DirtyRegionsMatchAFullRedrawOverManyFrames) {
    struct Setup {
        int targetW, targetH;
        SDL_Rect viewport;
    };
    for (const Setup& setup :
         {Setup{360, 560, {20, 24, 320, 512}}, Setup{640, 1024, {0, 0, 640, 1024}},
          Setup{500, 700, {10, 3, 480, 768}}})
        for (Uint32 format : {kTexturePixelFormat, Uint32(SDL_PIXELFORMAT_RGBA32)}) {
            SCOPED_TRACE(setup.viewport.w);
            SCOPED_TRACE(SDL_GetPixelFormatName(format));
            root_ = Node::create();
            auto batch = SpriteBatchNode::create("sheet.png", 64);
            std::vector<RefPtr<Sprite>> cells;
            for (int i = 0; i < 24; ++i) {
                auto s = cell(i, {20.0f + (i % 6) * 45, 60.0f + (i / 6) * 50});
                if (i % 5 == 0) s->addChild(cell(i + 3, {8, 8}).get());
                batch->addChild(s.get(), i % 3);
                cells.push_back(s);
            }
            root_->addChild(batch.get());
            auto loose = Sprite::create("other.png");
            loose->setPosition({160, 300});
            root_->addChild(loose.get(), 1);
            // Two overlapping sprites that swap places in the drawing order now and then.
            auto under = cell(4, {250, 450}), over = cell(5, {256, 454});
            batch->addChild(under.get(), 5);
            batch->addChild(over.get(), 5);
            auto turned = Sprite::createWithSpriteFrameName("rot.png");
            turned->setPosition({40, 400});
            root_->addChild(turned.get(), 2);
            auto mirrored = Sprite::create("other.png");
            root_->addChild(mirrored.get(), 3);

            Surface incremental(setup.targetW, setup.targetH, format),
                full(setup.targetW, setup.targetH, format);
            SceneRenderer dirty, reference;
            int partialFrames = 0;
            std::vector<RefPtr<Sprite>> added;
            for (int frame = 0; frame < 40; ++frame) {
                SCOPED_TRACE(frame);
                const float t = static_cast<float>(frame);
                cells[1]->setPosition({20.0f + t * 3.3f, 60.0f + t * 1.7f});         // moving
                cells[7]->setRotation(t * 13.0f);                                    // rotating
                cells[9]->setOpacity(static_cast<uint8_t>(255 - frame * 6));         // fading
                cells[13]->setScale(1.0f + 0.05f * static_cast<float>(frame % 7));   // pulsing
                cells[14]->setColor({255, static_cast<uint8_t>(frame * 6), 80});     // tinting
                if (frame % 4 == 0) cells[20]->setVisible(!cells[20]->isVisible());  // blinking
                if (frame % 6 == 3) batch->reorderChild(cells[frame % 24].get(), frame);  // reorder
                if (frame % 5 == 2) {                                                     // added
                    auto s = cell(frame, {30.0f + t * 6, 450.0f - t * 4});
                    batch->addChild(s.get());
                    added.push_back(s);
                }
                if (frame % 7 == 6 && !added.empty()) {  // removed
                    added.front()->removeFromParentAndCleanup(true);
                    added.erase(added.begin());
                }
                if (frame == 20) cells[2]->removeFromParentAndCleanup(true);
                if (frame % 8 == 5)
                    cells[3]->setDisplayFrame(SpriteFrameCache::shared().spriteFrameByName(
                        "c" + std::to_string(frame % 12) + ".png"));
                if (frame % 3 == 1) {  // swapped
                    std::swap(under, over);
                    batch->reorderChild(over.get(), 6);
                    batch->reorderChild(under.get(), 5);
                }
                loose->setPosition({160.0f + t * 0.37f, 300.0f});  // sub-pixel steps
                turned->setRotation(frame % 3 == 0 ? 90.0f : 0.0f);
                mirrored->setScaleX(frame % 4 < 2 ? -1.0f : 1.0f);
                mirrored->setScaleY(frame % 6 < 3 ? -1.0f : 1.0f);
                mirrored->setPosition({200.0f + t, 120.0f});

                dirty.render(root_.get(), incremental.s, setup.viewport);
                if (!dirty.lastStats().fullRedraw) ++partialFrames;
                reference.render(root_.get(), full.s, setup.viewport, true);
                std::string where;
                ASSERT_TRUE(samePixels(incremental.s, full.s, &where)) << where;
            }
            // Most frames redrew only part of the picture.
            EXPECT_GT(partialFrames, 30);
            // And a frame with nothing changed draws nothing, still matching.
            EXPECT_TRUE(dirty.render(root_.get(), incremental.s, setup.viewport).empty());
            std::string where;
            EXPECT_TRUE(samePixels(incremental.s, full.s, &where)) << where;
        }
}

// A bar stretched from a narrow picture and shrinking by a fraction of a pixel a frame (the
// game's time bar): a frame whose quad picks the same texels for the same pixels redraws
// nothing; a step that does change them, or a move by a whole pixel, redraws.
TEST_F(SceneRendererTest, AChangeThatPicksTheSameTexelsRedrawsNothing) {
    writePNG("bar.png", 2, 12, [](int x, int y) {
        return (uint32_t(40 + x * 150) << 24) | (uint32_t(y * 20) << 16) | 0x30FF;
    });
    auto bar = Sprite::create("bar.png");
    bar->setAnchorPoint({0, 0.5f});
    bar->setPosition({0, 400});
    root_->addChild(bar.get());
    auto still = cell(3, {100, 200});
    root_->addChild(still.get());
    Surface incremental(640, 1024), full(640, 1024);
    SceneRenderer dirty, reference;
    int quiet = 0, redrawn = 0;
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE(frame);
        bar->setScaleX(100.0f - 0.05f * static_cast<float>(frame));
        const bool changed = !dirty.render(root_.get(), incremental.s, {0, 0, 640, 1024}).empty();
        reference.render(root_.get(), full.s, {0, 0, 640, 1024}, true);
        std::string where;
        ASSERT_TRUE(samePixels(incremental.s, full.s, &where)) << where;
        if (frame > 0) ++(changed ? redrawn : quiet);
    }
    // 0.1 pixel a frame: the bar's end crosses a pixel centre every tenth frame or so, and its
    // two texels' border moves half as fast.
    EXPECT_GT(quiet, 80);
    EXPECT_GT(redrawn, 10);

    // A whole pixel (half a point at 2 pixels a point) is a change, though every texel of the
    // picture still lands on as many pixels as before.
    still->setPosition({100.5f, 200});
    EXPECT_FALSE(dirty.render(root_.get(), incremental.s, {0, 0, 640, 1024}).empty());
    EXPECT_EQ(dirty.lastStats().spritesDrawn, 1);
    reference.render(root_.get(), full.s, {0, 0, 640, 1024}, true);
    std::string where;
    EXPECT_TRUE(samePixels(incremental.s, full.s, &where)) << where;
}

// A node that stays upright with the same picture and tint is redrawn only in the pixel
// columns and rows whose texel (or coverage) changed: a bar losing a column at either end,
// growing or mirrored redraws a few columns, not its whole length. A sprite moved by a whole
// pixel, a tint or an opacity redraws all of it. Each frame matches a full redraw, with a
// partly transparent sprite over the bar and another under it.
TEST_F(SceneRendererTest, OnlyTheChangedColumnsAndRowsOfAnUprightQuadAreRedrawn) {
    // Two texel columns of twelve rows: stretched, their border moves as the bar shrinks.
    writePNG("bar.png", 2, 12, [](int x, int y) {
        return (uint32_t(40 + x * 150) << 24) | (uint32_t(y * 20) << 16) | 0x30FF;
    });
    constexpr long kBarHigh = 24;  // pixels: 12 texels at 2 pixels a point
    struct Case {
        const char* what;
        Vec2 anchor;
        float x;  // points
        std::function<void(Sprite* bar, Sprite* piece, float frame)> step;
        long most, least;  // pixels redrawn in each frame
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"shrinks to the left", {0, 0.5f}, 10,
         [](Sprite* b, Sprite*, float f) { b->setScaleX(100 - f); }, 8 * kBarHigh, 1},
        {"shrinks to the right", {1, 0.5f}, 300,
         [](Sprite* b, Sprite*, float f) { b->setScaleX(100 - f); }, 8 * kBarHigh, 1},
        {"shrinks at both ends", {0.5f, 0.5f}, 160,
         [](Sprite* b, Sprite*, float f) { b->setScaleX(100 - f); }, 8 * kBarHigh, 1},
        {"shrinks by a fraction of a pixel", {0, 0.5f}, 10,
         [](Sprite* b, Sprite*, float f) { b->setScaleX(100 - 0.3f * f); }, 8 * kBarHigh, 0},
        {"grows", {0, 0.5f}, 10,
         [](Sprite* b, Sprite*, float f) { b->setScaleX(60 + f); }, 8 * kBarHigh, 1},
        {"mirrored, shrinks", {0, 0.5f}, 300,
         [](Sprite* b, Sprite*, float f) { b->setScaleX(-100 + f); }, 8 * kBarHigh, 1},
        {"flipped, shrinks", {0, 0.5f}, 10,
         [](Sprite* b, Sprite*, float f) { b->setFlipX(true); b->setScaleX(100 - f); },
         8 * kBarHigh, 1},
        // Drawn now over the pieces, now under them: where they overlap changes too.
        {"shrinks, going over and under the pieces", {0, 0.5f}, 10,
         [](Sprite* b, Sprite*, float f) {
             b->setScaleX(100 - f);
             b->parent()->reorderChild(b, int(f) % 3 == 0 ? 2 : -1);
         },
         1 << 30, 1},
        // A stretched bar sliding by a pixel changes its ends and where its texels meet; a
        // sprite of many texels changes all over (its old and new bounds).
        {"slides right by one pixel", {0, 0.5f}, 10,
         [](Sprite* b, Sprite*, float f) { b->setPosition({10 + 0.5f * f, 400}); },
         8 * kBarHigh, 1},
        {"a sprite moves by one pixel", {0, 0.5f}, 10,
         [](Sprite*, Sprite* p, float f) { p->setPosition({100 + 0.5f * f, 401}); }, 35 * 34, 1},
        {"a sprite moves up by one pixel", {0, 0.5f}, 10,
         [](Sprite*, Sprite* p, float f) { p->setPosition({100, 401 + 0.5f * f}); }, 34 * 35, 1},
        {"tinted", {0, 0.5f}, 10,
         [](Sprite* b, Sprite*, float f) {
             b->setColor({255, static_cast<uint8_t>(250 - f * 5), 255});
         }, 1 << 30, 400 * kBarHigh},
        {"faded", {0, 0.5f}, 10,
         [](Sprite* b, Sprite*, float f) { b->setOpacity(static_cast<uint8_t>(250 - f * 5)); },
         1 << 30, 400 * kBarHigh},
    };
    // clang-format on
    const SDL_Rect viewport{0, 0, 640, 1024};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root_ = Node::create();
        auto under = cell(2, {120, 404});
        root_->addChild(under.get());
        auto bar = Sprite::create("bar.png");
        bar->setAnchorPoint(c.anchor);
        bar->setPosition({c.x, 400});
        bar->setScaleX(100);  // 200 points: 400 pixels
        root_->addChild(bar.get());
        auto piece = cell(5, {100, 401});  // partly transparent, over the bar
        root_->addChild(piece.get());
        auto another = cell(7, {160, 399});
        root_->addChild(another.get());
        Surface incremental(640, 1024), full(640, 1024);
        SceneRenderer dirty, reference;
        c.step(bar.get(), piece.get(), 0);
        dirty.render(root_.get(), incremental.s, viewport);
        for (int frame = 1; frame <= 30; ++frame) {
            SCOPED_TRACE(frame);
            c.step(bar.get(), piece.get(), static_cast<float>(frame));
            dirty.render(root_.get(), incremental.s, viewport);
            const long redrawn = dirty.lastStats().pixelsRedrawn;
            EXPECT_FALSE(dirty.lastStats().fullRedraw);
            EXPECT_LE(redrawn, c.most);
            EXPECT_GE(redrawn, c.least);
            reference.render(root_.get(), full.s, viewport, true);
            std::string where;
            ASSERT_TRUE(samePixels(incremental.s, full.s, &where)) << where;
        }
    }
}

// Upright sprites jittered by tiny steps (positions, scales, mirrored and turned frames, in
// and out of the viewport's edge): whatever the renderer decides is no change must be
// pixel-identical to a full redraw, frame after frame.
TEST_F(SceneRendererTest, TinyMovesOfUprightQuadsMatchAFullRedraw) {
    std::vector<RefPtr<Sprite>> sprites;
    for (int i = 0; i < 16; ++i) {
        auto s = i % 4 == 3 ? Sprite::createWithSpriteFrameName("rot.png") : cell(i, {0, 0});
        s->setPosition(
            {15.0f + static_cast<float>(i % 4) * 80, 20.0f + static_cast<float>(i / 4) * 120});
        if (i % 5 == 1) s->setFlipX(true);
        if (i % 7 == 2) s->setFlipY(true);
        root_->addChild(s.get(), i % 3);
        sprites.push_back(s);
    }
    Surface incremental(500, 700), full(500, 700);
    const SDL_Rect viewport{10, 3, 480, 768};  // taller than the target: the bottom is cut
    SceneRenderer dirty, reference;
    int quiet = 0;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 1000) / 1000.0f;
    };
    for (int frame = 0; frame < 200; ++frame) {
        SCOPED_TRACE(frame);
        // Two sprites a frame, by hundredths of a pixel.
        for (size_t k = 0; k < 2; ++k) {
            const size_t i = (static_cast<size_t>(frame) * 2 + k) % sprites.size();
            Sprite* s = sprites[i].get();
            const Vec2 p = s->position();
            const float step = (next() - 0.5f) * 0.06f;
            switch ((frame + static_cast<int>(i)) % 4) {
                case 0:
                    s->setPosition({p.x + step, p.y});
                    break;
                case 1:
                    s->setPosition({p.x, p.y + step});
                    break;
                case 2:
                    s->setScaleX(s->scaleX() + step * 0.1f);
                    break;
                default:
                    s->setScaleY(s->scaleY() + step * 0.1f);
                    break;
            }
        }
        if (dirty.render(root_.get(), incremental.s, viewport).empty()) ++quiet;
        reference.render(root_.get(), full.s, viewport, true);
        std::string where;
        ASSERT_TRUE(samePixels(incremental.s, full.s, &where)) << where;
    }
    // Many of those frames changed no pixel and redrew nothing.
    EXPECT_GT(quiet, 50);
}

// Sprites swinging under opaque buttons (the menu's balloons): what an unchanged opaque
// node drawn above a change hides is not redrawn. Frame after frame, with the covers
// sometimes moved, faded, turned, reordered beneath or taken away, the picture matches a full
// redraw.
TEST_F(SceneRendererTest, ChangesHiddenUnderOpaqueNodesAreNotRedrawn) {
    // An opaque button with transparent rounded corners.
    writePNG("button.png", 40, 20, [](int x, int y) {
        const bool corner = (x < 3 || x > 36) && (y < 3 || y > 16);
        return (uint32_t(200 - x) << 24) | (uint32_t(50 + y * 5) << 16) | 0x6000 |
               (corner ? 0x20u : 0xFFu);
    });
    auto floor = Sprite::create("white.png");  // opaque, under everything
    floor->setPosition({160, 256});
    floor->setScaleX(32);
    floor->setScaleY(51.2f);
    root_->addChild(floor.get(), -5);
    auto hidden = cell(2, {100, 200});   // wholly under the first button
    auto peeking = cell(6, {168, 226});  // partly under it
    root_->addChild(hidden.get(), 0);
    root_->addChild(peeking.get(), 0);
    auto button = Sprite::create("button.png");
    button->setPosition({120, 205});
    button->setScale(2.5f);  // 100 x 50 points
    root_->addChild(button.get(), 1);
    auto low = Sprite::create("button.png");  // drawn beneath the sprites: hides nothing
    low->setPosition({100, 300});
    root_->addChild(low.get(), -1);
    auto under = cell(7, {100, 300});
    root_->addChild(under.get(), 0);
    // Drawn on the button, within its opaque part: what lies under the button is not drawn.
    auto badge = cell(9, {125, 205});
    badge->setScale(0.5f);
    root_->addChild(badge.get(), 2);

    Surface incremental(640, 1024), full(640, 1024);
    const SDL_Rect viewport{0, 0, 640, 1024};
    SceneRenderer dirty, reference;
    int hiddenOnly = 0;
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(frame);
        const float t = static_cast<float>(frame);
        hidden->setRotation(t * 7.0f);
        peeking->setRotation(-t * 5.0f);
        under->setRotation(t * 3.0f);
        // Now and then only the hidden sprite moves.
        const bool onlyHidden = frame % 10 >= 7;
        if (!onlyHidden) badge->setOpacity(static_cast<uint8_t>(120 + frame * 2));
        if (onlyHidden) {
            peeking->setRotation(-static_cast<float>(frame - frame % 10 + 6) * 5.0f);
            under->setRotation(static_cast<float>(frame - frame % 10 + 6) * 3.0f);
        }
        if (frame == 15) button->setPosition({120.5f, 205});
        if (frame == 22) button->setOpacity(200);
        if (frame == 25) button->setOpacity(255);
        if (frame == 30) button->setRotation(90);
        if (frame == 33) button->setRotation(0);
        if (frame == 40) root_->reorderChild(button.get(), -2);
        if (frame == 45) root_->reorderChild(button.get(), 1);
        if (frame == 47) root_->reorderChild(hidden.get(), 2);  // now drawn over the button
        if (frame == 49) root_->reorderChild(hidden.get(), 0);
        if (frame == 50) button->setVisible(false);
        if (frame == 53) button->setVisible(true);
        const bool quiet = dirty.render(root_.get(), incremental.s, viewport).empty();
        reference.render(root_.get(), full.s, viewport, true);
        std::string where;
        ASSERT_TRUE(samePixels(incremental.s, full.s, &where)) << where;
        // With the button on top and opaque, a change only it covers redraws nothing.
        const bool covered = frame < 15 || (frame > 15 && frame < 22) || (frame > 25 && frame < 30);
        if (onlyHidden && covered) {
            EXPECT_TRUE(quiet);
            ++hiddenOnly;
        }
    }
    EXPECT_GT(hiddenOnly, 4);

    // Only the badge on the button changes: the button and the badge are drawn there, not
    // the floor beneath.
    for (int frame = 0; frame < 3; ++frame) {
        badge->setOpacity(static_cast<uint8_t>(100 + frame * 40));
        EXPECT_FALSE(dirty.render(root_.get(), incremental.s, viewport).empty());
        EXPECT_EQ(dirty.lastStats().spritesDrawn, 2);
        reference.render(root_.get(), full.s, viewport, true);
        std::string where;
        ASSERT_TRUE(samePixels(incremental.s, full.s, &where)) << where;
    }
}

// A sprite that counts how often it is asked to draw.
class CountingSprite : public Sprite {
  public:
    static RefPtr<CountingSprite> create(SpriteFrame* frame, int* draws) {
        auto s = RefPtr<CountingSprite>::adopt(new CountingSprite());
        s->draws_ = draws;
        s->initWithSpriteFrame(frame);
        return s;
    }
    void draw(Renderer& renderer, const AffineTransform& world) override {
        ++*draws_;
        Sprite::draw(renderer, world);
    }

  private:
    int* draws_ = nullptr;
};

// A subtree in which nothing changed (not even where its parent puts it) is not walked
// again: what it drew last time is used as it is. Any change in it or above it walks it
// again, and the picture always matches a full redraw.
TEST_F(SceneRendererTest, UnchangedSubtreesAreNotWalkedAgain) {
    SpriteFrame* frame = SpriteFrameCache::shared().spriteFrameByName("c1.png");
    int leafDraws = 0, otherDraws = 0;
    auto group = Node::create();
    group->setPosition({40, 40});
    root_->addChild(group.get(), 0);
    auto leaf = CountingSprite::create(frame, &leafDraws);
    leaf->setPosition({20, 20});
    group->addChild(leaf.get());
    auto other = CountingSprite::create(frame, &otherDraws);
    other->setPosition({200, 300});
    root_->addChild(other.get(), 1);

    Surface incremental(640, 1024), full(640, 1024);
    const SDL_Rect viewport{0, 0, 640, 1024};
    SceneRenderer dirty, reference;
    struct Step {
        const char* what;
        std::function<void()> change;
        bool leafWalked;
    };
    const Step steps[] = {
        {"first frame", [] {}, true},
        {"nothing", [] {}, false},
        {"a sibling subtree moves",
         [&] {
             other->setPosition({210, 300});
         },
         false},
        {"a value set to what it was", [&] { leaf->setOpacity(255); }, false},
        {"the leaf fades", [&] { leaf->setOpacity(128); }, true},
        {"its parent moves",
         [&] {
             group->setPosition({41, 40});
         },
         true},
        {"its parent turns", [&] { group->setRotation(10); }, true},
        // A new sibling drawn before it, or its parent drawn at another place among the
        // root's children: the leaf's own drawing is still what it was.
        {"a child is added beside it",
         [&] {
             group->addChild(cell(2, {0, 0}).get(), -1);
         },
         false},
        {"the root's children are reordered", [&] { root_->reorderChild(group.get(), 2); }, false},
        {"the leaf moves",
         [&] {
             leaf->setPosition({21, 20});
         },
         true},
        {"nothing again", [] {}, false},
        {"it shows another frame",
         [&] { leaf->setDisplayFrame(SpriteFrameCache::shared().spriteFrameByName("c5.png")); },
         true},
        {"its parent hides", [&] { group->setVisible(false); }, false},
        {"its parent shows again", [&] { group->setVisible(true); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const int before = leafDraws;
        dirty.render(root_.get(), incremental.s, viewport);
        EXPECT_EQ(leafDraws > before, step.leafWalked);
        reference.render(root_.get(), full.s, viewport, true);
        std::string where;
        ASSERT_TRUE(samePixels(incremental.s, full.s, &where)) << where;
    }
    // A full redraw walks everything.
    const int before = leafDraws;
    dirty.render(root_.get(), incremental.s, viewport, true);
    EXPECT_GT(leafDraws, before);
}

// A node that draws two quads of two pictures: two items of one node.
class TwoPictureNode : public Node {
  public:
    static RefPtr<TwoPictureNode> create(Texture2D* a, Texture2D* b) {
        auto n = RefPtr<TwoPictureNode>::adopt(new TwoPictureNode());
        n->a_ = RefPtr<Texture2D>(a);
        n->b_ = RefPtr<Texture2D>(b);
        return n;
    }
    void draw(Renderer& renderer, const AffineTransform& world) override {
        renderer.drawTextureRect(a_.get(), Rect(0, 0, 16, 16), false, Rect(0, 0, 16, 16), world,
                                 color(), opacity());
        if (both_)
            renderer.drawTextureRect(b_.get(), Rect(0, 0, 10, 10), false, Rect(18, 0, 10, 10),
                                     world, color(), opacity());
    }
    // One item or two.
    void setBoth(bool both) {
        both_ = both;
        touchContent();
    }

  private:
    // Held: the cache lets go of pictures no node holds when a scene first shows.
    RefPtr<Texture2D> a_, b_;
    bool both_ = true;
};

bool sameRects(const std::vector<SDL_Rect>& a, const std::vector<SDL_Rect>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h;
           });
}

std::string rectsText(const std::vector<SDL_Rect>& rects) {
    std::string s;
    for (const SDL_Rect& r : rects)
        s += "[" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) +
             "x" + std::to_string(r.h) + "]";
    return s;
}

// Subtrees that did not change hand over what they drew last frame, siblings that follow one
// another as one run. Whatever changes around them (a sibling in the middle of a run, nodes
// added or removed before it so that its items move up or down, a reorder, a node of two
// pictures), the frame has the same rectangles and statistics as one that walks and hashes
// everything afresh, and the pixels of a full redraw; and only the changed nodes draw again.
// A marker moves every frame over an opaque square of the run, which is redrawn from that
// square's items on: wherever they moved to.
TEST_F(SceneRendererTest, ReusedSubtreesGiveWhatWalkingEverythingGives) {
    SpriteFrame* frame = SpriteFrameCache::shared().spriteFrameByName("c1.png");
    int draws = 0;
    Texture2D* white = TextureCache::shared().addImage("white.png");
    Texture2D* sheet = TextureCache::shared().addImage("sheet.png");
    ASSERT_TRUE(white && sheet);
    auto front = TwoPictureNode::create(sheet, white);
    front->setPosition({20, 20});
    root_->addChild(front.get(), 0);
    auto row = Node::create();
    root_->addChild(row.get(), 1);
    auto square = Sprite::create("white.png");
    square->setScale(6);
    square->setPosition({160, 110});
    row->addChild(square.get(), -5);
    auto marker = Sprite::createWithSpriteFrameName("c2.png");
    root_->addChild(marker.get(), 9);
    float markerX = 140;
    std::vector<RefPtr<CountingSprite>> kids;
    for (int i = 0; i < 8; ++i) {
        auto s = CountingSprite::create(frame, &draws);
        s->setPosition({30.0f + 34.0f * float(i), 200});
        // Every other one carries a child: a subtree of two nodes.
        if (i % 2 == 1) {
            auto child = CountingSprite::create(frame, &draws);
            child->setPosition({4, 20});
            s->addChild(child.get());
        }
        row->addChild(s.get());
        kids.push_back(s);
    }
    auto pair = TwoPictureNode::create(sheet, white);
    pair->setPosition({60, 320});
    root_->addChild(pair.get(), 2);
    auto tail = CountingSprite::create(frame, &draws);
    tail->setPosition({250, 400});
    root_->addChild(tail.get(), 3);
    RefPtr<CountingSprite> extra;

    Surface reusedPicture(400, 640), walkedPicture(400, 640), fullPicture(400, 640);
    const SDL_Rect viewport{0, 0, 400, 640};
    SceneRenderer reusing, walking, reference;
    walking.setSubtreeReuse(false);
    struct Step {
        const char* what;
        std::function<void()> change;
        int draws;  // sprites the reusing renderer asks to draw
    };
    const Step steps[] = {
        {"first frame", [] {}, 13},
        {"nothing", [] {}, 0},
        {"the node before the run draws one picture fewer", [&] { front->setBoth(false); }, 0},
        {"and two again", [&] { front->setBoth(true); }, 0},
        {"one in the middle of the run moves",
         [&] {
             kids[3]->setPosition({132, 204});
         },
         2},
        {"the first one fades", [&] { kids[0]->setOpacity(100); }, 1},
        // The changed node's parent draws again too (a child's change is its subtree's).
        {"the last one's child turns", [&] { kids[7]->children()[0]->setRotation(30); }, 2},
        {"a node before the run comes",
         [&] {
             extra = CountingSprite::create(frame, &draws);
             extra->setPosition({100, 100});
             root_->addChild(extra.get(), 0);
         },
         1},
        {"nothing after it", [] {}, 0},
        {"a sibling comes at the front of the run",
         [&] {
             auto s = CountingSprite::create(frame, &draws);
             s->setPosition({20, 240});
             row->addChild(s.get(), -1);
         },
         1},
        // Last frame's records are matched in visiting order: after a node that went, hid or
        // moved, the nodes that follow it are walked again (their items still match).
        {"the node before the run goes", [&] { extra->removeFromParentAndCleanup(true); }, 14},
        {"two of the run change places",
         [&] {
             row->reorderChild(kids[2].get(), 5);
             row->reorderChild(kids[5].get(), 4);
         },
         8},
        {"one of the run hides", [&] { kids[4]->setVisible(false); }, 6},
        {"it shows again", [&] { kids[4]->setVisible(true); }, 1},
        {"the two-picture node is tinted",
         [&] {
             pair->setColor({255, 90, 90});
         },
         0},
        {"the two-picture node moves by a fraction of a pixel",
         [&] {
             pair->setPosition({60.2f, 320});
         },
         0},
        {"the root's children are reordered", [&] { root_->reorderChild(row.get(), 4); }, 1},
        {"the run's parent moves",
         [&] {
             row->setPosition({3, 0});
         },
         13},
        {"one of the run goes", [&] { kids[6]->removeFromParentAndCleanup(true); }, 5},
        {"the sprite after everything changes frame",
         [&] { tail->setDisplayFrame(SpriteFrameCache::shared().spriteFrameByName("c7.png")); }, 1},
        {"nothing at the end", [] {}, 0},
    };
    size_t heldAfterStart = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        marker->setPosition({markerX += 1.5f, 112});
        const int before = draws;
        const std::vector<SDL_Rect> reused = reusing.render(root_.get(), reusedPicture.s, viewport);
        EXPECT_EQ(draws - before, step.draws);
        const SceneRenderer::Stats reusedStats = reusing.lastStats();
        const std::vector<SDL_Rect>& walked =
            walking.render(root_.get(), walkedPicture.s, viewport);
        EXPECT_TRUE(sameRects(reused, walked)) << rectsText(reused) << " / " << rectsText(walked);
        EXPECT_EQ(reusedStats.pixelsRedrawn, walking.lastStats().pixelsRedrawn);
        EXPECT_EQ(reusedStats.spritesDrawn, walking.lastStats().spritesDrawn);
        EXPECT_EQ(reusedStats.drawCalls, walking.lastStats().drawCalls);
        EXPECT_EQ(reusedStats.fullRedraw, walking.lastStats().fullRedraw);
        reference.render(root_.get(), fullPicture.s, viewport, true);
        std::string where;
        ASSERT_TRUE(samePixels(reusedPicture.s, fullPicture.s, &where)) << where;
        ASSERT_TRUE(samePixels(walkedPicture.s, fullPicture.s, &where)) << where;
        if (heldAfterStart == 0) heldAfterStart = reusing.drawItemsHeld();
    }
    // Items are handed back as the frames go: frames that repeat one cycle of changes (some
    // nodes changing, some coming and going) reach a number of items held and stay there.
    size_t heldAtFrame100 = 0;
    for (int frame = 0; frame < 200; ++frame) {
        if (frame == 100) heldAtFrame100 = reusing.drawItemsHeld();
        marker->setPosition({150.0f + float(frame % 7), 112});
        kids[frame % 5]->setOpacity(uint8_t(100 + frame % 100));
        if (frame % 10 == 0) kids[4]->setVisible(!kids[4]->isVisible());
        front->setBoth(frame % 3 == 0);
        reusing.render(root_.get(), reusedPicture.s, viewport);
    }
    EXPECT_EQ(reusing.drawItemsHeld(), heldAtFrame100);
    EXPECT_LE(reusing.drawItemsHeld(), 3 * heldAfterStart);
    reference.render(root_.get(), fullPicture.s, viewport, true);
    std::string where;
    EXPECT_TRUE(samePixels(reusedPicture.s, fullPicture.s, &where)) << where;
}

// Draw items made by one renderer and named again by the next one (as the scene renderer's
// two frames do) live until the last list naming them is let go; then their storage serves
// new items, so that frames taking turns reach a steady count of items.
TEST_F(SceneRendererTest, SharedDrawItemsLiveUntilNoFrameNamesThem) {
    Texture2D* white = TextureCache::shared().addImage("white.png");
    ASSERT_TRUE(white);
    DrawItemStore store;
    Renderer first, second;
    first.useStore(&store);
    second.useStore(&store);
    auto drawQuad = [&](Renderer& r, float x) {
        r.beginNode(nullptr);
        r.drawTextureRect(white, Rect(0, 0, 10, 10), false, Rect(x, 0, 10, 10), AffineTransform(),
                          Color3B{255, 255, 255}, 255);
    };
    auto quadX = [](const DrawItem& item) { return item.quads.at(0).pos.x; };

    first.beginFrame();
    for (int i = 0; i < 3; ++i) drawQuad(first, float(10 * i));
    ASSERT_EQ(first.itemCount(), 3u);
    // The next frame names the first two and draws one of its own.
    second.beginFrame();
    second.appendShared(first, 0, 2);
    drawQuad(second, 99);
    ASSERT_EQ(second.itemCount(), 3u);
    EXPECT_EQ(&second.items()[0], &first.items()[0]);
    // The frame after it lets go of the first list: only the item no later list names comes
    // back, and new items never take the place of those still named.
    first.beginFrame();
    EXPECT_EQ(store.itemsFree(), 1u);
    for (int i = 0; i < 4; ++i) drawQuad(first, float(200 + i));
    for (size_t i = 0; i < first.itemCount(); ++i)
        for (size_t j = 0; j < second.itemCount(); ++j)
            EXPECT_NE(&first.items()[i], &second.items()[j]);
    EXPECT_FLOAT_EQ(quadX(second.items()[0]), 0);
    EXPECT_FLOAT_EQ(quadX(second.items()[1]), 10);
    EXPECT_FLOAT_EQ(quadX(second.items()[2]), 99);

    // Frames taking turns, each naming the other's items and drawing one new one, reach a
    // steady number of items made.
    size_t madeAfterWarmUp = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Renderer& now = frame % 2 == 0 ? second : first;
        Renderer& last = frame % 2 == 0 ? first : second;
        const size_t keep = std::min<size_t>(last.itemCount(), 3);
        now.beginFrame();
        now.appendShared(last, 0, keep);
        drawQuad(now, float(frame));
        ASSERT_EQ(now.itemCount(), keep + 1);
        if (frame == 4) madeAfterWarmUp = store.itemsMade();
    }
    EXPECT_EQ(store.itemsMade(), madeAfterWarmUp);
    EXPECT_LE(store.itemsMade(), 10u);
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST_F(SceneRendererTest, PicturesOfAGoneSceneAreFreedWhenTheNextOneShows) {
    writeSolidPNG("menu.png", 32, 32, 0x336699FFu);
    writeSolidPNG("game.png", 16, 16, 0x996633FFu);
    TextureCache& cache = TextureCache::shared();
    Surface target(320, 512);
    SceneRenderer renderer;
    auto menu = Node::create();
    menu->addChild(Sprite::create("menu.png").get());
    renderer.render(menu.get(), target.s, {0, 0, 320, 512});
    ASSERT_NE(cache.textureForKey(path("menu.png")), nullptr);

    // The game shows while the menu is still held (pushed under it): the menu keeps its art.
    auto game = Node::create();
    game->addChild(Sprite::create("game.png").get());
    renderer.render(game.get(), target.s, {0, 0, 320, 512});
    EXPECT_NE(cache.textureForKey(path("menu.png")), nullptr);

    // The menu gone, the next scene change lets its art go, but not the sheets' or the game's.
    menu = nullptr;
    auto summary = Node::create();
    game->addChild(summary.get());
    renderer.render(summary.get(), target.s, {0, 0, 320, 512});
    EXPECT_EQ(cache.textureForKey(path("menu.png")), nullptr);
    EXPECT_NE(cache.textureForKey(path("game.png")), nullptr);
    EXPECT_NE(cache.textureForKey(path("sheet.png")), nullptr);
    // Asked for again, it loads again.
    EXPECT_NE(cache.addImage("menu.png"), nullptr);
}

TEST_F(SceneRendererTest, OnlyPicturesOnScreenAreDecoded) {
    writeSolidPNG("shown.png", 20, 20, 0x336699FFu);
    writeSolidPNG("hidden.png", 30, 30, 0x996633FFu);
    writeSolidPNG("away.png", 40, 40, 0x669933FFu);
    auto shown = Sprite::create("shown.png"), hidden = Sprite::create("hidden.png");
    auto away = Sprite::create("away.png");
    shown->setPosition({50, 50});
    hidden->setPosition({100, 100});
    hidden->setVisible(false);
    away->setPosition({-200, 100});  // off the screen
    for (auto* s : {shown.get(), hidden.get(), away.get()}) root_->addChild(s);
    Surface target(320, 512);
    SceneRenderer renderer;
    renderer.render(root_.get(), target.s, {0, 0, 320, 512});
    EXPECT_EQ(pixelAt(target.s, 50, 512 - 50), 0x336699FFu);
    EXPECT_TRUE(shown->texture()->decoded());
    EXPECT_FALSE(hidden->texture()->decoded());
    EXPECT_FALSE(away->texture()->decoded());
    // Shown later, it decodes then and draws as any other.
    hidden->setVisible(true);
    renderer.render(root_.get(), target.s, {0, 0, 320, 512});
    EXPECT_TRUE(hidden->texture()->decoded());
    EXPECT_EQ(pixelAt(target.s, 100, 512 - 100), 0x996633FFu);
}

}  // namespace
}  // namespace eng::test
