// The five shared sheets of the high-density art: loaded as the launch loads them (their
// pictures decoding side by side on workers, waited for at the end, as the first frame
// would), against decoding their pictures one after the other with libpng and with
// SDL_image. Also reports the pixel memory each sheet's texture takes.
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/png_decode.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"

namespace {

using namespace eng;

const std::vector<std::string> kSheets = {"game/images", "game/combo", "game/special",
                                          "common/background", "game/level"};

void setUp() {
    setLogQuiet(true);
    FileUtils::shared().setResourceRoot(ZIMBLE_RESOURCE_DIR);
    FileUtils::shared().setSearchPaths({"imagehd", "image"});
    initImageSupport();
}

void forget() {
    SpriteFrameCache::shared().removeAll();
    TextureCache::shared().removeAll();
}

void BM_SheetsAsLaunched(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        forget();
        for (const auto& sheet : kSheets)
            SpriteFrameCache::shared().addSpriteFramesWithFile(sheet + ".plist");
        for (const auto& sheet : kSheets)
            benchmark::DoNotOptimize(TextureCache::shared().addImage(sheet + ".png")->surface());
    }
    // One counter per sheet: the bytes its picture holds in memory.
    for (const auto& sheet : kSheets)
        state.counters[sheet + " KiB"] =
            double(TextureCache::shared().addImage(sheet + ".png")->byteSize()) / 1024;
    state.counters["textureMiB"] = double(TextureCache::shared().byteSize()) / (1 << 20);
    forget();
}

template <bool WithSdlImage>
void BM_SheetPicturesOneAfterAnother(benchmark::State& state) {
    setUp();
    std::vector<std::string> paths;
    for (const auto& sheet : kSheets)
        paths.push_back(FileUtils::shared().fullPathForFilename(sheet + ".png"));
    for (auto _ : state) {
        for (const auto& path : paths) {
            SDL_Surface* s = nullptr;
            if constexpr (WithSdlImage) {
                SDL_Surface* raw = IMG_Load(path.c_str());
                s = SDL_ConvertSurfaceFormat(raw, kTexturePixelFormat, 0);
                SDL_FreeSurface(raw);
            } else {
                std::string error;
                s = decodePNG(path, error);
            }
            benchmark::DoNotOptimize(s);
            SDL_FreeSurface(s);
        }
    }
}

}  // namespace

BENCHMARK(BM_SheetsAsLaunched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SheetPicturesOneAfterAnother<false>)
    ->Name("BM_SheetPicturesOneAfterAnother/libpng")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SheetPicturesOneAfterAnother<true>)
    ->Name("BM_SheetPicturesOneAfterAnother/SDL_image")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
