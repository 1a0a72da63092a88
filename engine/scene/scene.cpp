/*
 * Makes scenes that turn and scale about their centre, sized from the Director once, at
 * construction.
 */
#include "engine/scene/scene.h"

#include "engine/platform/director.h"

namespace eng {

RefPtr<Scene> Scene::create() { return RefPtr<Scene>::adopt(new Scene()); }

Scene::Scene() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::shared().winSize());
}

}  // namespace eng
