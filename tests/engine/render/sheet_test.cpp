/*
 * These tests load sprite sheets, property lists that cut one texture into named frames, through
 * the shared SpriteFrameCache and check what it then holds. Each test writes its own sheet and
 * image files, calls addSpriteFramesWithFile, and reads back frames, names and log lines. They pin
 * down two levels of failure: a bad frame is dropped while its sheet still loads, but an
 * unreadable sheet or missing texture fails the whole load. The cache is shared state, so tests
 * that load repeatedly clear it between loads.
 */
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/sprite.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

class SheetTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // Sheets written as game/images.plist name their texture just "images.png", so it has to
        // lie in the same folder. The bounds tests rely on its 64 x 32 size.
        writeSolidPNG("game/images.png", 64, 32, 0xFF0000FF);
    }
};

TEST_F(SheetTest, LoadsFramesWithRectsOffsetsAndRotation) {
    // The values after each name are x, y, width, height, rotated, offset x and y, then source
    // width and height. Width and height are upright: 2.png covers x 20 to 50 and y 0 to 12 in the
    // texture, ending where trim.png begins.
    writeFile("game/images.plist", sheetXml({{"1.png", 0, 0, 20, 10},
                                             {"2.png", 20, 0, 12, 30, true},  // stored as 30 x 12
                                             {"trim.png", 50, 0, 10, 10, false, 2, -1, 16, 14}},
                                            "images.png", "{64,32}"));
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("game/images.plist"));
    EXPECT_EQ(SpriteFrameCache::shared().frameNames(),
              (std::vector<std::string>{"1.png", "2.png", "trim.png"}));

    SpriteFrame* plain = SpriteFrameCache::shared().spriteFrameByName("1.png");
    // ASSERT rather than EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->rect(), Rect(0, 0, 20, 10));
    EXPECT_FALSE(plain->isRotated());
    EXPECT_EQ(plain->texture()->pixelsWide(), 64);
    EXPECT_EQ(plain->name(), "1.png");

    SpriteFrame* rotated = SpriteFrameCache::shared().spriteFrameByName("2.png");
    ASSERT_NE(rotated, nullptr);
    EXPECT_TRUE(rotated->isRotated());
    // The sheet entry gives no source size for this frame, and the upright 12 x 30 is expected,
    // not the stored 30 x 12.
    EXPECT_EQ(rotated->originalSize(), Size(12, 30));
    // A sprite of a rotated frame has the frame's upright size.
    auto sprite = Sprite::createWithSpriteFrameName("2.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->contentSize(), Size(12, 30));

    SpriteFrame* trim = SpriteFrameCache::shared().spriteFrameByName("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->offset(), Vec2(2, -1));
    EXPECT_EQ(trim->originalSize(), Size(16, 14));

    // Every frame shares the one texture.
    EXPECT_EQ(plain->texture(), rotated->texture());
    EXPECT_EQ(TextureCache::shared().count(), 1u);
}

TEST_F(SheetTest, FrameOutsideItsTextureIsSkippedWithALogLine) {
    // The texture is 64 wide. wide.png would end at 60 + 10 = 70. turned.png would end at 40 + 30
    // = 70 as stored, but at 40 + 10 = 50 if its rotation were ignored.
    writeFile("game/images.plist",
              sheetXml({{"in.png", 0, 0, 10, 10},
                        {"wide.png", 60, 0, 10, 10},
                        // 10 x 30 upright, stored turned as 30 x 10: fits only unrotated.
                        {"turned.png", 40, 0, 10, 30, true}},
                       "images.png", "{64,32}"));
    takeLogLines();
    // Skipped frames do not make the load fail; the result is still true.
    EXPECT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("game/images.plist"));
    EXPECT_TRUE(logged("wide.png"));
    EXPECT_EQ(SpriteFrameCache::shared().frameNames(), (std::vector<std::string>{"in.png"}));
}

// Every number of a frame must be finite and in range: NaN passes every bounds check, and a
// huge value overflows the renderer's pixel arithmetic. Such a frame is skipped with a log line.
TEST_F(SheetTest, FramesWithNumbersOutOfRangeAreSkipped) {
    struct Case {
        const char* what;
        // Only the first match is replaced. The rect patterns run on into the offset key to pick
        // the one string directly before it.
        const char* from;  // text of the good frame "bad.png" to replace
        const char* to;
    } cases[] = {
        {"NaN origin", "{{7,3},{10,10}}</string>\n<key>offset",
         "{{nan,3},{10,10}}</string>\n<key>offset"},
        {"NaN width", "{{7,3},{10,10}}</string>\n<key>offset",
         "{{7,3},{NaN,10}}</string>\n<key>offset"},
        {"infinite height", "{{7,3},{10,10}}</string>\n<key>offset",
         "{{7,3},{10,inf}}</string>\n<key>offset"},
        {"overflowing origin", "{{7,3},{10,10}}</string>\n<key>offset",
         "{{-1e39,3},{10,10}}</string>\n<key>offset"},
        {"NaN offset", "<string>{1,2}</string>", "<string>{nan,2}</string>"},
        {"huge offset", "<string>{1,2}</string>", "<string>{1,3e9}</string>"},
        {"NaN source size", "<string>{12,12}</string>", "<string>{12,nan}</string>"},
        {"huge source size", "<string>{12,12}</string>", "<string>{1e30,12}</string>"},
    };
    // As written, bad.png is valid: it ends at 17 x 13 inside 64 x 32. Among the replacements,
    // -1e39 exceeds a 32-bit float's range of about 3.4e38, while 3e9 and 1e30 are finite floats
    // but too large for a 32-bit int.
    const std::string good =
        sheetXml({{"in.png", 0, 0, 5, 5}, {"bad.png", 7, 3, 10, 10, false, 1, 2, 12, 12}},
                 "images.png", "{64,32}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = good;
        const size_t at = text.find(c.from);
        // Stops the test if the generated text no longer contains the pattern; otherwise replace
        // would throw on npos.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        // Without this, frames from the previous case could satisfy or spoil the name check.
        SpriteFrameCache::shared().removeAll();
        writeFile("game/images.plist", text);
        takeLogLines();
        EXPECT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("game/images.plist"));
        EXPECT_TRUE(logged("bad.png"));
        EXPECT_EQ(SpriteFrameCache::shared().frameNames(), (std::vector<std::string>{"in.png"}));
    }
    // Unchanged, both frames load: the cases above fail only for their one bad number.
    SpriteFrameCache::shared().removeAll();
    writeFile("game/images.plist", good);
    EXPECT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("game/images.plist"));
    // Names come back sorted, not in sheet order: in.png is written first but listed second.
    EXPECT_EQ(SpriteFrameCache::shared().frameNames(),
              (std::vector<std::string>{"bad.png", "in.png"}));
}

TEST_F(SheetTest, BadSheetsFailWithALogLine) {
    struct Case {
        const char* what;
        std::string text;  // empty: no file at all
        const char* expectInLog;
    };
    // The HTML case is well-formed XML, so it must get past parsing and fail for its lack of
    // frames. The last case has a valid sheet whose texture was never written.
    const std::vector<Case> cases = {
        {"missing file", "", "game/bad.plist"},
        {"malformed XML", "<plist><dict><key>frames</key><dict>", "malformed"},
        {"not a property list", "<html><body/></html>", "frames"},
        {"missing texture", sheetXml({{"a.png", 0, 0, 4, 4}}, "nothere.png", "{4,4}"),
         "nothere.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteFrameCache::shared().removeAll();
        // Clears the sheet left by the previous case. Removing a file that does not exist is not
        // an error, so the first pass is fine.
        std::filesystem::remove(path("game/bad.plist"));
        if (!c.text.empty()) writeFile("game/bad.plist", c.text);
        takeLogLines();
        EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile("game/bad.plist"));
        EXPECT_TRUE(logged(c.expectInLog));
        // A failed load must leave no frames behind.
        EXPECT_TRUE(SpriteFrameCache::shared().frameNames().empty());
    }
}

TEST_F(SheetTest, UnknownFrameGivesNullAndALogLine) {
    takeLogLines();
    EXPECT_EQ(SpriteFrameCache::shared().spriteFrameByName("nope.png"), nullptr);
    EXPECT_TRUE(logged("nope.png"));
    // Sprite creation passes the failed lookup on as an empty result.
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("nope.png"));
}

TEST_F(SheetTest, TextureIsFoundBesideTheSheetInTheFirstSearchPathHoldingIt) {
    // The dense art folder holds both sheet and texture; its texture must be the one used.
    writeSolidPNG("imagehd/game/s.png", 8, 8, 0x00FF00FF);
    writeSolidPNG("image/game/s.png", 4, 4, 0x0000FFFF);
    writeFile("imagehd/game/s.plist", sheetXml({{"x.png", 0, 0, 8, 8}}, "s.png", "{8,8}"));
    FileUtils::shared().setSearchPaths({"imagehd", "image"});
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("game/s.plist"));
    EXPECT_EQ(SpriteFrameCache::shared().spriteFrameByName("x.png")->texture()->pixelsWide(), 8);
}

}  // namespace
}  // namespace eng::test
