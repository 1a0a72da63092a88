// The main menu's options panel: the column above the options button, its toggles and the
// support link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleOption.h"
#include "Classes/ZimbleSettings.h"
#include "Classes/ZimbleUser.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/options/option_world.h"

using panels::tap;

namespace {

// The running main menu with a type 0 panel added the way its options button adds one.
ZimbleOption* openOptions(ZimbleMenu*& menu) {
    ZimbleUser::sharedUser()->watchedStory = true;  // no first-start story over the menu
    // The world isn't reset here. Callers do that first, and can then set volumes that the new
    // panel will pick up.
    eng::Director::shared().runWithScene(ZimbleMenu::scene());
    world::frames(1);
    menu = dynamic_cast<ZimbleMenu*>(panels::runningScreen());
    if (!menu) return nullptr;
    // The panel starts out owned by the local pointer. Once added, the menu keeps it alive, so the
    // returned raw pointer is good only as long as the menu holds the panel.
    auto panel = eng::RefPtr<ZimbleOption>::adopt(new ZimbleOption(OptionMenu, menu));
    menu->addChild(panel.get(), 999);
    return panel.get();
}

// Compares through panels::picture, so it finds direct children by texture or frame name and
// returns the first match.
const eng::Node* childWithPicture(const eng::Node* parent, const std::string& picture) {
    for (const auto& child : parent->children()) {
        if (panels::picture(child.get()) == picture) return child.get();
    }
    return nullptr;
}

TEST(OptionsPanel, ColumnStandsAboveTheOptionsButton) {
    struct Case {
        const char* name;
        bool withButton;
        eng::Vec2 base;
    };
    // Without the button the column stands where the button belongs, (W/2 - 105, H/2 - 167).
    const Case cases[] = {{"no options button yet", false, {55, 89}},
                          {"options button", true, {70, 120}}};
    // On the 320 x 512 screen the first base works out as 160 - 105 = 55 and 256 - 167 = 89. The
    // second case uses a point away from it, so a panel that ignored the button's position would
    // fail.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        ZimbleUser::sharedUser()->watchedStory = true;  // no first-start story over the menu
        eng::Director::shared().runWithScene(ZimbleMenu::scene());
        world::frames(1);
        auto* menu = dynamic_cast<ZimbleMenu*>(panels::runningScreen());
        ASSERT_NE(menu, nullptr);
        auto button = eng::MenuItemImage::create("common/common_option1.png",
                                                 "common/common_option2.png", nullptr);
        if (k.withButton) {
            ASSERT_NE(button, nullptr);
            button->setPosition(k.base);
            // The button is never added to the menu. The local pointer owns it, and optionItem
            // merely refers to it while the panel is constructed.
            menu->optionItem = button.get();
        }
        auto panel = eng::RefPtr<ZimbleOption>::adopt(new ZimbleOption(OptionMenu, menu));
        // The panel has taken its position by now. Clearing the pointer keeps the menu from
        // referring to a button that is released at the end of this pass.
        menu->optionItem = nullptr;

        const eng::Node* background = childWithPicture(panel, "menu/menu_option_background.png");
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->position(), k.base);
        EXPECT_EQ(background->anchorPoint(), eng::Vec2(0.5f, 0.125f));
        EXPECT_EQ(background->zOrder(), -99);
        ASSERT_NE(panel->musicItem, nullptr);
        ASSERT_NE(panel->soundItem, nullptr);
        // The buttons are spaced 50 points apart above the base. For the base (70, 120) music
        // stands at y 270, sound at 220 and support at 170.
        EXPECT_EQ(panel->musicItem->position(), k.base + eng::Vec2(0, 150));
        EXPECT_EQ(panel->soundItem->position(), k.base + eng::Vec2(0, 100));
        // No shade, no pause buttons: the support link is the column's third button.
        EXPECT_EQ(childWithPicture(panel, "option/option_bg.png"), nullptr);
        // The panel's buttons share one parent, which is reached through the music button.
        const eng::Node* items = panel->musicItem->parent();
        ASSERT_EQ(items->children().size(), 3u);
        EXPECT_EQ(panels::look(dynamic_cast<const eng::MenuItemImage*>(items->children()[2].get())),
                  "option/option_support1.png");
        EXPECT_EQ(items->children()[2]->position(), k.base + eng::Vec2(0, 50));
    }
}

TEST(OptionsPanel, TogglesChangeTheVolumesAndSupportWritesToTheSupportAddress) {
    world::reset();
    ZimbleUser* user = ZimbleUser::sharedUser();
    // The user object is shared between tests, so its volumes are kept here and restored at the
    // end.
    const float volume = user->volume, sfx = user->sfx;
    // One setting starts on and the other off, which covers both directions of the toggle. A
    // negative value counts as off. Both are set before the panel opens, because its first
    // pictures depend on them.
    user->volume = 0.5f;
    user->sfx = -0.2f;
    ZimbleMenu* menu = nullptr;
    ZimbleOption* panel = openOptions(menu);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panels::look(panel->musicItem), "option/option_music1.png");
    EXPECT_EQ(panels::look(panel->soundItem), "option/option_sound1m.png");

    // The column's base is the options button at (55, 89), so the music button is at y 89 + 150 =
    // 239. The sound button follows at 189 and support at 139.
    tap({55, 239});
    EXPECT_FLOAT_EQ(user->volume, 0);
    EXPECT_EQ(panels::look(panel->musicItem), "option/option_music1m.png");
    tap({55, 189});
    // Switching on gives 0.5, not the 0.2 that the negative value might suggest.
    EXPECT_FLOAT_EQ(user->sfx, 0.5f);
    EXPECT_EQ(panels::look(panel->soundItem), "option/option_sound1.png");
    // The profile is read without running a frame, so the toggles must have saved it during the
    // taps.
    Json::Value saved = panels::savedProfile();
    EXPECT_FLOAT_EQ(saved["volume"].asFloat(), 0);
    EXPECT_FLOAT_EQ(saved["sfx"].asFloat(), 0.5f);

    // Music is still playing although its volume is 0: the toggle mutes it and doesn't stop it.
    // Checking this first shows that it is the support tap that ends the music.
    ASSERT_TRUE(eng::AudioEngine::shared().isBackgroundMusicPlaying());
    // Empties both records, so that the exact comparisons below see only what the support button
    // caused.
    world::playedEffects();
    world::platformCalls();
    tap({55, 139});
    EXPECT_FALSE(eng::AudioEngine::shared().isBackgroundMusicPlaying());
    EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
    EXPECT_EQ(world::platformCalls(),
              std::vector<std::string>{std::string("openURLJNI(mailto:") +
                                       ZimbleSettings::kSupportAddress + ")"});

    user->volume = volume;
    user->sfx = sfx;
    // Restoring the user's fields isn't enough, since the audio engine holds volumes of its own.
    eng::AudioEngine::shared().setBackgroundMusicVolume(volume);
    eng::AudioEngine::shared().setEffectsVolume(sfx);
}

// The options panel is no pause panel: taps beside its buttons reach the menu beneath.
TEST(OptionsPanel, LeavesTheMenuBeneathItsButtonsUsable) {
    world::reset();
    ZimbleMenu* menu = nullptr;
    ZimbleOption* panel = openOptions(menu);
    ASSERT_NE(panel, nullptr);
    tap({240, 206});  // Blitz
    world::frames(1);
    // The cast gives null while the menu is still the running screen, so a tap swallowed by the
    // panel fails at the next check.
    auto* game = dynamic_cast<ZimbleScene*>(panels::runningScreen());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->gameMode, ModeBlitz);
}

}  // namespace
