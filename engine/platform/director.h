#pragma once

#include <functional>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace eng {

class Scene;
class Scheduler;
class ActionManager;
class TouchDispatcher;
class KeypadDispatcher;
class KeyDispatcher;
class View;

// Runs the frame loop and the scene stack. Scene changes asked for during a frame take effect
// at the start of the next mainLoop, so a call-back may replace the scene it runs in.
class Director {
public:
    static Director& shared();

    // --- Scene stack ------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Frees the running scene and runs `scene` in its place (no transition).
    void replaceScene(Scene* scene);
    // Keeps the running scene under `scene` (it leaves the stage) and runs `scene`.
    void pushScene(Scene* scene);
    // Drops the running scene; the one under it enters again. Popping the last one ends.
    void popScene();
    // Stops and frees every scene; the loop has nothing more to run.
    void end();
    Scene* runningScene() const;
    int sceneStackDepth() const;

    // --- Frame loop -------------------------------------------------------------------------
    // One frame: pending scene change, scheduler (system hooks, actions, updates, timers),
    // then the draw handler. Does nothing but apply scene changes while stopped.
    void mainLoop(float dt);
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    unsigned long totalFrames() const { return frames_; }
    double totalTime() const { return time_; }
    // Set by the platform backend: draws the running scene after each frame's updates.
    void setDrawHandler(std::function<void(Scene*)> handler) { draw_ = std::move(handler); }

    // --- Display ----------------------------------------------------------------------------
    View* openGLView() const { return view_; }
    void setOpenGLView(View* view) { view_ = view; }
    float contentScaleFactor() const { return contentScale_; }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    // The design resolution in points (the view's).
    Size winSize() const;

    Scheduler& scheduler();
    ActionManager& actionManager();
    TouchDispatcher& touchDispatcher();
    KeypadDispatcher& keypadDispatcher();
    KeyDispatcher& keyDispatcher();

    // Clears scenes, scheduler, dispatchers and counters (tests, and the runner at exit).
    void resetForTests();

private:
    Director();
    ~Director();
    void applyPendingScene();

    struct Impl;
    Impl* impl_;
    View* view_ = nullptr;
    std::function<void(Scene*)> draw_;
    double interval_ = 1.0 / 60;
    bool animating_ = true;
    float contentScale_ = 1;
    unsigned long frames_ = 0;
    double time_ = 0;
};

}  // namespace eng
