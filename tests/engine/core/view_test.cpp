/*
 * Checks how View fits a 320x512 design area into a pixel frame and converts points between the
 * two. Each test sets the frame size and then the design size with its policy, from which the
 * scales, viewport and visible part follow. Frame points count y downwards from the top left,
 * design points upwards from the bottom left, so conversions flip y as well as scale and shift.
 */
#include "engine/platform/view.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

void expectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
}

struct FitCase {
    Size frame;
    ResolutionPolicy policy;
    // Equal except under ExactFit, which stretches each axis by its own ratio: 480/320 = 1.5 and
    // 800/512 = 1.5625.
    float scaleX, scaleY;
    // The origin goes negative when the scaled area overflows the frame: NoBorder at 1.5625 makes
    // 320 units 500 pixels wide, so 10 are cut from each side of 480.
    Rect viewport;  // pixels, origin top left
};

TEST(ViewTest, PoliciesOnPortraitAndLandscapeFrames) {
    using P = ResolutionPolicy;
    const FitCase cases[] = {
        {{640, 1024}, P::ShowAll, 2, 2, {0, 0, 640, 1024}},
        {{480, 800}, P::ShowAll, 1.5f, 1.5f, {0, 16, 480, 768}},
        {{800, 480}, P::ShowAll, 0.9375f, 0.9375f, {250, 0, 300, 480}},
        {{1024, 768}, P::ShowAll, 1.5f, 1.5f, {272, 0, 480, 768}},
        {{480, 800}, P::ExactFit, 1.5f, 1.5625f, {0, 0, 480, 800}},
        {{480, 800}, P::NoBorder, 1.5625f, 1.5625f, {-10, 0, 500, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.frame.width << "x" << c.frame.height << " policy " << int(c.policy));
        View v;
        v.setFrameSize(c.frame);
        v.setDesignResolutionSize(320, 512, c.policy);
        EXPECT_FLOAT_EQ(v.scaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(v.scaleY(), c.scaleY);
        EXPECT_EQ(v.viewportRect(), c.viewport);
        // The viewport's top-left pixel is the design area's top-left corner, its bottom-right
        // pixel the bottom-right corner; the middle maps to the middle.
        const Rect& vp = c.viewport;
        expectNear(v.frameToDesign(vp.origin), Vec2(0, 512));
        expectNear(v.frameToDesign(Vec2(vp.maxX(), vp.maxY())), Vec2(320, 0));
        expectNear(v.frameToDesign(Vec2(c.frame.width / 2, c.frame.height / 2)), Vec2(160, 256));
        expectNear(v.designToFrame(v.frameToDesign(Vec2(33, 44))), Vec2(33, 44));
    }
}

TEST(ViewTest, SpareEdgesLieOutsideTheDesignArea) {
    View v;
    v.setFrameSize(Size(480, 800));
    v.setDesignResolutionSize(320, 512, ResolutionPolicy::ShowAll);
    // The 16-pixel band at the top is above the design area.
    EXPECT_GT(v.frameToDesign(Vec2(240, 8)).y, 512);
    // Less the 16-pixel band, the point is 150 pixels down; at scale 1.5 that is 100 units below
    // the top, so y = 512 - 100.
    expectNear(v.frameToDesign(Vec2(30, 16 + 150)), Vec2(20, 412));
    EXPECT_EQ(v.visibleDesignRect(), Rect(0, 0, 320, 512));
    v.setDesignResolutionSize(320, 512, ResolutionPolicy::NoBorder);
    const Rect visible = v.visibleDesignRect();
    // The 10 pixels cut from each side are 10 / 1.5625 = 6.4 units, leaving 480 / 1.5625 = 307.2
    // visible.
    EXPECT_NEAR(visible.minX(), 6.4f, 1e-3);
    EXPECT_NEAR(visible.size.width, 307.2f, 1e-3);
    EXPECT_NEAR(visible.size.height, 512, 1e-3);
}

TEST(ViewTest, BadSizesAreIgnored) {
    View v;
    v.setFrameSize(Size(0, 100));
    v.setDesignResolutionSize(-1, 5, ResolutionPolicy::ShowAll);
    // One non-positive side rejects the whole size, so both keep the 320x512 a new View starts
    // with.
    EXPECT_EQ(v.frameSize(), Size(320, 512));
    EXPECT_EQ(v.designResolutionSize(), Size(320, 512));
    EXPECT_EQ(v.scaleX(), 1);
}

}  // namespace
}  // namespace eng
