#pragma once

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"

namespace eng::testing {

constexpr float kFrame = 1 / 60.f;

// A clean director for every test, a running scene to put nodes on, and a leak check: every
// engine object a test made must be gone once the director is reset.
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogQuiet(true);
        Director::shared().resetForTests();
        takeLogLines();
        baseline_ = Ref::liveCount();
    }
    void TearDown() override {
        Director::shared().resetForTests();
        EXPECT_EQ(Ref::liveCount(), baseline_) << "engine objects leaked";
    }
    // Runs an empty scene and makes it current.
    Scene* stage() {
        auto scene = Scene::create();
        Director::shared().runWithScene(scene);
        Director::shared().mainLoop(0);
        return scene;
    }
    static void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) Director::shared().mainLoop(dt);
    }

    long baseline_ = 0;
};

}  // namespace eng::testing
