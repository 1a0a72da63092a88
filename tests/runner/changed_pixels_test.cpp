// The part of a redrawn rectangle whose pixels really changed: what the window presents.
#include "engine/platform/sdl/changed_pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Change {
    const char* what;
    SDL_Rect looked;                 // the rectangle compared
    std::vector<SDL_Point> changed;  // pixels made different
    std::optional<SDL_Rect> expect;
};

// A 23 x 9 picture (odd widths, so that the four-at-a-time compare has tails), padded rows in
// `now` (pitch 29) and tight ones in `before` (pitch 23).
TEST(ChangedPixels, SmallestRectangleHoldingEveryDifference) {
    const std::vector<Change> cases = {
        {"nothing", {0, 0, 23, 9}, {}, std::nullopt},
        {"one pixel in the middle", {0, 0, 23, 9}, {{11, 4}}, SDL_Rect{11, 4, 1, 1}},
        {"the four corners",
         {0, 0, 23, 9},
         {{0, 0}, {22, 0}, {0, 8}, {22, 8}},
         SDL_Rect{0, 0, 23, 9}},
        {"left edge lower down widens the first row's span",
         {0, 0, 23, 9},
         {{9, 1}, {10, 1}, {2, 6}},
         SDL_Rect{2, 1, 9, 6}},
        {"right edge lower down", {0, 0, 23, 9}, {{5, 2}, {21, 7}}, SDL_Rect{5, 2, 17, 6}},
        {"a later row differing only inside the known span still counts",
         {0, 0, 23, 9},
         {{3, 1}, {17, 1}, {10, 7}},
         SDL_Rect{3, 1, 15, 7}},
        {"a row that is the same in between",
         {0, 0, 23, 9},
         {{6, 0}, {6, 8}},
         SDL_Rect{6, 0, 1, 9}},
        {"differences outside the rectangle are not looked at",
         {4, 2, 10, 5},
         {{1, 1}, {20, 8}, {7, 3}},
         SDL_Rect{7, 3, 1, 1}},
        {"at the rectangle's own edges", {4, 2, 10, 5}, {{4, 2}, {13, 6}}, SDL_Rect{4, 2, 10, 5}},
        {"the last of a four-pixel group and the first of the next",
         {0, 0, 23, 9},
         {{3, 5}, {4, 5}},
         SDL_Rect{3, 5, 2, 1}},
        {"only the tail past the last group",
         {0, 0, 23, 9},
         {{21, 3}, {22, 4}},
         SDL_Rect{21, 3, 2, 2}},
        {"an empty rectangle", {5, 5, 0, 3}, {{5, 5}}, std::nullopt},
    };
    constexpr int w = 23, h = 9, nowPitch = 29;
    for (const Change& c : cases) {
        std::vector<uint32_t> before(w * h), now(nowPitch * h, 0xDEADBEEF);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                before[y * w + x] = now[y * nowPitch + x] = uint32_t(0x010203 * (x + 7 * y));
        // Top byte only: a difference anywhere in the pixel counts.
        for (const SDL_Point& p : c.changed) now[p.y * nowPitch + p.x] ^= 0x01000000u;
        // `before` holds the looked-at rectangle only, from its top-left corner.
        const uint32_t* from = before.data() + c.looked.y * w + c.looked.x;
        const auto got = eng::changedRect(now.data(), nowPitch, from, w, c.looked);
        ASSERT_EQ(got.has_value(), c.expect.has_value()) << c.what;
        if (!got) continue;
        EXPECT_EQ(got->x, c.expect->x) << c.what;
        EXPECT_EQ(got->y, c.expect->y) << c.what;
        EXPECT_EQ(got->w, c.expect->w) << c.what;
        EXPECT_EQ(got->h, c.expect->h) << c.what;
    }
}

}  // namespace
