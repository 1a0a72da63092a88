#pragma once

#include "engine/actions/animate.h"
#include "engine/base/ref.h"

// Frame animations from a numbered frame-name pattern with one "%d" (1-based), such as
// "101-z%d.png", looked up in the loaded sprite sheets.
class ZimbleAnimation {
  public:
    // Frames 1..frameCount of the pattern, `delayPerFrame` seconds each. A frame that no
    // loaded sheet holds is left out (with the cache's log line); frameCount < 1 gives none.
    static eng::RefPtr<eng::Animation> create(const char* nameFormat, int frameCount,
                                              float delayPerFrame);
    // The same animation. The engine keeps the restore flag on the action that plays an
    // animation, so it takes effect through animate(..., restoreFrame).
    static eng::RefPtr<eng::Animation> create(const char* nameFormat, int frameCount,
                                              float delayPerFrame, bool restoreFrame);
    // An action that plays create(...) on a sprite; with `restoreFrame` the sprite shows its
    // former frame again when it ends.
    static eng::RefPtr<eng::Animate> animate(const char* nameFormat, int frameCount,
                                             float delayPerFrame);
    static eng::RefPtr<eng::Animate> animate(const char* nameFormat, int frameCount,
                                             float delayPerFrame, bool restoreFrame);
};
