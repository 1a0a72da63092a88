#include "engine/platform/director.h"

#include <algorithm>

#include "engine/actions/action_manager.h"
#include "engine/base/log.h"
#include "engine/input/key_dispatcher.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/net/http_client.h"
#include "engine/platform/view.h"
#include "engine/scene/scene.h"
#include "engine/scheduling/scheduler.h"

namespace eng {

struct Director::Impl {
    Scheduler scheduler;
    ActionManager actions;
    TouchDispatcher touches;
    KeypadDispatcher keys;
    KeyDispatcher desktopKeys;
    std::vector<RefPtr<Scene>> stack;
    RefPtr<Scene> running;
    // The scene to run from the next frame on (set by run / replace / push / pop).
    RefPtr<Scene> next;
    bool hasNext = false;
    // Scenes taken off by end(), cleaned up at the next frame.
    std::vector<RefPtr<Scene>> ending;
    bool endPending = false;

    bool onStack(Scene* s) const {
        return std::any_of(stack.begin(), stack.end(),
                           [s](const RefPtr<Scene>& e) { return e.get() == s; });
    }
};

namespace {
// HTTP completions run on the engine's thread at the start of each frame.
void addSystemHooks(Scheduler& scheduler) {
    scheduler.addSystemHook("http", [](float) { HttpClient::shared().dispatchResponses(); });
}
}  // namespace

Director& Director::shared() {
    // Never destroyed: nodes freed during static destruction still reach it.
    static Director* director = new Director();
    return *director;
}

Director::Director() : impl_(new Impl()) {
    impl_->scheduler.setActionManager(&impl_->actions);
    addSystemHooks(impl_->scheduler);
}

Director::~Director() { delete impl_; }

// --- Scene stack ---------------------------------------------------------------------------
void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::runWithScene: null scene");
        return;
    }
    if (!impl_->stack.empty()) {
        logWarning("Director::runWithScene: a scene is running already; replacing it");
        replaceScene(scene);
        return;
    }
    impl_->stack.emplace_back(scene);
    impl_->next = scene;
    impl_->hasNext = true;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::replaceScene: null scene");
        return;
    }
    if (impl_->stack.empty()) {
        runWithScene(scene);
        return;
    }
    impl_->stack.back() = scene;
    impl_->next = scene;
    impl_->hasNext = true;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::pushScene: null scene");
        return;
    }
    impl_->stack.emplace_back(scene);
    impl_->next = scene;
    impl_->hasNext = true;
}

void Director::popScene() {
    if (impl_->stack.empty()) return;
    if (impl_->stack.size() == 1) {
        end();
        return;
    }
    impl_->stack.pop_back();
    impl_->next = impl_->stack.back();
    impl_->hasNext = true;
}

void Director::end() {
    for (auto& s : impl_->stack) impl_->ending.push_back(std::move(s));
    impl_->stack.clear();
    impl_->next = nullptr;
    impl_->hasNext = false;
    impl_->endPending = true;
}

Scene* Director::runningScene() const { return impl_->running.get(); }

int Director::sceneStackDepth() const { return static_cast<int>(impl_->stack.size()); }

void Director::applyPendingScene() {
    if (impl_->endPending) {
        impl_->endPending = false;
        RefPtr<Scene> old = std::move(impl_->running);
        impl_->running = nullptr;
        std::vector<RefPtr<Scene>> ending;
        ending.swap(impl_->ending);
        if (old) {
            if (old->isRunning()) old->onExit();
            old->cleanup();
        }
        // From the top of the stack down.
        for (auto it = ending.rbegin(); it != ending.rend(); ++it)
            if (*it != old) (*it)->cleanup();
        old = nullptr;
        while (!ending.empty()) ending.pop_back();
    }
    if (!impl_->hasNext) return;
    RefPtr<Scene> next = std::move(impl_->next);
    impl_->next = nullptr;
    impl_->hasNext = false;
    RefPtr<Scene> old = impl_->running;
    if (old == next) return;
    // The keys' focus belongs to the screen that goes.
    impl_->desktopKeys.clearFocus();
    if (old) {
        old->onExit();
        // A scene that is no longer on the stack (replaced or popped) is done for.
        if (!impl_->onStack(old)) old->cleanup();
    }
    impl_->running = next;
    old = nullptr;  // a replaced or popped scene is freed before the next one enters
    if (next) next->onEnter();
}

// --- Frame loop -------------------------------------------------------------------------------
void Director::mainLoop(float dt) {
    applyPendingScene();
    if (!animating_) return;
    impl_->scheduler.update(dt);
    ++frames_;
    time_ += dt;
    if (draw_ && impl_->running) draw_(impl_->running.get());
}

Size Director::winSize() const { return view_ ? view_->designResolutionSize() : Size(320, 512); }

Scheduler& Director::scheduler() { return impl_->scheduler; }
ActionManager& Director::actionManager() { return impl_->actions; }
TouchDispatcher& Director::touchDispatcher() { return impl_->touches; }
KeypadDispatcher& Director::keypadDispatcher() { return impl_->keys; }
KeyDispatcher& Director::keyDispatcher() { return impl_->desktopKeys; }

void Director::resetForTests() {
    // Scenes first (their nodes' exit and clean-up code still finds the scheduler), then the rest.
    RefPtr<Scene> running = std::move(impl_->running);
    impl_->running = nullptr;
    if (running && running->isRunning()) running->onExit();
    std::vector<RefPtr<Scene>> scenes;
    scenes.swap(impl_->stack);
    for (auto& s : impl_->ending) scenes.push_back(std::move(s));
    impl_->ending.clear();
    if (running) running->cleanup();
    for (auto& s : scenes)
        if (s != running) s->cleanup();
    running = nullptr;
    scenes.clear();
    impl_->next = nullptr;
    impl_->hasNext = false;
    impl_->endPending = false;

    impl_->actions.removeAllActions();
    impl_->scheduler.reset();
    addSystemHooks(impl_->scheduler);
    impl_->touches.removeAll();
    impl_->keys.removeAll();
    impl_->desktopKeys.removeAll();

    draw_ = nullptr;
    view_ = nullptr;
    interval_ = 1.0 / 60;
    animating_ = true;
    contentScale_ = 1;
    frames_ = 0;
    time_ = 0;
}

}  // namespace eng
