/*
 * Turns picture files into surfaces in the texture layout, and surfaces into PNG files. A load
 * passes the header's size check before any decoding starts, then tries the PNG decoder and falls
 * back to SDL_image. Failures come back as null or false; loadImageRGBA and savePNG log the
 * reason, while decodeImage hands its own to the caller.
 */
#include "engine/render/image.h"

#include "engine/base/log.h"
#include "engine/render/image_library.h"
#include "engine/render/picture_size.h"
#include "engine/render/png_decode.h"

namespace eng {

void initImageSupport() {
    static bool done = false;
    if (done) return;
    // Set before the attempt, so a failed start is neither retried nor logged again.
    done = true;
    std::string why;
    const ImageLibrary* img = ImageLibrary::shared(&why);
    if (!img)
        log("Image: cannot load SDL_image (%s); only PNGs are read and no picture is saved",
            why.c_str());
    else if ((img->init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) == 0)
        log("Image: PNG support unavailable: %s", IMG_GetError());
}

// The suffix test is case-sensitive, so "a.PNG" goes to SDL_image. When the fallback fails too,
// its message replaces the one decodePNG left in `error`.
SDL_Surface* decodeImage(const std::string& fullPath, std::string& error) {
    // PNGs (all the art) straight into the texture layout; anything else, or a PNG that
    // libpng refuses, through SDL_image.
    if (fullPath.size() > 4 && fullPath.compare(fullPath.size() - 4, 4, ".png") == 0)
        if (SDL_Surface* png = decodePNG(fullPath, error)) return png;
    initImageSupport();
    const ImageLibrary* img = ImageLibrary::shared();
    if (!img) {
        error = std::string("can't read picture ") + fullPath + ": no SDL_image";
        return nullptr;
    }
    SDL_Surface* raw = img->load(fullPath.c_str());
    if (!raw) {
        error = std::string("can't read picture ") + fullPath + ": " + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* converted = raw;
    // A picture already in the layout is returned as loaded; otherwise the loaded surface is freed
    // whether or not the conversion worked, leaving the caller one surface at most.
    if (raw->format->format != kTexturePixelFormat) {
        converted = SDL_ConvertSurfaceFormat(raw, kTexturePixelFormat, 0);
        SDL_FreeSurface(raw);
    }
    if (!converted)
        error = std::string("can't convert picture ") + fullPath + ": " + SDL_GetError();
    return converted;
}

SDL_Surface* loadImageRGBA(const std::string& fullPath) {
    initImageSupport();
    std::string why;
    if (!pictureSizeAllowed(fullPath, &why)) {
        log("Image: not decoding picture %s: %s", fullPath.c_str(), why.c_str());
        return nullptr;
    }
    std::string error;
    SDL_Surface* surface = decodeImage(fullPath, error);
    if (!surface) log("Image: %s", error.c_str());
    return surface;
}

bool savePNG(SDL_Surface* surface, const std::string& path) {
    initImageSupport();
    const ImageLibrary* img = ImageLibrary::shared();
    // The tests run in this order so that a null surface or library is never used; IMG_SavePNG
    // returns 0 on success.
    if (!surface || !img || img->savePNG(surface, path.c_str()) != 0) {
        log("Image: can't write %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace eng
