/*
 * Turns a numbered name pattern into engine animations by looking each frame up in the shared
 * sprite frame cache. The overloads all end in the first create, so a change to the lookup there
 * reaches every one of them.
 */
#include "Classes/ZimbleAnimation.h"

#include <cstdio>
#include <vector>

#include "engine/render/sprite_frame_cache.h"

eng::RefPtr<eng::Animation> ZimbleAnimation::create(const char* nameFormat, int frameCount,
                                                    float delayPerFrame) {
    std::vector<eng::RefPtr<eng::SpriteFrame>> frames;
    frames.reserve(10);
    // A null pattern ends the loop at once and gives an animation without frames. With
    // "101-z%d.png" and a count of 2 the names are 101-z1.png and 101-z2.png.
    for (int i = 1; i <= frameCount && nameFormat; ++i) {
        char name[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(name, sizeof name, nameFormat, i);
#pragma GCC diagnostic pop
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::shared().spriteFrameByName(name)) {
            frames.emplace_back(frame);
        }
    }
    return eng::Animation::create(std::move(frames), delayPerFrame);
}

eng::RefPtr<eng::Animation> ZimbleAnimation::create(const char* nameFormat, int frameCount,
                                                    float delayPerFrame, bool) {
    return create(nameFormat, frameCount, delayPerFrame);
}

eng::RefPtr<eng::Animate> ZimbleAnimation::animate(const char* nameFormat, int frameCount,
                                                   float delayPerFrame) {
    return animate(nameFormat, frameCount, delayPerFrame, false);
}

eng::RefPtr<eng::Animate> ZimbleAnimation::animate(const char* nameFormat, int frameCount,
                                                   float delayPerFrame, bool restoreFrame) {
    // The local pointer keeps the animation alive while the action is built from it.
    eng::RefPtr<eng::Animation> animation = create(nameFormat, frameCount, delayPerFrame);
    return eng::Animate::create(animation.get(), restoreFrame);
}
