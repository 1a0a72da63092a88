#pragma once

#include <string>

struct SDL_Surface;

namespace eng {

// Decodes a PNG file straight into a new surface in the texture layout (no conversion pass
// afterwards): the plain kind with decodePlainPNG, any other with libpng. Reentrant: worker
// threads may decode side by side. Null, with `error` saying why, when the file is missing or
// not a readable PNG.
SDL_Surface* decodePNG(const std::string& path, std::string& error);
// Reads only the signature and header of a PNG file: true, with its size, if it is one.
bool readPNGSize(const std::string& path, int& w, int& h);

}  // namespace eng
