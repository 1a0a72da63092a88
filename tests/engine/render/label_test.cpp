/*
 * Checks text labels of two kinds: one rasterises a string from a TrueType font into a texture,
 * the other builds textured quads from a BMFont description and its page picture. The fixtures put
 * the font files in place; a test then creates a label, reads its size, texture or dumped fields,
 * or draws it through a Renderer and looks at the queued items. Sizes are expected in points, so
 * some tests change the director's content scale factor, which is shared state. A font that cannot
 * be loaded must still give a label, with size zero.
 */
#include "engine/render/renderer.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/label_ttf.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

// Has to be installed on the machine. The symlink made in SetUp can be created without it, so its
// absence shows only later, as a label with no texture.
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class LabelTTFTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        std::filesystem::create_directories(path("config"));
        std::filesystem::create_symlink(kSystemFont, path("config/FrLt DFGirl.ttf"));
        FileUtils::shared().setSearchPaths({"config"});
    }
    // Stops at the first pixel whose low byte is not zero, which tells drawn glyphs from a blank
    // surface. The texture is dereferenced unchecked, so callers assert that it is not null first.
    static bool hasInk(Texture2D* t) {
        for (int y = 0; y < t->pixelsHigh(); ++y)
            for (int x = 0; x < t->pixelsWide(); ++x)
                if ((pixelAt(t->surface(), x, y) & 0xFF) != 0) return true;
        return false;
    }
};

TEST_F(LabelTTFTest, RendersAtContentScaleSoPointSizesMatch) {
    auto normal = LabelTTF::create("Score 42", "FrLt DFGirl.ttf", 20);
    ASSERT_NE(normal->texture(), nullptr);
    EXPECT_TRUE(hasInk(normal->texture()));
    EXPECT_EQ(normal->anchorPoint(), Vec2(0.5f, 0.5f));
    const Size points = normal->contentSize();
    const int pixelsHigh = normal->texture()->pixelsHigh();
    EXPECT_GT(points.width, 40);
    EXPECT_GT(points.height, 15);

    // Text, font and size are the same below, so the caches are emptied to keep anything made for
    // the first label from answering for the second.
    resetCaches();
    Director::shared().setContentScaleFactor(2);
    auto dense = LabelTTF::create("Score 42", "FrLt DFGirl.ttf", 20);
    ASSERT_NE(dense->texture(), nullptr);
    // Twice the pixels, about the same points.
    EXPECT_NEAR(dense->texture()->pixelsHigh(), 2 * pixelsHigh, 3);
    EXPECT_NEAR(dense->contentSize().width, points.width, 2);
    EXPECT_NEAR(dense->contentSize().height, points.height, 2);
}

TEST_F(LabelTTFTest, NewlinesMakeLinesAndSetStringRerenders) {
    auto label = LabelTTF::create("one line", "FrLt DFGirl.ttf", 16);
    const Size single = label->contentSize();
    const unsigned long version = label->contentVersion();
    label->setString("two\nlines");
    EXPECT_EQ(label->string(), "two\nlines");
    EXPECT_GT(label->contentVersion(), version);
    // Not quite double, as line spacing may differ from the height of a single line: with 20
    // points for one line, two must exceed 36. The width is that of the longest line, and "lines"
    // is shorter than "one line".
    EXPECT_GT(label->contentSize().height, 1.8f * single.height);
    EXPECT_LT(label->contentSize().width, single.width);
    label->setString("");
    EXPECT_EQ(label->texture(), nullptr);

    Json::Value dump;
    label->setString("hi");
    label->dumpFields(dump);
    EXPECT_EQ(dump["text"].asString(), "hi");
    EXPECT_EQ(dump["font"].asString(), "FrLt DFGirl.ttf");
    EXPECT_EQ(dump["fontSize"].asFloat(), 16);
}

TEST_F(LabelTTFTest, CoversChineseText) {
    auto label = LabelTTF::create("经典模式 經典", "FrLt DFGirl.ttf", 18);
    ASSERT_NE(label->texture(), nullptr);
    EXPECT_TRUE(hasInk(label->texture()));
}

TEST_F(LabelTTFTest, MissingFontLeavesALabelThatShowsNothing) {
    takeLogLines();
    auto label = LabelTTF::create("hello", "nofont.ttf", 20);
    ASSERT_TRUE(label);
    EXPECT_TRUE(logged("nofont.ttf"));
    EXPECT_EQ(label->texture(), nullptr);
    EXPECT_EQ(label->contentSize(), Size());
    label->setString("again");  // no crash, still nothing
    Renderer r;
    r.beginFrame();
    r.beginNode(label.get());
    label->draw(r, AffineTransform());
    EXPECT_TRUE(r.items().empty());
}

class LabelBMFontTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // As large as scaleW and scaleH in goodFnt() say. The font names its page as plain
        // digits.png, so the picture is found beside the .fnt file, in font/.
        writeSolidPNG("font/digits.png", 64, 32, 0xFFFFFFFF);
    }
    // For each glyph yoffset plus height is 22, the line height (2 + 20, 4 + 18), so all three
    // stand on the line's bottom edge. The only kerning pair is '1' followed by '2'.
    static std::string goodFnt() {
        return "info face=\"Digits Bold\" size=20 bold=1 italic=0 padding=0,0,0,0\n"
               "common lineHeight=22 base=18 scaleW=64 scaleH=32 pages=1 packed=0\n"
               "page id=0 file=\"digits.png\"\n"
               "chars count=3\n"
               "char id=48 x=0 y=0 width=10 height=20 xoffset=1 yoffset=2 xadvance=12 page=0\n"
               "char id=49 x=10 y=0 width=6 height=20 xoffset=0 yoffset=2 xadvance=8 page=0\n"
               "char id=50 x=16 y=0 width=10 height=18 xoffset=1 yoffset=4 xadvance=12 page=0\n"
               "kernings count=1\n"
               "kerning first=49 second=50 amount=-2\n";
    }
};

TEST_F(LabelBMFontTest, LaysOutGlyphQuadsFromTheFont) {
    writeFile("font/digits.fnt", goodFnt());
    auto label = LabelBMFont::create("012", "font/digits.fnt");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->childrenCount() == 0);
    // Advances 12 + 8 - 2 (kerning) + 12, one line of 22.
    EXPECT_EQ(label->contentSize(), Size(30, 22));
    Renderer r;
    r.beginFrame();
    r.beginNode(label.get());
    label->draw(r, AffineTransform());
    ASSERT_EQ(r.items().size(), 1u);  // one texture: one item
    const auto& q = r.items()[0].quads;
    // Four corners for each of three glyphs, so glyph n starts at q[4 * n], with its lower left
    // corner first.
    ASSERT_EQ(q.size(), 12u);
    // '0': 1 in, its top 2 below the line's top (y up: 22 - 2 - 20 = 0).
    EXPECT_EQ(q[0].pos, Vec2(1, 0));
    // '1' at pen 12; '2' at pen 12 + 8 - 2 + 1 = 19, top 4 down: bottom 22 - 4 - 18 = 0.
    EXPECT_EQ(q[4].pos, Vec2(12, 0));
    EXPECT_EQ(q[8].pos, Vec2(19, 0));
    // The texture rectangle of '1': texels 10 to 16 across.
    EXPECT_FLOAT_EQ(q[4].uv.x, 10);
    EXPECT_FLOAT_EQ(q[5].uv.x, 16);

    label->setString("1\n1");
    // Width is that of the widest line, one advance of 8; height is two lines of 22.
    EXPECT_EQ(label->contentSize(), Size(8, 44));
    Json::Value dump;
    label->dumpFields(dump);
    EXPECT_EQ(dump["text"].asString(), "1\n1");
}

TEST_F(LabelBMFontTest, SizesInPointsUnderContentScale) {
    writeFile("font/digits.fnt", goodFnt());
    Director::shared().setContentScaleFactor(2);
    auto label = LabelBMFont::create("00", "font/digits.fnt");
    // In pixels two advances of 12 by a line of 22, halved by the factor.
    EXPECT_EQ(label->contentSize(), Size(12, 11));
}

TEST_F(LabelBMFontTest, MalformedFontsLogAndShowNothing) {
    const std::string common = "common lineHeight=22 base=18 scaleW=64 scaleH=32 pages=1\n";
    const std::string page = "page id=0 file=\"digits.png\"\n";
    const std::string glyph =
        "char id=48 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 "
        "xadvance=12 page=0\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // The first five cases omit or spoil one part of a font that is otherwise sound. The garbage
    // has its length spelled out because it contains zero bytes; built from the bare literal, the
    // string would end after 8.
    const std::vector<Case> cases = {
        {"no common line", page + glyph},
        {"no page", common + glyph},
        {"bad char line", common + page + "char id=48 x=zero y=0 width=10\n"},
        {"glyph outside page", common + page +
                                   "char id=48 x=60 y=0 width=10 height=20 xoffset=0 "
                                   "yoffset=0 xadvance=12 page=0\n"},
        {"missing page picture", common + "page id=0 file=\"gone.png\"\n" + glyph},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18)},
        {"empty", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case keeps one font's result from serving the next, and gives the
        // log check something unique to find.
        const std::string name = "font/bad" + std::to_string(n++) + ".fnt";
        writeFile(name, c.text);
        takeLogLines();
        auto label = LabelBMFont::create("00", name);
        ASSERT_TRUE(label);
        EXPECT_TRUE(logged(name));
        EXPECT_EQ(label->contentSize(), Size());
        Renderer r;
        r.beginFrame();
        label->draw(r, AffineTransform());
        EXPECT_TRUE(r.items().empty());
    }
    takeLogLines();
    auto missing = LabelBMFont::create("1", "font/none.fnt");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(logged("font/none.fnt"));
}

// Numbers out of range (NaN, infinity, beyond any page, not a character code) are never cast
// to integers: the char or kerning entry is skipped with a log line, the rest of the font stays.
TEST_F(LabelBMFontTest, EntriesWithNumbersOutOfRangeAreSkipped) {
    const std::string head =
        "common lineHeight=22 base=18 scaleW=64 scaleH=32 pages=1\n"
        "page id=0 file=\"digits.png\"\n"
        "char id=48 x=0 y=0 width=10 height=20 xoffset=1 yoffset=2 xadvance=12 page=0\n";
    // Each line has one bad number among good ones. The last kerning line names the pair 48, 48,
    // which the text "00" does contain, so applying it would spoil the width.
    const char* badEntries[] = {
        "char id=nan x=10 y=0 width=6 height=20 xoffset=0 yoffset=2 xadvance=8 page=0",
        "char id=1e20 x=10 y=0 width=6 height=20 xoffset=0 yoffset=2 xadvance=8 page=0",
        "char id=49.5 x=10 y=0 width=6 height=20 xoffset=0 yoffset=2 xadvance=8 page=0",
        "char id=49 x=-5 y=0 width=6 height=20 xoffset=0 yoffset=2 xadvance=8 page=0",
        "char id=49 x=nan y=0 width=6 height=20 xoffset=0 yoffset=2 xadvance=8 page=0",
        "char id=49 x=10 y=0 width=inf height=20 xoffset=0 yoffset=2 xadvance=8 page=0",
        "char id=49 x=10 y=0 width=6 height=20 xoffset=1e30 yoffset=2 xadvance=8 page=0",
        "char id=49 x=10 y=0 width=6 height=20 xoffset=0 yoffset=nan xadvance=8 page=0",
        "char id=49 x=10 y=0 width=6 height=20 xoffset=0 yoffset=2 xadvance=-inf page=0",
        "kerning first=nan second=48 amount=-2",
        "kerning first=48 second=5e9 amount=-2",
        "kerning first=48 second=48 amount=nan",
    };
    int n = 0;
    for (const char* entry : badEntries) {
        SCOPED_TRACE(entry);
        const std::string name = "font/range" + std::to_string(n++) + ".fnt";
        writeFile(name, head + entry + "\n");
        takeLogLines();
        auto label = LabelBMFont::create("00", name);
        ASSERT_TRUE(label);
        EXPECT_TRUE(logged("out of range, skipped"));
        // '0' twice with no kerning: the good glyph alone, laid out as ever.
        EXPECT_EQ(label->contentSize(), Size(24, 22));
    }

    // Header numbers that could never be right reject the whole font.
    for (const char* common :
         {"common lineHeight=nan base=18 pages=1", "common lineHeight=1e30 base=18 pages=1",
          "common lineHeight=22 base=inf pages=1"}) {
        SCOPED_TRACE(common);
        const std::string name = "font/range" + std::to_string(n++) + ".fnt";
        // Swaps the common line for the bad one and keeps the page and glyph lines, so the header
        // alone is to blame.
        writeFile(name, std::string(common) + "\n" + head.substr(head.find("page id")));
        auto label = LabelBMFont::create("00", name);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->contentSize(), Size());
    }
    const std::string name = "font/range" + std::to_string(n++) + ".fnt";
    // 1e39 is beyond the range of a float, which ends near 3.4e38, yet the font must load: one
    // advance of 12, one line of 22.
    writeFile(name,
              "common lineHeight=22 base=18 pages=1e39\n" + head.substr(head.find("page id")));
    takeLogLines();
    auto label = LabelBMFont::create("0", name);
    EXPECT_EQ(label->contentSize(), Size(12, 22)) << "the page count only informs a log line";
}

}  // namespace
}  // namespace eng::test
