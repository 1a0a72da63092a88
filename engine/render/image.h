#pragma once

#include <string>

struct SDL_Surface;

namespace eng {

// Reads a picture file (PNG, JPEG, BMP...) into a new RGBA32 surface; null (and a log line)
// when it can't be read. The caller owns the surface.
SDL_Surface* loadImageRGBA(const std::string& fullPath);
// Writes `surface` as a PNG; false (and a log line) on failure.
bool savePNG(SDL_Surface* surface, const std::string& path);

}  // namespace eng
