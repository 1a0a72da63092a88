/*
 * Taps points of the running screen and reads back what is shown or saved. pausedGame builds on
 * tap, and look on picture; the others are separate queries. Here tap runs no frame, so a caller
 * that waits for a scene change must run one itself.
 */
#include "tests/options/option_world.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <fstream>

#include "engine/input/menu_item.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace panels {

void tap(eng::Vec2 at) {
    static int id = 500;
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(++id, at);
    touches.touchEnded(id, at);
}

ZimbleScene* pausedGame(tagGameMode mode) {
    ZimbleScene* game = world::startGame(mode);
    if (!game) return nullptr;
    tap(kPause);
    EXPECT_TRUE(game->pausePanelOpen()) << "the pause button opened no panel";
    return game;
}

std::string picture(const eng::Node* sprite) {
    if (!sprite) return "";
    Json::Value out;
    sprite->dumpFields(out);
    // The "texture" field wins over "frame", and a node that dumps neither gives "".
    return out.get("texture", out.get("frame", "")).asString();
}

std::string look(const eng::MenuItemImage* item) {
    return item ? picture(item->normalImage()) : "";
}

int panelCount(const eng::Node* parent) {
    int n = 0;
    for (const auto& child : parent->children()) {
        if (dynamic_cast<const ZimbleOption*>(child.get())) ++n;
    }
    return n;
}

Json::Value savedProfile() {
    Json::Value root;
    std::ifstream in(world::profilePath());
    Json::CharReaderBuilder builder;
    std::string errors;
    // A missing or malformed file fails the test but doesn't stop it, so the caller still receives
    // a value.
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    return root;
}

eng::Node* runningScreen() {
    eng::Scene* scene = eng::Director::shared().runningScene();
    return scene ? scene->getChildByTag(0) : nullptr;
}

}  // namespace panels
