#pragma once

// Three sprites of one small gradient picture (see-through on its left edge), for the window
// tests that play changes to a scene and compare pictures frame by frame.
#include <SDL.h>

#include <vector>

#include "engine/platform/director.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace runner_test {

struct SpritePlay {
    eng::RefPtr<eng::Scene> scene;
    std::vector<eng::RefPtr<eng::Sprite>> sprites;
};

// Runs the scene at once; `k` scales the sprites' places (1 for a 320 x 512 frame).
inline SpritePlay runSpritePlay(float k) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 16, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = uint8_t(x * 10);
            p[1] = uint8_t(y * 15);
            p[2] = 200;
            p[3] = uint8_t(x < 4 ? 128 : 255);
        }
    auto texture = eng::Texture2D::createWithSurface(s, "test:gradient");
    SpritePlay play;
    play.scene = eng::Scene::create();
    for (int i = 0; i < 3; ++i) {
        play.sprites.push_back(eng::Sprite::createWithTexture(texture.get()));
        play.sprites.back()->setPosition((60.0f + 80 * i) * k, (100.0f + 120 * i) * k);
        play.scene->addChild(play.sprites.back().get(), i);
    }
    eng::Director::shared().runWithScene(play.scene.get());
    return play;
}

}  // namespace runner_test
