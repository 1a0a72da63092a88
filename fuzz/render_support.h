#pragma once

#include "engine/scene/node.h"

// Draws `root` into an offscreen picture of the headless size, as the game's backend does.
namespace fuzz {
void drawOnce(eng::Node* root);
// Content scale 1, the design resolution, fresh sprite-frame and font caches (pictures stay
// cached: they are the same for every input).
void resetRenderWorld();
}  // namespace fuzz
