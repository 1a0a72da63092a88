#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace eng {

// Where a picture shows anything: for each row, the runs of texels whose alpha is not zero,
// and whether a run is wholly opaque. A texel of alpha 0 never changes the pixel it lands on
// (whatever the tint), so the blitter reads and blends only these runs: the see-through
// surroundings of sprites and the holes of overlays cost nothing; an opaque run is copied. Gaps of
// a few texels are bridged: reading them is cheaper than another run.
class AlphaSpans {
  public:
    struct Run {
        uint16_t begin, end;  // texels [begin, end) of the row
        bool opaque;          // every texel of the run has alpha 255
    };

    AlphaSpans() = default;
    // Reads the alpha of a 32-bit surface with alpha in the top byte; pictures wider or
    // taller than 65535 texels get no table (they are drawn whole).
    explicit AlphaSpans(const SDL_Surface* picture);
    // The same from the pixels alone: rows of 32-bit words, alpha in the top byte. Reads no
    // pixel format, whose SDL keeps shared between surfaces and threads.
    AlphaSpans(const void* pixels, int width, int height, int pitch);

    // Whether the table describes a picture (false: draw every texel).
    bool known() const { return !rowStart_.empty(); }
    int rows() const { return known() ? int(rowStart_.size()) - 1 : 0; }
    // Runs of row y, left to right; none for a fully see-through row.
    const Run* begin(int y) const { return runs_.data() + rowStart_[size_t(y)]; }
    const Run* end(int y) const { return runs_.data() + rowStart_[size_t(y) + 1]; }
    // The first run of row y that ends past texel x (end(y) if none): a quad showing part of
    // a sheet starts there and stops at the first run that begins past its last column,
    // however many other sprites share the sheet's row. `hint` is where in its row the answer
    // was last time: looking down a sprite's rows, the sprites to its left keep it in the
    // same place, so it is checked first, and set to the answer.
    const Run* firstEndingPast(int y, int x, uint32_t& hint) const {
        const Run *lo = begin(y), *hi = end(y);
        const Run* first = lo;
        const Run* guess = lo + std::min(size_t(hint), size_t(hi - lo));
        if ((guess == lo || int(guess[-1].end) <= x) && (guess == hi || int(guess->end) > x))
            return guess;
        // A row's runs are in order and apart, so their ends rise.
        while (lo < hi) {
            const Run* mid = lo + (hi - lo) / 2;
            if (int(mid->end) <= x)
                lo = mid + 1;
            else
                hi = mid;
        }
        hint = uint32_t(lo - first);
        return lo;
    }
    // Bytes the table takes.
    size_t byteSize() const {
        return runs_.capacity() * sizeof(Run) + rowStart_.capacity() * sizeof(uint32_t);
    }

  private:
    std::vector<Run> runs_;
    std::vector<uint32_t> rowStart_;  // index of each row's first run; one more at the end
};

}  // namespace eng
