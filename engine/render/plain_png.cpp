#include "engine/render/plain_png.h"

#include <SDL.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

// ZIMBLE_PLAIN_PNG_SCALAR builds the portable path on x86 too (its tests).
#if defined(__SSE2__) && !defined(ZIMBLE_PLAIN_PNG_SCALAR)
#define PLAIN_PNG_SSE2 1
#include <emmintrin.h>
#endif

#include "engine/render/image.h"

namespace eng {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// libpng's own limits on either side (its default user limits), so that both decoders take the
// same pictures.
constexpr uint32_t kMostSide = 1000000;
// The largest picture taken here, in bytes of pixels.
constexpr uint64_t kMostBytes = uint64_t(1) << 30;

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Ancillary chunks that change how the stored colours are to be read: libpng converts for
// some of them, so such pictures are left to it.
bool convertsColours(const uint8_t* type) {
    for (const char* name : {"gAMA", "cHRM", "iCCP", "sRGB", "sBIT", "tRNS"})
        if (is(type, name)) return true;
    return false;
}

#if PLAIN_PNG_SSE2

// A pixel of Bpp (3 or 4) bytes into the low lanes of a register, and back. Both move four
// bytes (the buffers have a byte to spare past their last pixel); a 3-byte pixel's store puts
// back the fourth byte as it was.
inline __m128i loadPixel(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
template <size_t Bpp>
inline void storePixel(uint8_t* p, __m128i pixel, __m128i was) {
    if constexpr (Bpp == 3) {
        const __m128i keep = _mm_cvtsi32_si128(int32_t(0xFF000000u));
        pixel = _mm_or_si128(_mm_andnot_si128(keep, pixel), _mm_and_si128(keep, was));
    }
    const int32_t v = _mm_cvtsi128_si32(pixel);
    std::memcpy(p, &v, 4);
}

// The average and Paeth filters depend on the pixel just decoded: a pixel at a time, its
// channels side by side (16-bit lanes for Paeth's signed distances).
template <size_t Bpp>
void unfilterAverage(uint8_t* row, const uint8_t* prior, size_t n) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i + Bpp <= n; i += Bpp) {
        const __m128i b = loadPixel(prior + i), raw = loadPixel(row + i);
        // floor((a + b) / 2): the rounded-up average less the bit rounding added.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(raw, mean);
        storePixel<Bpp>(row + i, a, raw);
    }
}

template <size_t Bpp>
void unfilterPaeth(uint8_t* row, const uint8_t* prior, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    auto wide = [&](__m128i v) { return _mm_unpacklo_epi8(v, zero); };
    auto magnitude = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    __m128i a = zero, c = zero;  // left and upper left, 16-bit lanes
    for (size_t i = 0; i + Bpp <= n; i += Bpp) {
        const __m128i b = wide(loadPixel(prior + i)), raw = loadPixel(row + i);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = magnitude(bc), pb = magnitude(ac), pc = magnitude(_mm_add_epi16(bc, ac));
        const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
        // a where pa is least; else b where pb is; else c.
        const __m128i takeA = _mm_cmpeq_epi16(pa, least), takeB = _mm_cmpeq_epi16(pb, least);
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, c));
        const __m128i guess = _mm_or_si128(_mm_and_si128(takeA, a), _mm_andnot_si128(takeA, bOrC));
        const __m128i out = _mm_add_epi8(raw, _mm_packus_epi16(guess, zero));
        storePixel<Bpp>(row + i, out, raw);
        a = wide(out);
        c = b;
    }
}

#else

inline uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

#endif

// Undoes the row filter `kind` on `row` (n bytes, Bpp to a pixel, n a multiple of Bpp) given
// `prior`, the row above already unfiltered (zeros above the first). False for an unknown
// filter.
template <size_t Bpp>
bool unfilter(uint8_t kind, uint8_t* row, const uint8_t* prior, size_t n) {
    switch (kind) {
        case 0:
            return true;
        case 1:
            for (size_t i = Bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - Bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
            return true;
        case 3:
#if PLAIN_PNG_SSE2
            unfilterAverage<Bpp>(row, prior, n);
#else
            for (size_t i = 0; i < Bpp; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
            for (size_t i = Bpp; i < n; ++i)
                row[i] = uint8_t(row[i] + ((row[i - Bpp] + prior[i]) >> 1));
#endif
            return true;
        case 4:
#if PLAIN_PNG_SSE2
            unfilterPaeth<Bpp>(row, prior, n);
#else
            // Nothing to the left of the first pixel: the prediction is the byte above.
            for (size_t i = 0; i < Bpp; ++i) row[i] = uint8_t(row[i] + prior[i]);
            for (size_t i = Bpp; i < n; ++i)
                row[i] = uint8_t(row[i] + paeth(row[i - Bpp], prior[i], prior[i - Bpp]));
#endif
            return true;
        default:
            return false;
    }
}

// One row of w pixels, R G B (A) bytes, into the texture layout's B G R A bytes.
void storeRow(const uint8_t* from, uint8_t* to, size_t w, int channels) {
    if (channels == 4) {
        for (size_t x = 0; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, from + 4 * x, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(to + 4 * x, &v, 4);
        }
        return;
    }
    for (size_t x = 0; x < w; ++x) {
        to[4 * x] = from[3 * x + 2];
        to[4 * x + 1] = from[3 * x + 1];
        to[4 * x + 2] = from[3 * x];
        to[4 * x + 3] = 0xFF;
    }
}

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct FreePixels {
    void operator()(uint8_t* p) const { SDL_free(p); }
};

}  // namespace

SDL_Surface* decodePlainPNG(uint8_t* file, size_t size) {
    // The texture layout is B G R A bytes only on a little-endian machine.
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN) return nullptr;
    if (!file || size < 8 || std::memcmp(file, kSignature, 8) != 0) return nullptr;

    // The chunks: the header, then the image data, gathered at the start of the file's buffer
    // (each chunk's data moves down over what was read already).
    uint32_t w = 0, h = 0;
    int channels = 0;
    size_t gathered = 0;
    bool header = false, inData = false, afterData = false, ended = false;
    for (size_t at = 8; !ended;) {
        if (size - at < 12) return nullptr;  // cut short before the end chunk
        const uint32_t length = be32(file + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12) return nullptr;
        const uint8_t* type = file + at + 4;
        uint8_t* data = file + at + 8;
        const bool isHeader = is(type, "IHDR"), isData = is(type, "IDAT");
        ended = is(type, "IEND");
        if (!header && !isHeader) return nullptr;
        // Chunk names are four letters; libpng refuses a file with any other.
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return nullptr;
        // The critical chunks' checksums are checked, as libpng does.
        if ((isHeader || isData || ended) &&
            libdeflate_crc32(0, type, size_t(length) + 4) != be32(data + length))
            return nullptr;
        if (isHeader) {
            if (header || length != 13) return nullptr;
            w = be32(data);
            h = be32(data + 4);
            const uint8_t depth = data[8], colour = data[9];
            if (w == 0 || h == 0 || w > kMostSide || h > kMostSide || depth != 8 ||
                (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return nullptr;
            if (uint64_t(w) * h * 4 > kMostBytes) return nullptr;
            channels = colour == 6 ? 4 : 3;
            header = true;
        } else if (isData) {
            if (afterData) return nullptr;  // the image data comes in consecutive chunks
            inData = true;
            std::memmove(file + gathered, data, length);
            gathered += length;
        } else {
            afterData = afterData || inData;
            // Another critical chunk (a palette) or colour conversion: not the plain kind.
            if (!ended && (!(type[0] & 0x20) || convertsColours(type))) return nullptr;
        }
        at += 12 + size_t(length);
    }
    if (!inData) return nullptr;

    // Each stored row is a filter byte and the row's bytes. They are inflated into the end of
    // the surface's buffer (RGBA rows are one byte longer than the surface's, so the buffer
    // grows by a byte a row), and rows go out top down: a row written never reaches a stored
    // row not yet read. The row being read is copied aside first (it is the next row's prior).
    const size_t stride = size_t(w) * size_t(channels);
    const size_t stored = (stride + 1) * h;
    // Deflate expands at most about 1032 to 1: data that small cannot fill the picture (and
    // would cost a picture-sized buffer to find out).
    if (stored / 1100 > gathered + 64) return nullptr;
    const size_t pitch = size_t(w) * 4;
    const size_t bytes = std::max(pitch * h, stored);
    // A spare byte past the end for the unfiltering's four-byte moves (see loadPixel).
    std::unique_ptr<uint8_t, FreePixels> pixels(static_cast<uint8_t*>(SDL_malloc(bytes + 1)));
    if (!pixels) return nullptr;
    uint8_t* rows = pixels.get() + (bytes - stored);
    pixels.get()[bytes] = 0;
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(
        libdeflate_alloc_decompressor());
    size_t inflated = 0;
    if (!inflater ||
        libdeflate_zlib_decompress(inflater.get(), file, gathered, rows, stored, &inflated) !=
            LIBDEFLATE_SUCCESS ||
        inflated != stored)
        return nullptr;
    std::unique_ptr<uint8_t[]> prior(new uint8_t[stride + 1]());
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = rows + y * (stride + 1);
        const bool known = channels == 4 ? unfilter<4>(row[0], row + 1, prior.get(), stride)
                                         : unfilter<3>(row[0], row + 1, prior.get(), stride);
        if (!known) return nullptr;
        std::memcpy(prior.get(), row + 1, stride);
        storeRow(prior.get(), pixels.get() + y * pitch, w, channels);
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), int(w), int(h), 32,
                                                              int(pitch), kTexturePixelFormat);
    if (!surface) return nullptr;
    pixels.release();
    // The surface owns the buffer: SDL_FreeSurface frees it (with SDL_free).
    surface->flags &= ~Uint32(SDL_PREALLOC);
    return surface;
}

}  // namespace eng
