/*
 * Gives each render test its own temporary directory as resource root, and builds the pictures and
 * sprite sheets it needs there at run time. Setup and teardown both clear the process-wide caches
 * and the director, so that no texture, frame or font carries over between tests. A test writes
 * PNGs, describes cells as SheetFrame values, turns them into plist text with sheetXml, saves that
 * with writeFile, and loads it through the engine by relative name. Colours are 0xRRGGBBAA
 * throughout, so what went into writePNG can be compared with what pixelAt reads from a target.
 */
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/director.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/label_ttf.h"

namespace eng::test {

// A temporary resource root with fresh caches, content scale 1 and a quiet log.
class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogQuiet(true);
        // Drops lines left by an earlier test, which logged() would otherwise find.
        takeLogLines();
        char tmpl[] = "/tmp/zimble_render_XXXXXX";
        // mkdtemp fills in the X's in place, which is why the template is a writable array.
        root_ = mkdtemp(tmpl);
        FileUtils::shared().reset();
        FileUtils::shared().setResourceRoot(root_);
        FileUtils::shared().setSearchPaths({});
        Director::shared().resetForTests();
        Director::shared().setContentScaleFactor(1);
        resetCaches();
    }
    void TearDown() override {
        resetCaches();
        Director::shared().resetForTests();
        Director::shared().setContentScaleFactor(1);
        FileUtils::shared().reset();
        std::filesystem::remove_all(root_);
    }
    static void resetCaches() {
        SpriteFrameCache::shared().removeAll();
        TextureCache::shared().removeAll();
        BMFontConfig::purgeCache();
        LabelTTF::purgeFontCache();
    }

    std::string path(const std::string& name) const { return root_ + "/" + name; }

    // Missing parent directories are made, so the name may contain subdirectories. The temporary
    // stream closes at the end of its statement, so the file is complete on return.
    void writeFile(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // A w x h PNG whose pixel (x, y) (y down) is colour(x, y) as 0xRRGGBBAA.
    void writePNG(const std::string& name, int w, int h,
                  const std::function<uint32_t(int, int)>& colour) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t c = colour(x, y);
                // Rows are pitch bytes apart, which may be more than w * 4.
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                // RGBA32 means the byte order R, G, B, A on any machine, hence single bytes:
                // 0x336699FF is stored as 33 66 99 FF.
                p[0] = c >> 24;
                p[1] = (c >> 16) & 0xFF;
                p[2] = (c >> 8) & 0xFF;
                p[3] = c & 0xFF;
            }
        ASSERT_TRUE(savePNG(s, path(name)));
        SDL_FreeSurface(s);
    }
    void writeSolidPNG(const std::string& name, int w, int h, uint32_t rgba) const {
        writePNG(name, w, h, [rgba](int, int) { return rgba; });
    }

    // True if some logged line (since the last call) contains `part`.
    static bool logged(const std::string& part) {
        // Taking the lines empties the log even on a match, so a second call can't find the same
        // line again.
        for (const auto& line : takeLogLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // SceneRendererTest declares a node also called root_, which hides this one there; path() and
    // TearDown still use this string.
    std::string root_;
};

// prefix + n + suffix, built by appending (GCC 12 warns falsely on "x" + std::string).
inline std::string numbered(const char* prefix, int n, const char* suffix) {
    std::string s = prefix;
    s += std::to_string(n);
    s += suffix;
    return s;
}

// One frame entry of a format-2 sheet.
struct SheetFrame {
    std::string name;
    // Width and height are those of the upright picture. A rotated 8 x 16 frame takes up 16 x 8 in
    // the sheet.
    int x, y, w, h;
    bool rotated = false;
    int offsetX = 0, offsetY = 0;
    int sourceW = 0, sourceH = 0;  // 0: the frame's own size
};

// Strings go in verbatim, so they must already be valid XML text, and size needs its braces, as in
// "{64,64}".
inline std::string sheetXml(const std::vector<SheetFrame>& frames, const std::string& texture,
                            const std::string& size) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (const auto& f : frames) {
        // Each side falls back on its own: a 16 x 16 frame with only sourceW = 20 gets 20 x 16.
        int sw = f.sourceW ? f.sourceW : f.w, sh = f.sourceH ? f.sourceH : f.h;
        s += "<key>" + f.name + "</key>\n<dict>\n";
        s += "<key>frame</key><string>{{" + std::to_string(f.x) + "," + std::to_string(f.y) +
             "},{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}}</string>\n";
        s += "<key>offset</key><string>{" + std::to_string(f.offsetX) + "," +
             std::to_string(f.offsetY) + "}</string>\n";
        s += std::string("<key>rotated</key>") + (f.rotated ? "<true/>" : "<false/>") + "\n";
        s += "<key>sourceColorRect</key><string>{{0,0},{" + std::to_string(f.w) + "," +
             std::to_string(f.h) + "}}</string>\n";
        s += "<key>sourceSize</key><string>{" + std::to_string(sw) + "," + std::to_string(sh) +
             "}</string>\n</dict>\n";
    }
    s += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
         "<key>textureFileName</key><string>" +
         texture + "</string>\n<key>size</key><string>" + size +
         "</string>\n</dict>\n</dict>\n</plist>\n";
    return s;
}

// A pixel of a 32-bit surface of any layout, as 0xRRGGBBAA.
inline uint32_t pixelAt(SDL_Surface* s, int x, int y) {
    uint32_t v;
    // Needs 4 bytes per pixel and a point inside the surface; neither is checked.
    std::memcpy(&v, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b, a;
    // Decoding by the surface's own format makes different layouts comparable. A format without
    // alpha reads as 255.
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    // Widened before shifting, since a Uint8 promotes to int and 200 << 24 doesn't fit in one.
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
}

}  // namespace eng::test
