#pragma once

#include <SDL_image.h>

#include <memory>
#include <string>

namespace eng {

// The SDL_image calls the engine makes, resolved from the shared library on first use rather
// than linked: every picture of the game is a PNG, which libpng decodes, so SDL_image (and the
// JPEG, TIFF and WebP libraries it brings) is only loaded for a screenshot or a picture of
// another kind.
struct ImageLibrary {
    int (*init)(int flags) = nullptr;
    SDL_Surface* (*load)(const char* file) = nullptr;
    int (*savePNG)(SDL_Surface* surface, const char* file) = nullptr;

    static constexpr const char* kDefaultFile = "libSDL2_image-2.0.so.0";

    // Loads `file` and resolves every call above; null, with `error` saying what failed, if
    // the file cannot be loaded or lacks one of them. The library stays loaded.
    static std::unique_ptr<ImageLibrary> open(const std::string& file, std::string& error);
    // The process's SDL_image, loaded by the first call (main thread). Null when that failed;
    // `error` (if given) then says why.
    static const ImageLibrary* shared(std::string* error = nullptr);
};

}  // namespace eng
