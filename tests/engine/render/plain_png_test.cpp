// The plain PNG decoder against libpng: the same pixels for every row filter and size, other
// kinds of PNG and damaged files left to libpng, and decodePNG's answer unchanged either way.
#include "engine/render/plain_png.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/png_decode.h"

namespace eng::test {
namespace {

using Bytes = std::vector<uint8_t>;

// What libpng's own writer makes of `pixels` (rows of w * channels bytes, or 2 bytes a channel
// at depth 16), with the given filters and extra settings.
struct Written {
    // The defaults, an 8-bit RGBA picture without extras, are a kind the plain decoder accepts, so
    // a test can change one field and know what made it decline.
    int w = 4, h = 3, colour = PNG_COLOR_TYPE_RGBA, depth = 8;
    int filters = PNG_ALL_FILTERS;
    bool interlaced = false, gamma = false, transparentKey = false;
};

int channelsOf(int colour) {
    switch (colour) {
        case PNG_COLOR_TYPE_RGBA:
            return 4;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        default:
            return 1;
    }
}

Bytes writePng(const Written& how, uint32_t seed) {
    const int channels = channelsOf(how.colour);
    // Whole bytes per channel only: a depth below 8 would make this zero.
    const size_t rowBytes = size_t(how.w) * size_t(channels) * size_t(how.depth / 8);
    // The same seed gives the same bytes on every run and standard library, so a failure can be
    // repeated.
    std::mt19937 random(seed);
    std::vector<Bytes> rows(size_t(how.h), Bytes(rowBytes));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            // Runs of near colours (what the filters are for) mixed with noise.
            rows[y][i] = uint8_t(i % 7 == 0 ? random() : (y * 3 + i / 5) * 11 + random() % 3);
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this has to be set before the calls below
    // that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test picture";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(how.w), png_uint_32(how.h), how.depth, how.colour,
                 how.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, how.filters);
    if (how.colour == PNG_COLOR_TYPE_PALETTE) {
        // All 256 entries are given because the rows hold arbitrary bytes, each of which has to be
        // a valid index.
        std::vector<png_color> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
        png_set_PLTE(png, info, palette.data(), 256);
    }
    if (how.gamma) png_set_gAMA(png, info, 1.0 / 1.8);
    png_color_16 key{0, 10, 20, 30, 0};
    if (how.transparentKey) png_set_tRNS(png, info, nullptr, 0, &key);
    // Writes the chunks that go before the pixel data, so palette, gamma and key must be set by
    // now.
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (Bytes& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's reading, as decodePNG does it when the plain decoder declines: B G R A bytes.
bool libpngReads(const Bytes& file, Bytes& pixels, int& w, int& h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // libpng has released its own state when this fails, so there is nothing to free.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    // Begin filled in the file's own format; replacing it asks finish to convert, so RGB comes out
    // with an opaque alpha byte. PNG_IMAGE_SIZE depends on the format and must come after.
    image.format = PNG_FORMAT_BGRA;
    pixels.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    w = int(image.width);
    h = int(image.height);
    png_image_free(&image);
    return ok;
}

// The plain decoder's pixels, or false if it declined.
bool plainReads(Bytes file, Bytes& pixels, int& w, int& h) {
    // Works on its own copy of the file, so the caller's bytes are still as written when libpng
    // gets them.
    SDL_Surface* s = decodePlainPNG(file.data(), file.size());
    if (!s) return false;
    EXPECT_EQ(s->format->format, kTexturePixelFormat);
    w = s->w;
    h = s->h;
    pixels.clear();
    for (int y = 0; y < s->h; ++y) {
        // A surface's pitch may be larger than w * 4; copying row by row leaves any padding out
        // and matches libpng's tightly packed rows.
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        pixels.insert(pixels.end(), row, row + size_t(s->w) * 4);
    }
    SDL_FreeSurface(s);
    return true;
}

// A failed ASSERT leaves only this function, so a calling loop goes on to its next picture.
void expectSameAsLibpng(const Bytes& file) {
    Bytes mine, theirs;
    int w = 0, h = 0, tw = 0, th = 0;
    ASSERT_TRUE(plainReads(file, mine, w, h));
    ASSERT_TRUE(libpngReads(file, theirs, tw, th));
    EXPECT_EQ(w, tw);
    EXPECT_EQ(h, th);
    EXPECT_TRUE(mine == theirs) << "pixels differ from libpng's";
}

TEST(PlainPng, GivesLibpngsPixelsForEveryFilterAndSize) {
    struct Filter {
        const char* name;
        int mask;
    };
    const Filter filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                              {"up", PNG_FILTER_UP},       {"average", PNG_FILTER_AVG},
                              {"paeth", PNG_FILTER_PAETH}, {"any", PNG_ALL_FILTERS}};
    // A width of 1 leaves no left neighbour for the filters that use one, and a height of 1 no row
    // above. 33 and 130 are not multiples of 4, so code that works in blocks has a remainder to
    // finish.
    const int sizes[][2] = {{1, 1}, {1, 9}, {2, 3}, {5, 7}, {33, 4}, {130, 17}};
    uint32_t seed = 1;
    for (int colour : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA})
        for (const Filter& f : filters)
            for (const auto& size : sizes) {
                SCOPED_TRACE(std::string(colour == PNG_COLOR_TYPE_RGB ? "RGB " : "RGBA ") + f.name +
                             " " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
                Written how;
                how.colour = colour;
                how.filters = f.mask;
                how.w = size[0];
                how.h = size[1];
                expectSameAsLibpng(writePng(how, seed++));
            }
}

TEST(PlainPng, LeavesOtherKindsToLibpng) {
    struct Case {
        const char* name;
        Written how;
    };
    // Applies a change to a 6 x 5 RGBA picture. The colour key case changes two fields, but RGB
    // alone is accepted above, so the key is what decides.
    auto with = [](auto change) {
        Written w;
        w.w = 6;
        w.h = 5;
        change(w);
        return w;
    };
    const Case cases[] = {
        {"palette", with([](Written& w) { w.colour = PNG_COLOR_TYPE_PALETTE; })},
        {"grey", with([](Written& w) { w.colour = PNG_COLOR_TYPE_GRAY; })},
        {"grey and alpha", with([](Written& w) { w.colour = PNG_COLOR_TYPE_GRAY_ALPHA; })},
        {"16 bits", with([](Written& w) { w.depth = 16; })},
        {"interlaced", with([](Written& w) { w.interlaced = true; })},
        {"gamma", with([](Written& w) { w.gamma = true; })},
        {"colour key", with([](Written& w) {
             w.colour = PNG_COLOR_TYPE_RGB;
             w.transparentKey = true;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = writePng(c.how, 7);
        Bytes mine, theirs;
        int w = 0, h = 0;
        EXPECT_FALSE(plainReads(file, mine, w, h));
        // decodePNG still reads them, through libpng.
        char name[] = "/tmp/zimble_plain_png_XXXXXX";
        // mkstemp fills in the X's, hence the writable array. Its descriptor is closed because the
        // file is reopened by path below.
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        const std::string path = name;
        // The temporary stream is destroyed at the end of the statement, which flushes the file
        // before decodePNG reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        std::string error;
        SDL_Surface* s = decodePNG(path, error);
        ASSERT_NE(s, nullptr) << error;
        ASSERT_TRUE(libpngReads(file, theirs, w, h));
        ASSERT_EQ(s->w, w);
        ASSERT_EQ(s->pitch, w * 4);
        EXPECT_EQ(std::memcmp(s->pixels, theirs.data(), theirs.size()), 0);
        SDL_FreeSurface(s);
        std::remove(path.c_str());
    }
}

// A PNG put together chunk by chunk, for files libpng's writer would never make.
struct Chunk {
    std::string type;
    Bytes data;
    bool badChecksum = false;
};

void putBe32(Bytes& out, uint32_t v) {
    // Highest byte first, as PNG stores its numbers: 258 becomes 0, 0, 1, 2.
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

Bytes assemble(const std::vector<Chunk>& chunks) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Chunk& c : chunks) {
        putBe32(out, uint32_t(c.data.size()));
        const size_t typeAt = out.size();
        out.insert(out.end(), c.type.begin(), c.type.end());
        out.insert(out.end(), c.data.begin(), c.data.end());
        // PNG's checksum covers type and data but not the length, hence typeAt. The 4 counts the
        // type, so type must have exactly four characters.
        uint32_t crc = libdeflate_crc32(0, out.data() + typeAt, 4 + c.data.size());
        putBe32(out, c.badChecksum ? crc ^ 1 : crc);
    }
    return out;
}

Bytes header(uint32_t w, uint32_t h, uint8_t colour = 6) {
    Bytes d;
    putBe32(d, w);
    putBe32(d, h);
    // Bit depth 8, the colour type (6 is RGBA), then compression, filter and interlace methods,
    // all 0.
    d.insert(d.end(), {8, colour, 0, 0, 0});
    return d;
}

Bytes deflated(const Bytes& raw) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    Bytes out(libdeflate_zlib_compress_bound(c, raw.size()));
    // The bound is the largest size the result can have, so the call cannot run out of room; the
    // outer resize trims to the size really used.
    out.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// Rows of 3 x 2 RGBA pixels, each with filter byte `filter`.
Bytes rawRows(uint8_t filter = 0, size_t rows = 2) {
    Bytes raw;
    for (size_t y = 0; y < rows; ++y) {
        raw.push_back(filter);
        // A row is 13 bytes, the filter and 3 x 4 of pixels; in row 1 the byte at i = 2 is 40 + 18
        // = 58.
        for (int i = 0; i < 12; ++i) raw.push_back(uint8_t(y * 40 + size_t(i) * 9));
    }
    return raw;
}

TEST(PlainPng, DamagedFilesAreLeftToLibpng) {
    const Bytes good = deflated(rawRows());
    // One zlib stream cut in two: neither half can be inflated alone, so the decoder has to join
    // the chunks' data.
    Bytes halves[2] = {Bytes(good.begin(), good.begin() + long(good.size() / 2)),
                       Bytes(good.begin() + long(good.size() / 2), good.end())};
    Bytes badAdler = good;
    // The stream ends with its Adler-32 value, so this spoils the check and leaves the compressed
    // data intact.
    badAdler.back() ^= 0x40;
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
        bool plain;  // what the plain decoder must say
    };
    const Chunk ihdr{"IHDR", header(3, 2)}, iend{"IEND", {}};
    // Checksums are right except where a case asks for a bad one, so they are not why the other
    // files are declined. Header 3 x 2 calls for 26 raw bytes; one row gives 13, three give 39.
    // Filter 5 is the first past PNG's 0 to 4, and the capital first letter of ZZZZ marks the
    // chunk as critical.
    const Case cases[] = {
        {"sound, for reference", {ihdr, {"IDAT", good}, iend}, true},
        {"data in two chunks", {ihdr, {"IDAT", halves[0]}, {"IDAT", halves[1]}, iend}, true},
        {"a text chunk before the data",
         {ihdr, {"tEXt", {'a', 0, 'b'}}, {"IDAT", good}, iend},
         true},
        {"a text chunk between data chunks",
         {ihdr, {"IDAT", halves[0]}, {"tEXt", {'a', 0, 'b'}}, {"IDAT", halves[1]}, iend},
         false},
        {"bad data checksum", {ihdr, {"IDAT", good, true}, iend}, false},
        {"bad header checksum", {{"IHDR", header(3, 2), true}, {"IDAT", good}, iend}, false},
        {"bad end checksum", {ihdr, {"IDAT", good}, {"IEND", {}, true}}, false},
        {"bad zlib check value", {ihdr, {"IDAT", badAdler}, iend}, false},
        {"no end chunk", {ihdr, {"IDAT", good}}, false},
        {"no data", {ihdr, iend}, false},
        {"header not first", {{"IDAT", good}, ihdr, iend}, false},
        {"zero width", {{"IHDR", header(0, 2)}, {"IDAT", good}, iend}, false},
        {"too wide for libpng", {{"IHDR", header(1000001, 1)}, {"IDAT", good}, iend}, false},
        {"too little data", {ihdr, {"IDAT", deflated(rawRows(0, 1))}, iend}, false},
        {"too much data", {ihdr, {"IDAT", deflated(rawRows(0, 3))}, iend}, false},
        {"unknown filter", {ihdr, {"IDAT", deflated(rawRows(5))}, iend}, false},
        {"an unknown critical chunk", {ihdr, {"ZZZZ", {1}}, {"IDAT", good}, iend}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = assemble(c.chunks);
        Bytes mine, theirs;
        int w = 0, h = 0, tw = 0, th = 0;
        EXPECT_EQ(plainReads(file, mine, w, h), c.plain);
        if (c.plain) {
            ASSERT_TRUE(libpngReads(file, theirs, tw, th));
            EXPECT_TRUE(mine == theirs);
        }
    }
    // Cut short anywhere: never read past the end, never a picture.
    const Bytes whole = assemble({ihdr, {"IDAT", good}, iend});
    for (size_t n = 0; n + 1 < whole.size(); ++n) {
        // Holds exactly n bytes, so a read past the end leaves the allocation, where a memory
        // checker can see it.
        Bytes cut(whole.begin(), whole.begin() + long(n));
        int w = 0, h = 0;
        Bytes mine;
        EXPECT_FALSE(plainReads(cut, mine, w, h)) << n << " bytes";
    }
}

}  // namespace
}  // namespace eng::test
