#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/log.h"
#include "engine/render/picture_size.h"

namespace eng {

namespace {

void initImageOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    if ((IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) == 0)
        log("Image: PNG support unavailable: %s", IMG_GetError());
}

}  // namespace

SDL_Surface* loadImageRGBA(const std::string& fullPath) {
    initImageOnce();
    std::string why;
    if (!pictureSizeAllowed(fullPath, &why)) {
        log("Image: not decoding picture %s: %s", fullPath.c_str(), why.c_str());
        return nullptr;
    }
    SDL_Surface* raw = IMG_Load(fullPath.c_str());
    if (!raw) {
        log("Image: can't read picture %s: %s", fullPath.c_str(), IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) log("Image: can't convert picture %s: %s", fullPath.c_str(), SDL_GetError());
    return rgba;
}

bool savePNG(SDL_Surface* surface, const std::string& path) {
    initImageOnce();
    if (!surface || IMG_SavePNG(surface, path.c_str()) != 0) {
        log("Image: can't write %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace eng
