/*
 * Builds small scenes, state and pictures by hand and checks the JSON that dumpNode, dumpState and
 * dumpTextures make of them. The log, the recorded platform calls, the director, the texture cache
 * and the resource root are shared by the whole process, so the tests that use them bring them to
 * a known state before they dump. The state test depends on order as well: dumping empties the log
 * and the platform call list, so a second dump differs from the first.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/scene_dump.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/director.h"
#include "engine/platform/platform_calls.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace {

// A class that adds its own state the way game classes do.
class Counter : public eng::Node {
  public:
    static eng::RefPtr<Counter> create() { return eng::RefPtr<Counter>::adopt(new Counter()); }
    const char* className() const override { return "Counter"; }
    // Writes into the same JSON object that holds the common fields, so "count" appears beside "x"
    // and "tag", not in an object of its own.
    void dumpFields(Json::Value& out) const override { out["count"] = 42; }
};

TEST(SceneDump, NodeTreeWithCommonAndOwnFields) {
    auto root = eng::Node::create();
    auto counter = Counter::create();
    counter->setPosition(12, 34);
    counter->setAnchorPoint({0.25f, 0.75f});
    counter->setScaleX(2);
    counter->setScaleY(0.5f);
    counter->setRotation(30);
    counter->setVisible(false);
    counter->setOpacity(128);
    auto behind = eng::Node::create();
    // The arguments after the child are z order, then tag. The child with the higher z goes in
    // first, so plain insertion order would put tag 9 at index 0 and fail the check below.
    root->addChild(counter.get(), 5, 9);
    root->addChild(behind.get(), -1, 3);

    Json::Value v = dumpNode(root.get());
    EXPECT_EQ(v["class"].asString(), "Node");
    ASSERT_EQ(v["children"].size(), 2u);
    // Drawing order: z -1 before z 5.
    EXPECT_EQ(v["children"][0]["tag"].asInt(), 3);
    const Json::Value& c = v["children"][1];
    EXPECT_EQ(c["class"].asString(), "Counter");
    EXPECT_EQ(c["count"].asInt(), 42);
    EXPECT_EQ(c["tag"].asInt(), 9);
    EXPECT_EQ(c["z"].asInt(), 5);
    EXPECT_FLOAT_EQ(c["x"].asFloat(), 12);
    EXPECT_FLOAT_EQ(c["y"].asFloat(), 34);
    EXPECT_FLOAT_EQ(c["anchor"][0].asFloat(), 0.25f);
    EXPECT_FLOAT_EQ(c["anchor"][1].asFloat(), 0.75f);
    EXPECT_FLOAT_EQ(c["scaleX"].asFloat(), 2);
    EXPECT_FLOAT_EQ(c["scaleY"].asFloat(), 0.5f);
    EXPECT_FLOAT_EQ(c["rotation"].asFloat(), 30);
    EXPECT_FALSE(c["visible"].asBool());
    EXPECT_EQ(c["opacity"].asInt(), 128);
    EXPECT_TRUE(c["children"].isArray());
    // A null node gives JSON null, not an empty object, which lets a reader tell "no node" from a
    // node without children.
    EXPECT_TRUE(dumpNode(nullptr).isNull());
}

TEST(SceneDump, StateTakesLogAndPlatformCallsSinceTheLastDump) {
    eng::setLogQuiet(true);
    eng::Director::shared().resetForTests();
    // The results are thrown away: this empties both lists, so that the counts of 1 below cover
    // only what this test adds.
    eng::takeLogLines();
    eng::takePlatformCalls();
    // The line is still collected while the log is quiet, as the first dump shows.
    eng::log("first line");
    Json::Value args(Json::arrayValue);
    args.append("gamestart");
    eng::recordPlatformCall("showFullAds", args);

    Json::Value first = dumpState();
    EXPECT_EQ(first["stack"].asInt(), 0);
    EXPECT_TRUE(first["scene"].isNull());
    ASSERT_EQ(first["log"].size(), 1u);
    EXPECT_EQ(first["log"][0].asString(), "first line");
    ASSERT_EQ(first["platform"].size(), 1u);
    EXPECT_EQ(first["platform"][0]["name"].asString(), "showFullAds");
    EXPECT_EQ(first["platform"][0]["args"][0].asString(), "gamestart");
    EXPECT_TRUE(first["audio"]["effects"].isArray());
    EXPECT_TRUE(first["audio"].isMember("musicVolume"));

    // Nothing was logged or called since the first dump, so both lists must be present but empty.
    Json::Value second = dumpState();
    EXPECT_EQ(second["log"].size(), 0u);
    EXPECT_EQ(second["platform"].size(), 0u);
    eng::setLogQuiet(false);
}

}  // namespace

namespace {

// The pictures' part of the dump: what each costs, pixels only once decoded.
TEST(SceneDump, TexturesShowWhatEachPictureCosts) {
    eng::setLogQuiet(true);
    // The checks below expect exactly one picture, so any left in the cache would break the
    // counts.
    eng::TextureCache::shared().removeAll();
    char pattern[] = "/tmp/zimble-dump-textures-XXXXXX";
    // mkdtemp writes the real name over the X characters, so pattern has to be a writable array
    // and not a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string oldRoot = eng::FileUtils::shared().resourceRoot();
    // The picture is loaded by its absolute path, but the dump is expected to name it relative to
    // this root: "half.png".
    eng::FileUtils::shared().setResourceRoot(dir);
    // 30 x 20, the left half see-through.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_RGBA32);
    // pitch is the length of a row in bytes and may include padding, so it is divided by 4 to step
    // in whole pixels.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, 200, 100, 50, x < 15 ? 0 : 255);
    ASSERT_TRUE(eng::savePNG(s, dir + "/half.png"));
    SDL_FreeSurface(s);

    eng::RefPtr<eng::Texture2D> held = eng::TextureCache::shared().addImage(dir + "/half.png");
    ASSERT_TRUE(held);
    // Uses EXPECT because a fatal ASSERT returns without a value, which does not compile in a
    // lambda that returns one.
    auto picture = [] {
        const Json::Value t = dumpTextures();
        EXPECT_EQ(t["pictures"].size(), 1u);
        return t;
    };
    Json::Value before = picture();
    EXPECT_EQ(before["pictures"][0]["path"].asString(), "half.png");
    EXPECT_EQ(before["pictures"][0]["width"].asInt(), 30);
    EXPECT_EQ(before["pictures"][0]["height"].asInt(), 20);
    // Width and height are known before any pixels are decoded. Until then the picture costs 0
    // bytes, and dumping it must not cause the decoding.
    EXPECT_FALSE(before["pictures"][0]["decoded"].asBool());
    EXPECT_EQ(before["pictures"][0]["bytes"].asUInt64(), 0u);
    EXPECT_EQ(before["pictures"][0]["holders"].asInt(), 1);
    EXPECT_EQ(before["bytes"].asUInt64(), 0u);

    // Asking for the surface is what decodes the picture, so this call separates the two dumps.
    ASSERT_NE(held->surface(), nullptr);
    Json::Value after = picture();
    const Json::Value& p = after["pictures"][0];
    EXPECT_TRUE(p["decoded"].asBool());
    EXPECT_EQ(p["bytes"].asUInt64(), 30u * 20u * 4u);
    // One run per row.
    EXPECT_GT(p["tableBytes"].asUInt64(), 0u);
    // The total counts the pixels, 30 x 20 x 4 = 2400 bytes, plus the table.
    EXPECT_EQ(after["bytes"].asUInt64(), p["bytes"].asUInt64() + p["tableBytes"].asUInt64());

    // held is the one holder counted above. It has to be let go first, or the texture would still
    // be in use and stay in the cache.
    held = nullptr;
    eng::TextureCache::shared().removeUnusedTextures();
    EXPECT_EQ(dumpTextures()["pictures"].size(), 0u);
    eng::FileUtils::shared().setResourceRoot(oldRoot);
    std::filesystem::remove_all(dir);
}

}  // namespace
