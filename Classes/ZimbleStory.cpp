/*
 * Plays one comic strip and leaves it by popping its scene. The constructor creates the panels
 * together, parked off screen with their own delays, so the strip then runs by itself on actions.
 * Touches and keys both lead to close(), which may come at any moment, even while panels are still
 * sliding. Key input depends on the registration made in onEnter and undone in onExit.
 */
#include "Classes/ZimbleStory.h"

#include <json/value.h>

#include <string>

#include "Classes/ZimbleUser.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/key_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

eng::RefPtr<eng::Scene> ZimbleStory::scene(tagStoryType type) {
    auto scene = eng::Scene::create();
    scene->addChild(eng::RefPtr<ZimbleStory>::adopt(new ZimbleStory(type)).get(), 0, 0);
    return scene;
}

ZimbleStory::ZimbleStory(tagStoryType type) : storyType(type) {
    const float cy = eng::Director::shared().winSize().height / 2;
    if (type == StoryMain) {
        // Delays are 1.5 seconds apart and a slide takes one, so each panel rests for half a
        // second before the next one moves.
        addPanel(type, 1, cy + 170, false, 0);
        addPanel(type, 2, cy + 75, true, 1.5f);
        addPanel(type, 3, cy - 58, false, 3);
        addPanel(type, 4, cy - 171.5f, true, 4.5f);
    } else {
        addPanel(type, 1, cy + 152.5f, true, 0);
        addPanel(type, 2, cy + 8, false, 1.5f);
        addPanel(type, 3, cy - 140, true, 3);
    }
    // Every touch, so that a tap anywhere ends the story.
    setTouchMode(eng::TouchMode::AllAtOnce);
    setTouchEnabled(true);
}

void ZimbleStory::addPanel(int type, int number, float y, bool fromLeft, float delay) {
    const float w = eng::Director::shared().winSize().width;
    const std::string picture =
        "story/story" + std::to_string(type) + "_" + std::to_string(number) + ".png";
    // Recorded before loading, so dumpFields also lists a picture that could not be created.
    panelPictures.push_back(picture);
    auto panel = eng::Sprite::create(picture);
    if (!panel) return;
    panelSprite = panel.get();
    // Both starts are one full width from the centre: at a width of 320 a panel goes from -160 or
    // 480 to 160.
    panel->setPosition(fromLeft ? -w / 2 : 1.5f * w, y);
    addChild(panel.get(), 0);
    auto slide = eng::MoveBy::create(1, {fromLeft ? w : -w, 0});
    if (delay > 0) {
        panel->runAction(eng::Sequence::create({eng::DelayTime::create(delay), slide}));
    } else {
        panel->runAction(slide);
    }
}

void ZimbleStory::onTouchesEnded(const std::vector<eng::Touch*>&) { close(); }

bool ZimbleStory::onKey(eng::Key key) {
    if (key != eng::Key::Return && key != eng::Key::Space) return false;
    close();
    return true;
}

void ZimbleStory::onEnter() {
    ZimbleRankLayer::onEnter();
    eng::Director::shared().keyDispatcher().addDelegate(this);
}

void ZimbleStory::onExit() {
    // Unregistered on every exit, so the dispatcher does not keep a pointer to a layer that has
    // left the stage.
    eng::Director::shared().keyDispatcher().removeDelegate(this);
    ZimbleRankLayer::onExit();
}

void ZimbleStory::close() {
    if (closing) return;
    closing = true;
    eng::AudioEngine::shared().playEffect("sound/click.mp3");
    ZimbleUser* user = ZimbleUser::sharedUser();
    user->watchedStory = true;
    // Saved before the pop, while the story is still the running scene.
    user->writeFile();
    eng::Director::shared().popScene();
}

void ZimbleStory::dumpFields(Json::Value& out) const {
    ZimbleRankLayer::dumpFields(out);
    out["storyType"] = static_cast<int>(storyType);
    Json::Value panels(Json::arrayValue);
    for (const std::string& picture : panelPictures) panels.append(picture);
    out["panels"] = panels;
    out["closing"] = closing;
}
