#include "engine/render/alpha_spans.h"

#include <SDL.h>

#include <cstring>

namespace eng {

namespace {
// Gaps up to this many texels are read through rather than split into two runs.
constexpr int kBridge = 8;
// Opaque stretches at least this long stand as runs of their own (copied, not blended), and
// the antialiased edges around them as short runs: a sprite's row is then edge, solid, edge.
constexpr int kSolid = 16;
}  // namespace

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
    std::vector<Run> merged;  // one row's runs before the opaque stretches are split out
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
            if (!runs_.empty() && runs_.size() > rowStart_.back() &&
                first - int(runs_.back().end) <= kBridge)
                runs_.back().end = uint16_t(x);
            else
                runs_.push_back({uint16_t(first), uint16_t(x), false});
        }
        // Each run split where long opaque stretches begin and end.
        const size_t firstRun = rowStart_.back();
        merged.assign(runs_.begin() + std::ptrdiff_t(firstRun), runs_.end());
        runs_.resize(firstRun);
        for (const Run& run : merged) {
            int from = run.begin;  // start of the stretch not yet given a run
            int i = run.begin;
            while (i < run.end) {
                if (alpha(i) != 255) {
                    ++i;
                    continue;
                }
                int j = i;
                while (j < run.end && alpha(j) == 255) ++j;
                if (j - i >= kSolid || (i == run.begin && j == run.end)) {
                    if (from < i) runs_.push_back({uint16_t(from), uint16_t(i), false});
                    runs_.push_back({uint16_t(i), uint16_t(j), true});
                    from = j;
                }
                i = j;
            }
            if (from < run.end) runs_.push_back({uint16_t(from), uint16_t(run.end), false});
        }
    }
    rowStart_.push_back(uint32_t(runs_.size()));
    runs_.shrink_to_fit();
}

}  // namespace eng
