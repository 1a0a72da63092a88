// Loading the five shared sheets of the high-density art, as the launch does: one after the
// other, and with their pictures decoded side by side first. Also reports the pixel memory
// each sheet's texture takes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"

namespace {

using namespace eng;

const std::vector<std::string> kSheets = {"game/images.plist", "game/combo.plist",
                                          "game/special.plist", "common/background.plist",
                                          "game/level.plist"};

void setUp() {
    setLogQuiet(true);
    FileUtils::shared().setResourceRoot(ZIMBLE_RESOURCE_DIR);
    FileUtils::shared().setSearchPaths({"imagehd", "image"});
}

void forget() {
    SpriteFrameCache::shared().removeAll();
    TextureCache::shared().removeAll();
}

void BM_SheetsOneByOne(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        forget();
        for (const auto& sheet : kSheets) SpriteFrameCache::shared().addSpriteFramesWithFile(sheet);
    }
    state.counters["textureMiB"] = double(TextureCache::shared().byteSize()) / (1 << 20);
    forget();
}

void BM_SheetsDecodedSideBySide(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        forget();
        SpriteFrameCache::shared().addSpriteFramesWithFiles(kSheets);
    }
    // One counter per sheet: the bytes its picture holds in memory.
    for (const auto& sheet : kSheets) {
        std::string png = sheet.substr(0, sheet.size() - 6) + ".png";
        if (Texture2D* t = TextureCache::shared().textureForKey(png))
            state.counters[png + " KiB"] = double(t->byteSize()) / 1024;
    }
    state.counters["textureMiB"] = double(TextureCache::shared().byteSize()) / (1 << 20);
    forget();
}

}  // namespace

BENCHMARK(BM_SheetsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SheetsDecodedSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
