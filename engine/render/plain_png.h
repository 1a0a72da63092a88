#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Surface;

namespace eng {

// Decodes the plain kind of PNG every picture of the game is: 8 bits per channel, RGB or RGBA,
// not interlaced, with no chunk that asks for colour conversion (gamma, chromaticities, ICC
// profile, sRGB intent, significant bits, transparency key). libdeflate inflates the image data
// at about three times zlib's speed, and the rows are unfiltered in place in the new surface's
// own buffer, so a decode takes no second picture-sized buffer. The pixels are those libpng
// gives for the same file.
//
// `file` holds the whole file and is overwritten (the image data is gathered in place). Null
// when the file is of another kind, or anything about it is off (a bad checksum, too little or
// too much image data, an unknown filter): libpng then decodes it, or says what is wrong.
SDL_Surface* decodePlainPNG(uint8_t* file, size_t size);

}  // namespace eng
