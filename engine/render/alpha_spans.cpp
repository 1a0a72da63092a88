/*
 * Scans a picture's alpha once, row by row, into one flat list of runs, with rowStart_ marking
 * where each row's share begins. Input it cannot describe leaves rowStart_ empty, which known()
 * reports as false.
 */
#include "engine/render/alpha_spans.h"

#include <SDL.h>

#include <cstring>

namespace eng {

namespace {
// Gaps up to this many texels are read through rather than split into two runs.
constexpr int kBridge = 8;
}  // namespace

// An unsuitable pixel format is passed on as null pixels, so it ends with no table.
AlphaSpans::AlphaSpans(const SDL_Surface* picture)
    : AlphaSpans(
          picture && picture->format->BytesPerPixel == 4 && picture->format->Amask == 0xFF000000u
              ? picture->pixels
              : nullptr,
          picture ? picture->w : 0, picture ? picture->h : 0, picture ? picture->pitch : 0) {}

AlphaSpans::AlphaSpans(const void* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
        pitch < width * 4)
        return;
    rowStart_.reserve(size_t(height) + 1);
    const auto* base = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        rowStart_.push_back(uint32_t(runs_.size()));
        const uint8_t* row = base + size_t(y) * size_t(pitch);
        int x = 0;
        const int w = width;
        auto alpha = [&](int i) {
            uint32_t v;
            std::memcpy(&v, row + size_t(i) * 4, 4);
            return v >> 24;
        };
        while (x < w) {
            while (x < w && alpha(x) == 0) ++x;
            if (x == w) break;
            const int first = x;
            while (x < w && alpha(x) != 0) ++x;
            // Texels 2-4 and 10-12 leave a gap of 5 and become one run [2, 13); a gap of 9 would
            // split them. The size check keeps a row from extending the previous row's last run.
            if (!runs_.empty() && runs_.size() > rowStart_.back() &&
                first - int(runs_.back().end) <= kBridge)
                runs_.back().end = uint16_t(x);
            else
                runs_.push_back({uint16_t(first), uint16_t(x), false});
        }
        // Done after bridging, since a bridged gap holds texels of alpha 0 and makes its run not
        // opaque.
        for (size_t r = rowStart_.back(); r < runs_.size(); ++r) {
            Run& run = runs_[r];
            int i = run.begin;
            while (i < run.end && alpha(i) == 255) ++i;
            run.opaque = i == run.end;
        }
    }
    // Closes the last row: rows with 3 and 0 runs give 0, 3, 3.
    rowStart_.push_back(uint32_t(runs_.size()));
    runs_.shrink_to_fit();
}

}  // namespace eng
