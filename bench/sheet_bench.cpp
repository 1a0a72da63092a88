// The five shared sheets of the high-density art: loaded as the launch loads them (their
// pictures decoding side by side on workers, waited for at the end, as the first frame
// would), against decoding their pictures one after the other as the game does (decodePNG),
// with libpng alone and with SDL_image. Also reports the pixel memory each sheet's texture takes.
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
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

enum class Decoder { Game, Libpng, SdlImage };

// libpng's simplified reading into the texture layout, as decodePNG did before the plain path.
SDL_Surface* libpngOnly(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
    image.format = PNG_FORMAT_BGRA;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height), 32,
                                                    kTexturePixelFormat);
    if (s && !png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
        SDL_FreeSurface(s);
        s = nullptr;
    }
    png_image_free(&image);
    return s;
}

template <Decoder Which>
void BM_SheetPicturesOneAfterAnother(benchmark::State& state) {
    setUp();
    std::vector<std::string> paths;
    for (const auto& sheet : kSheets)
        paths.push_back(FileUtils::shared().fullPathForFilename(sheet + ".png"));
    for (auto _ : state) {
        for (const auto& path : paths) {
            SDL_Surface* s = nullptr;
            if constexpr (Which == Decoder::SdlImage) {
                SDL_Surface* raw = IMG_Load(path.c_str());
                s = SDL_ConvertSurfaceFormat(raw, kTexturePixelFormat, 0);
                SDL_FreeSurface(raw);
            } else if constexpr (Which == Decoder::Libpng) {
                s = libpngOnly(path);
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
BENCHMARK(BM_SheetPicturesOneAfterAnother<Decoder::Game>)
    ->Name("BM_SheetPicturesOneAfterAnother/decodePNG")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SheetPicturesOneAfterAnother<Decoder::Libpng>)
    ->Name("BM_SheetPicturesOneAfterAnother/libpng")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SheetPicturesOneAfterAnother<Decoder::SdlImage>)
    ->Name("BM_SheetPicturesOneAfterAnother/SDL_image")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
