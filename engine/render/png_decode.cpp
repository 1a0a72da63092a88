#include "engine/render/png_decode.h"

#include <SDL.h>
#include <png.h>

#include <cstring>

#include "engine/render/image.h"

namespace eng {

SDL_Surface* decodePNG(const std::string& path, std::string& error) {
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

}  // namespace eng
