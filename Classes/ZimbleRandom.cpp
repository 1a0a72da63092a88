#include "Classes/ZimbleRandom.h"

#include <mutex>
#include <random>

namespace {

// A 64-bit generator behind a lock: the draws come from the engine's thread, but a stray
// call from another thread must not tear the state.
struct Source {
    std::mutex lock;
    std::mt19937_64 engine{std::random_device{}()};
};

Source& source() {
    static Source s;
    return s;
}

}  // namespace

uint32_t ZimbleRandom::next() {
    Source& s = source();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<uint32_t>(s.engine() >> 32);
}

uint32_t ZimbleRandom::below(uint32_t bound) { return bound == 0 ? 0 : next() % bound; }

void ZimbleRandom::seed(uint64_t seed) {
    Source& s = source();
    std::lock_guard<std::mutex> guard(s.lock);
    s.engine.seed(seed);
}
