#pragma once

// A 32-bit SDL surface owned for one test.
#include <SDL.h>

#include "engine/render/image.h"

namespace test_support {

struct Surface {
    explicit Surface(int w, int h, Uint32 format = eng::kTexturePixelFormat)
        : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)) {}
    ~Surface() { SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    SDL_Surface* s;
};

}  // namespace test_support
