// The new-best award of the summary rocks beside the values and never covers one of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ZimbleSummary.h"
#include "Classes/ZimbleUser.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/game/game_world.h"
#include "tests/look/look_world.h"

namespace {

// In every case score must exceed best, or the summary has no new best to award and the lookup
// below fails.
struct AwardCase {
    int score;
    int best;
};

// Short and longest values: the counters saturate at 99,999,999.
const AwardCase kCases[] = {{12000, 9000}, {99999999, 99999998}, {7, 0}};

TEST(SummaryAward, CoversNoValueAtAnyAngleOfItsRocking) {
    for (int density : look::kDensities) {
        for (const AwardCase& k : kCases) {
            SCOPED_TRACE(std::to_string(k.score) + " over " + std::to_string(k.best) + " at " +
                         std::to_string(density) + "x");
            ASSERT_TRUE(look::launchAt(density));
            // Set before the scene is built, so that the score passed to it beats the stored best,
            // as 12000 does 9000.
            ZimbleUser::sharedUser()->mode1Best = k.best;
            auto scene = ZimbleSummary::scene(ModeClassic, k.score, 93, 120);
            eng::Director::shared().runWithScene(scene);
            world::frames(4 * 60);
            eng::Node* summary = scene->getChildByTag(0);
            ASSERT_NE(summary, nullptr);

            eng::Sprite* award = nullptr;
            // The boxes are collected once and serve all five angles, since only the award turns.
            std::vector<eng::Rect> values;
            for (const auto& child : summary->children()) {
                if (auto* label = dynamic_cast<eng::LabelTTF*>(child.get())) {
                    // The values hang from their right ends; the captions from their left.
                    if (label->anchorPoint().x == 1) values.push_back(label->boundingBox());
                } else if (auto* sprite = dynamic_cast<eng::Sprite*>(child.get())) {
                    if (sprite->frameName() == "summary/summary_award.png") award = sprite;
                }
            }
            ASSERT_NE(award, nullptr) << "no award for a new best";
            // An exact count makes a changed layout fail here instead of leaving a value
            // unchecked.
            ASSERT_EQ(values.size(), 4u);
            // With the rocking stopped, the angle set by hand is the only turn the award has.
            award->stopAllActions();
            // Five samples in steps of 7.5 degrees, upright included, stand for the whole swing.
            for (float angle : {-15.0f, -7.5f, 0.0f, 7.5f, 15.0f}) {
                award->setRotation(angle);
                const auto points = look::ownVisiblePoints(award);
                // Without any points the count below would be 0 and the check would pass without
                // testing anything.
                ASSERT_FALSE(points.empty());
                int covering = 0;
                for (const look::VisiblePoint& p : points) {
                    // Each hit adds 1, and a point inside two boxes adds 2. Testing drawn points
                    // rather than the award's own box lets its transparent corners overlap a
                    // value.
                    for (const eng::Rect& box : values) covering += box.containsPoint(p.at);
                }
                EXPECT_EQ(covering, 0) << "at " << angle << " degrees";
            }
        }
    }
}

}  // namespace
