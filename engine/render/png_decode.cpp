#include "engine/render/png_decode.h"

#include <SDL.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/render/image.h"
#include "engine/render/plain_png.h"

namespace eng {

namespace {
// Files larger than this are not read whole for the plain decoder (libpng streams them).
constexpr long kMostWholeFile = 64L << 20;

// The plain decoder's try: the whole file read at once (it is overwritten while decoding).
SDL_Surface* decodePlain(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    SDL_Surface* surface = nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size > 0 && size <= kMostWholeFile && std::fseek(f, 0, SEEK_SET) == 0) {
        std::unique_ptr<uint8_t[]> file(new uint8_t[size_t(size)]);
        if (std::fread(file.get(), 1, size_t(size), f) == size_t(size))
            surface = decodePlainPNG(file.get(), size_t(size));
    }
    std::fclose(f);
    return surface;
}
}  // namespace

SDL_Surface* decodePNG(const std::string& path, std::string& error) {
    // Every picture of the game is of the plain kind; anything else, and any fault, is for
    // libpng to decode or report.
    if (SDL_Surface* plain = decodePlain(path)) return plain;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "can't read picture " + path + ": " + image.message;
        png_image_free(&image);
        return nullptr;
    }
    // B, G, R, A bytes: the texture layout's words on a little-endian machine.
    image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height),
                                                          32, kTexturePixelFormat);
    if (!surface) {
        error = "no memory for picture " + path + ": " + SDL_GetError();
        png_image_free(&image);
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        error = "can't decode picture " + path + ": " + image.message;
        png_image_free(&image);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool readPNGSize(const std::string& path, int& w, int& h) {
    unsigned char head[24];
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got != sizeof head || std::memcmp(head, kSignature, 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    const uint32_t width = be32(head + 16), height = be32(head + 20);
    // The format's own limit; anything else is for the decoder to refuse.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
    w = int(width);
    h = int(height);
    return true;
}

}  // namespace eng
