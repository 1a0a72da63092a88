// The sprite-sheet reader on any property list, next to the game's real sheet pictures:
// loading never fails, and every frame it accepts can be drawn, whole, turned and scaled.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/files/file_utils.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/sprite.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/render_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const std::string root = fuzz::scratch() + "sheet";
    // Runs on the first input only; later inputs reuse the copied pictures and replace just
    // sheet.plist.
    static const bool ready = [] {
        std::filesystem::create_directories(root);
        for (const char* name : {"background", "combo", "images", "level", "special"}) {
            // The pictures come from two resource folders but land side by side in root, next to
            // the sheet.
            const std::string folder = std::string(name) == "background" ? "common" : "game";
            fuzz::copyResource("image/" + folder + "/" + name + ".png", root + "/" + name + ".png");
        }
        eng::FileUtils::shared().setResourceRoot(root);
        eng::FileUtils::shared().setSearchPaths({});
        return true;
    }();
    (void)ready;
    // Must come before the load: frames still cached from another sheet would be listed and drawn
    // as this input's.
    fuzz::resetRenderWorld();
    fuzz::writeFile(root + "/sheet.plist", data, size);

    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::shared();
    cache.addSpriteFramesWithFile("sheet.plist");
    auto scene = eng::Node::create();
    int i = 0;
    for (const std::string& name : cache.frameNames()) {
        auto sprite = eng::Sprite::createWithSpriteFrameName(name);
        if (!sprite) fuzz::fail("a listed frame gives no sprite: " + name);
        // A grid of 8 columns and 12 rows, 40 units apart, within the 320 by 512 design size:
        // frame 13 goes to (200, 40), and frame 96 starts over at (0, 0).
        sprite->setPosition(eng::Vec2(float(i % 8) * 40, float(i / 8 % 12) * 40));
        if (i % 3 == 1) sprite->setRotation(30);
        // The negative scale mirrors as well as enlarges. The steps of 3 and 4 mix the cases:
        // frame 1 is only turned, frame 2 only scaled, frame 10 both.
        if (i % 4 == 2) sprite->setScale(-1.5f);
        scene->addChild(sprite.get());
        ++i;
    }
    fuzz::drawOnce(scene.get());
    cache.removeAll();
    return 0;
}
