/*
 * Touch, key and app callbacks all end in record(), which stamps them with the director's frame
 * count and appends them to one list that tests read through events(). Launching RecordingApp puts
 * a RecordingLayer into a scene and runs it. Nothing here empties the list, so a test clears it
 * before the part it wants to check.
 */
#pragma once

// An application whose one layer records every touch, back key and app state change, with
// the frame it arrived in: what the runner's and the window's input tests look at.
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

namespace runner_test {

// Equality compares every field, the frame and exact coordinates included. The defaults let an
// event without a position be written as {"back", 9}.
struct Event {
    std::string what;
    unsigned long frame;  // frames run before the event arrived
    float x = 0, y = 0;
    bool operator==(const Event&) const = default;
};

// Lets gtest print events when a comparison fails. It must stay in Event's namespace to be found
// by argument-dependent lookup.
inline std::ostream& operator<<(std::ostream& o, const Event& e) {
    return o << e.what << "@" << e.frame << "(" << e.x << "," << e.y << ")";
}

// A static inside an inline function is one object for the whole program, so every source file
// that includes this header sees the same list.
inline std::vector<Event>& events() {
    static std::vector<Event> list;
    return list;
}

inline void record(const std::string& what, eng::Vec2 p = {}) {
    events().push_back({what, eng::Director::shared().totalFrames(), p.x, p.y});
}

class RecordingLayer : public eng::Layer {
  public:
    static eng::RefPtr<RecordingLayer> create() {
        auto l = eng::RefPtr<RecordingLayer>::adopt(new RecordingLayer());
        l->setTouchEnabled(true);
        l->setTouchMode(eng::TouchMode::OneByOne);
        l->setKeypadEnabled(true);
        return l;
    }
    // Returning true claims the touch, so that its moves and its end come to this layer as well.
    bool onTouchBegan(eng::Touch* t) override {
        record("began", t->location());
        return true;
    }
    void onTouchMoved(eng::Touch* t) override { record("moved", t->location()); }
    void onTouchEnded(eng::Touch* t) override { record("ended", t->location()); }
    void onTouchCancelled(eng::Touch* t) override { record("cancelled", t->location()); }
    void keyBackClicked() override { record("back"); }
};

class RecordingApp : public eng::Application {
  public:
    bool applicationDidFinishLaunching() override {
        auto scene = eng::Scene::create();
        // The pointer from create() is a temporary that ends with this statement; from then on the
        // scene keeps the layer alive.
        scene->addChild(RecordingLayer::create().get(), 0, 0);
        eng::Director::shared().runWithScene(scene.get());
        return true;
    }
    void applicationDidEnterBackground() override { record("background"); }
    void applicationWillEnterForeground() override { record("foreground"); }
};

}  // namespace runner_test
