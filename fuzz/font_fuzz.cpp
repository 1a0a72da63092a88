// The bitmap-font reader on any .fnt text, next to the game's real font picture: loading never
// fails, and a label in that font lays out and draws (several lines, missing characters).
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/files/file_utils.h"
#include "engine/scene/label_bmfont.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/render_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const std::string root = fuzz::scratch() + "font";
    static const bool ready = [] {
        std::filesystem::create_directories(root);
        fuzz::copyResource("image/font/multiple_20.png", root + "/multiple_20.png");
        eng::FileUtils::shared().setResourceRoot(root);
        eng::FileUtils::shared().setSearchPaths({});
        return true;
    }();
    (void)ready;
    fuzz::resetRenderWorld();
    fuzz::writeFile(root + "/font.fnt", data, size);

    auto label = eng::LabelBMFont::create("x12 345\n6789 0\xe4\xb8\xad!", "font.fnt");
    if (label) {
        label->setPosition(eng::Vec2(160, 256));
        fuzz::drawOnce(label.get());
        label->setString("x99");
        label->setScale(2.5f);
        fuzz::drawOnce(label.get());
    }
    eng::BMFontConfig::purgeCache();
    return 0;
}
