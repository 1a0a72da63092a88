/*
 * Checks which sprite frame an Animate action shows at each moment, and what stays on the sprite
 * when it ends or is stopped. The fixture builds a small sheet, a sprite resting on one frame and
 * a three-frame animation at 0.1 s each. One test steps the action by hand, the other lets the
 * Director's main loop drive it; both read the result as the displayed frame's name.
 */
#include "engine/actions/animate.h"

#include "engine/actions/actions.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "render_fixture.h"

namespace eng::test {
namespace {

class AnimateTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        writeSolidPNG("s.png", 40, 10, 0xFFFFFFFF);
        writeFile("s.plist", sheetXml({{"rest.png", 0, 0, 10, 10},
                                       {"a1.png", 10, 0, 10, 10},
                                       {"a2.png", 20, 0, 10, 10},
                                       {"a3.png", 30, 0, 10, 10}},
                                      "s.png", "{40,10}"));
        // The lookups by name below need these frames in the shared cache, so a failed load ends
        // SetUp here.
        ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("s.plist"));
        sprite_ = Sprite::createWithSpriteFrameName("rest.png");
        auto& cache = SpriteFrameCache::shared();
        animation_ =
            Animation::create({cache.spriteFrameByName("a1.png"), cache.spriteFrameByName("a2.png"),
                               cache.spriteFrameByName("a3.png")},
                              0.1f);
    }
    std::string shown() const { return sprite_->displayFrame()->name(); }

    RefPtr<Sprite> sprite_;
    RefPtr<Animation> animation_;
};

TEST_F(AnimateTest, ShowsFrameKAfterKMinusOneDelays) {
    struct Case {
        bool restore;
        // Each dt adds to the ones before: 0.05, 0.05, 0.1, 0.1 reach 0.05, 0.1, 0.2 and 0.3 s. A
        // time exactly on a boundary already belongs to the next frame.
        std::vector<std::pair<float, std::string>> steps;  // dt, frame shown after it
    };
    const std::vector<Case> cases = {
        {false, {{0.05f, "a1.png"}, {0.05f, "a2.png"}, {0.1f, "a3.png"}, {0.1f, "a3.png"}}},
        {true, {{0.05f, "a1.png"}, {0.05f, "a2.png"}, {0.1f, "a3.png"}, {0.1f, "rest.png"}}},
        // 1/60 s frames: frame 2 exactly at the sixth frame, the end at the eighteenth.
        {true,
         {{5.0f / 60, "a1.png"},
          {1.0f / 60, "a2.png"},
          {11.0f / 60, "a3.png"},
          {1.0f / 60, "rest.png"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restore ? "restore" : "keep last");
        // The cases share one sprite and the previous one may leave it on a3.png; a restoring
        // action gives back the frame shown before it started.
        sprite_->setDisplayFrame(SpriteFrameCache::shared().spriteFrameByName("rest.png"));
        auto animate = Animate::create(animation_.get(), c.restore);
        EXPECT_FLOAT_EQ(animate->duration(), 0.3f);
        animate->startWithTarget(sprite_.get());
        EXPECT_EQ(shown(), "a1.png");  // at once
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            animate->step(c.steps[i].first);
            EXPECT_EQ(shown(), c.steps[i].second);
        }
        EXPECT_TRUE(animate->isDone());
        // Stopping a finished action changes nothing more: the last step has already restored the
        // frame or kept the final one.
        animate->stop();
        EXPECT_EQ(shown(), c.restore ? "rest.png" : "a3.png");
    }
}

TEST_F(AnimateTest, RunsThroughTheActionManagerAndRestoresWhenStoppedEarly) {
    auto scene = Scene::create();
    scene->addChild(sprite_.get());
    Director::shared().runWithScene(scene.get());
    Director::shared().mainLoop(1.0f / 60);
    sprite_->runAction(Animate::create(animation_.get(), true));
    Director::shared().mainLoop(1.0f / 60);
    EXPECT_EQ(shown(), "a1.png");
    // Seven loops since the action was added make 7/60 s, about 0.117, just inside the second
    // frame's 0.1 to 0.2 s.
    for (int i = 0; i < 6; ++i) Director::shared().mainLoop(1.0f / 60);
    EXPECT_EQ(shown(), "a2.png");
    // Nineteen loops pass the 0.3 s end, reached at the eighteenth, so the action has restored the
    // frame and removed itself.
    for (int i = 0; i < 12; ++i) Director::shared().mainLoop(1.0f / 60);
    EXPECT_EQ(shown(), "rest.png");
    EXPECT_EQ(sprite_->numberOfRunningActions(), 0);

    // Stopped half way, a restoring animation still gives the frame back.
    sprite_->runAction(Animate::create(animation_.get(), true));
    // 8/60 s is about 0.133, so the action is still on its second frame when stopped.
    for (int i = 0; i < 8; ++i) Director::shared().mainLoop(1.0f / 60);
    EXPECT_EQ(shown(), "a2.png");
    sprite_->stopAllActions();
    EXPECT_EQ(shown(), "rest.png");

    // In a sequence, what follows runs in the very frame the animation ends.
    int calledAtFrame = -1;
    std::string shownThen;
    int frame = 0;
    sprite_->runAction(
        Sequence::create({Animate::create(animation_.get(), false), CallFunc::create([&] {
                              calledAtFrame = frame;
                              shownThen = shown();
                          })}));
    // The callback captures this counter by reference; counting from 1 makes it equal the number
    // of loops run so far.
    for (frame = 1; frame <= 20; ++frame) Director::shared().mainLoop(1.0f / 60);
    EXPECT_EQ(calledAtFrame, 18);  // 0.3 s at 1/60 s per frame
    // Created without restoring, the animation leaves its last frame up for the callback to see.
    EXPECT_EQ(shownThen, "a3.png");

    // A clone plays the same frames.
    auto original = Animate::create(animation_.get(), false);
    auto copy = original->clone();
    copy->startWithTarget(sprite_.get());
    // One step to 0.25 s skips over the second frame into the third, which lasts from 0.2 to 0.3
    // s.
    copy->step(0.25f);
    EXPECT_EQ(shown(), "a3.png");
}

}  // namespace
}  // namespace eng::test
