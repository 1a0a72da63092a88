/*
 * Drives sprites from files on disk to a recorded draw item and checks what comes out on the way.
 * Each test writes a solid PNG, mostly with a plist that cuts it into frames, loads the sheet into
 * the shared frame cache and then makes sprites by file or by frame name. A frame can be looked up
 * only once its sheet is loaded, so that step is asserted before the sprites are made.
 */
#include "engine/scene/sprite.h"

#include "engine/render/renderer.h"
#include "engine/scene/sprite_batch_node.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

using SpriteTest = RenderFixture;

TEST_F(SpriteTest, ContentSizeIsPixelsOverContentScaleFactor) {
    writeSolidPNG("a.png", 40, 30, 0xFFFFFFFF);
    writeFile("s.plist", sheetXml({{"f.png", 0, 0, 20, 10}, {"r.png", 0, 10, 10, 20, true}},
                                  "a.png", "{40,30}"));
    Director::shared().setContentScaleFactor(2);
    auto picture = Sprite::create("a.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->contentSize(), Size(20, 15));
    EXPECT_EQ(picture->texture()->contentSize(), Size(20, 15));
    EXPECT_EQ(picture->anchorPoint(), Vec2(0.5f, 0.5f));

    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("s.plist"));
    auto framed = Sprite::createWithSpriteFrameName("f.png");
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->contentSize(), Size(10, 5));
    // The content size follows the frame shown.
    framed->setDisplayFrame(SpriteFrameCache::shared().spriteFrameByName("r.png"));
    // The frame is 10 x 20 pixels and the factor 2, which gives 5 x 10: the rotated flag does not
    // swap width and height.
    EXPECT_EQ(framed->contentSize(), Size(5, 10));
}

TEST_F(SpriteTest, ChangingTheFrameBumpsTheContentVersionAndTheDump) {
    writeSolidPNG("a.png", 8, 8, 0xFFFFFFFF);
    writeFile("s.plist",
              sheetXml({{"f1.png", 0, 0, 4, 4}, {"f2.png", 4, 4, 4, 4}}, "a.png", "{8,8}"));
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("s.plist"));
    auto picture = Sprite::create("a.png");
    Json::Value dump;
    picture->dumpFields(dump);
    EXPECT_EQ(dump["texture"].asString(), "a.png");
    // A sprite made from a whole picture dumps no frame key at all, rather than an empty one.
    EXPECT_FALSE(dump.isMember("frame"));

    auto sprite = Sprite::createWithSpriteFrameName("f1.png");
    const unsigned long before = sprite->contentVersion();
    sprite->setDisplayFrame(SpriteFrameCache::shared().spriteFrameByName("f2.png"));
    EXPECT_GT(sprite->contentVersion(), before);
    Json::Value dump2;
    sprite->dumpFields(dump2);
    EXPECT_EQ(dump2["frame"].asString(), "f2.png");
}

TEST_F(SpriteTest, MissingOrCorruptPictureGivesNullAndALogLine) {
    writeFile("corrupt.png", "this is not a picture");
    for (const char* name : {"missing.png", "corrupt.png"}) {
        SCOPED_TRACE(name);
        // Drops what was logged before, so that a line from the previous name cannot satisfy the
        // check below.
        takeLogLines();
        EXPECT_FALSE(Sprite::create(name));
        EXPECT_TRUE(logged(name));
        EXPECT_EQ(TextureCache::shared().addImage(name), nullptr);
    }
    EXPECT_FALSE(SpriteBatchNode::create("missing.png", 10));
}

TEST_F(SpriteTest, DrawsItsFrameAsAQuadWithItsWorldTransformAndTint) {
    writeSolidPNG("a.png", 16, 8, 0xFFFFFFFF);
    writeFile("s.plist",
              sheetXml({{"trim.png", 0, 0, 4, 2, false, 1, 1, 10, 6}}, "a.png", "{16,8}"));
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("s.plist"));
    auto sprite = Sprite::createWithSpriteFrameName("trim.png");
    sprite->setColor({10, 20, 30});
    sprite->setOpacity(128);
    Renderer r;
    r.beginFrame();
    // The test calls draw itself, so it must open the node first; the item is expected to carry
    // this sprite's id.
    r.beginNode(sprite.get());
    AffineTransform world;
    world.tx = 100;
    world.ty = 50;
    sprite->draw(r, world);
    ASSERT_EQ(r.items().size(), 1u);
    const DrawItem& item = r.items()[0];
    ASSERT_EQ(item.quads.size(), 4u);
    // A 4 x 2 rectangle centred in its 10 x 6 box, moved by the offset (1, 1).
    EXPECT_EQ(item.quads[0].pos, Vec2(104, 53));
    // The first corner is x = 100 + (10 - 4) / 2 + 1 = 104 and y = 50 + (6 - 2) / 2 + 1 = 53; this
    // opposite one lies 4 and 2 further.
    EXPECT_EQ(item.quads[2].pos, Vec2(108, 55));
    EXPECT_EQ(item.color, (Color3B{10, 20, 30}));
    EXPECT_EQ(item.opacity, 128);
    EXPECT_EQ(item.nodeId, sprite->uniqueId());
}

}  // namespace
}  // namespace eng::test
