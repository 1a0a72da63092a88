// Every picture the game ships decodes to the same pixels with the plain decoder as with libpng.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/plain_png.h"

namespace {

TEST(GamePictures, PlainDecoderGivesLibpngsPixels) {
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZIMBLE_RESOURCE_DIR)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
        image.format = PNG_FORMAT_BGRA;
        std::vector<uint8_t> expected(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, expected.data(), 0, nullptr));
        png_image_free(&image);
        // The game's pictures are all of the plain kind: none falls back to the slower path.
        SDL_Surface* s = eng::decodePlainPNG(file.data(), file.size());
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(size_t(s->pitch) * size_t(s->h), expected.size());
        EXPECT_EQ(std::memcmp(s->pixels, expected.data(), expected.size()), 0);
        SDL_FreeSurface(s);
        ++pictures;
    }
    EXPECT_GT(pictures, 100);
}

}  // namespace
