/*
 * Keeps one factory in a function-local static, so registering works even during static
 * initialisation.
 */
#include "desktop/frame_driver.h"

namespace {

FrameDriverFactory& factory() {
    static FrameDriverFactory f;
    return f;
}

}  // namespace

void setAutoplayFactory(FrameDriverFactory f) { factory() = std::move(f); }

const FrameDriverFactory& autoplayFactory() { return factory(); }
