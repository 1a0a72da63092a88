#pragma once

#include <SDL.h>

#include <string>

namespace eng {

// The layout every texture is kept in: 32-bit words of A, R, G, B from the top byte, the
// layout of the usual window surface, so that drawing needs no conversion per pixel.
constexpr Uint32 kTexturePixelFormat = SDL_PIXELFORMAT_ARGB8888;

// Reads a picture file (PNG, JPEG, BMP...) into a new surface in kTexturePixelFormat; null
// (and a log line) when it can't be read. The caller owns the surface.
SDL_Surface* loadImageRGBA(const std::string& fullPath);
// The same without the log line, `error` saying why. Main thread only (SDL_image is not
// reentrant); decodePNG (png_decode.h) is the one for worker threads.
SDL_Surface* decodeImage(const std::string& fullPath, std::string& error);
// Starts the picture decoders (once; later calls do nothing). Call on the main thread.
void initImageSupport();
// Writes `surface` as a PNG; false (and a log line) on failure.
bool savePNG(SDL_Surface* surface, const std::string& path);

}  // namespace eng
