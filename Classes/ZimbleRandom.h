#pragma once

#include <cstdint>

// The one source of the game's random draws (board kinds, badges, shuffles, balloons). It
// behaves like the system's self-seeding arc4random: uniform 32-bit draws that need no seed.
// The desktop runner seeds it (--seed) so that a scripted run is reproducible.
class ZimbleRandom {
  public:
    // A uniform draw over the whole 32-bit range.
    static uint32_t next();
    // A uniform draw in 0..bound-1 (the classic `next() % bound`); 0 for a bound of 0.
    static uint32_t below(uint32_t bound);
    // Makes every later draw follow from `seed`. Without a call the draws are seeded from
    // the system at the first one.
    static void seed(uint64_t seed);
};
