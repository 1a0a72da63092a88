/*
 * Draws a node tree into one surface that lives as long as the process, and clears what one
 * input's sprite frames and fonts could leave for the next.
 */
#include "fuzz/render_support.h"

#include <SDL.h>

#include "engine/platform/director.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/label_bmfont.h"

namespace fuzz {

void drawOnce(eng::Node* root) {
    static SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, 640, 1024, 32, SDL_PIXELFORMAT_RGBA32);
    eng::SceneRenderer renderer;
    // The target is twice the design size both ways: 640 / 320 = 1024 / 512 = 2.
    renderer.setDesignSize(eng::Size(320, 512));
    renderer.render(root, target, SDL_Rect{0, 0, 640, 1024}, true);
}

void resetRenderWorld() {
    eng::Director::shared().setContentScaleFactor(1);
    eng::SpriteFrameCache::shared().removeAll();
    eng::BMFontConfig::purgeCache();
}

}  // namespace fuzz
