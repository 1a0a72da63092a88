// The plain PNG decoder on any bytes, against libpng: it never reads out of bounds, and any
// picture it gives is one libpng reads too, with the same pixels. The chunks' checksums are
// made right first (a mutation would break them nearly always, and both decoders would stop
// there); the unit tests cover bad ones.
#include <SDL.h>
#include <libdeflate.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/plain_png.h"
#include "fuzz/fuzz_support.h"

namespace {
void fixChecksums(std::vector<uint8_t>& f) {
    auto be32 = [&](size_t at) {
        return (uint32_t(f[at]) << 24) | (uint32_t(f[at + 1]) << 16) | (uint32_t(f[at + 2]) << 8) |
               f[at + 3];
    };
    for (size_t at = 8; at + 12 <= f.size();) {
        const uint32_t length = be32(at);
        if (length > f.size() - at - 12) break;
        const uint32_t crc = libdeflate_crc32(0, f.data() + at + 4, size_t(length) + 4);
        for (int i = 0; i < 4; ++i) f[at + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + size_t(length);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::vector<uint8_t> original(data, data + size);
    fixChecksums(original);
    std::vector<uint8_t> file = original;
    SDL_Surface* plain = eng::decodePlainPNG(file.data(), file.size());
    if (!plain) return 0;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, original.data(), original.size()))
        fuzz::fail("a picture libpng cannot open");
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> expected(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, expected.data(), 0, nullptr))
        fuzz::fail(std::string("a picture libpng cannot decode: ") + image.message);
    png_image_free(&image);
    if (size_t(plain->pitch) * size_t(plain->h) != expected.size() ||
        std::memcmp(plain->pixels, expected.data(), expected.size()) != 0)
        fuzz::fail("pixels other than libpng's");
    SDL_FreeSurface(plain);
    return 0;
}
