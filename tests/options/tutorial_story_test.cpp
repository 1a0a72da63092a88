// The tutorial's pages and the story's sliding panels, pushed over the main menu.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <json/reader.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleStory.h"
#include "Classes/ZimbleTutorial.h"
#include "Classes/ZimbleUser.h"
#include "desktop/scene_dump.h"
#include "engine/files/file_utils.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/menu_item.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/options/option_world.h"

using panels::tap;

namespace {

// The main menu running, with `scene` pushed over it and on the stage. The menu enters as a
// returning player's (no first-start story in between); the profile's flag is then put back
// for the screen under test.
eng::Node* pushOverMenu(eng::RefPtr<eng::Scene> scene) {
    ZimbleUser* user = ZimbleUser::sharedUser();
    const bool watched = user->watchedStory;
    user->watchedStory = true;
    // The flag has to be true while this frame runs, because the menu decides on entering whether
    // to open the first-start story. It is put back before the screen under test is pushed, since
    // tests read it afterwards.
    eng::Director::shared().runWithScene(ZimbleMenu::scene());
    world::frames(1);
    user->watchedStory = watched;
    eng::Director::shared().pushScene(scene);
    // A pushed scene takes the stage on the next frame, so the running screen is asked for after
    // it. This frame also counts as the first one of the pushed screen's animations.
    world::frames(1);
    return panels::runningScreen();
}

ZimbleTutorial* openTutorial() {
    // Gives null when the screen on the stage is not a tutorial, so callers assert before using
    // it. The pointer owns nothing and is good while the tutorial stays on the scene stack.
    return dynamic_cast<ZimbleTutorial*>(pushOverMenu(ZimbleTutorial::scene()));
}

// Looks the key up in the language loaded at the moment, so expected texts follow that language
// and are not fixed to English.
std::string text(const std::string& key) { return ZimbleLanguage::sharedLanguage()->getText(key); }

// Page pictures among the tutorial's children.
int pagePictures(const ZimbleTutorial* tutorial) {
    int n = 0;
    for (const auto& child : tutorial->children()) {
        const std::string p = panels::picture(child.get());
        // A match of rfind at position 0 means that the name starts with the prefix. The
        // background starts with it too and has to be left out by name: tutorial_3.png counts,
        // tutorial_background.png does not.
        if (p.rfind("tutorial/tutorial_", 0) == 0 && p != "tutorial/tutorial_background.png") ++n;
    }
    return n;
}

TEST(Tutorial, NextShowsPagesTwoToFourAndNothingPastTheLast) {
    world::reset();
    ZimbleTutorial* tutorial = openTutorial();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(tutorial->textLabel1, nullptr);
    ASSERT_NE(tutorial->textLabel2, nullptr);
    // Page 1 is checked as the tutorial opens, without a tap; each later page is reached by one
    // tap on next.
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        if (page > 1) {
            world::playedEffects();
            tap(panels::kTutorialNext);
            EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
        }
        const std::string n = std::to_string(page);
        EXPECT_EQ(tutorial->page, page);
        EXPECT_EQ(panels::picture(tutorial->pageSprite), "tutorial/tutorial_" + n + ".png");
        EXPECT_EQ(tutorial->pageSprite->position(), eng::Vec2(160, 286));
        // Turning a page must take the old picture away. If pictures piled up, page 3 would count
        // three here although the page sprite itself were right.
        EXPECT_EQ(pagePictures(tutorial), 1);
        EXPECT_EQ(tutorial->textLabel1->string(), text("tutorial.text." + n + ".1"));
        EXPECT_EQ(tutorial->textLabel2->string(), text("tutorial.text." + n + ".2"));
        // If a key were missing on both sides the two comparisons above could agree on an empty
        // text, so the first line must also contain something.
        EXPECT_FALSE(tutorial->textLabel1->string().empty());
        EXPECT_EQ(tutorial->nextButton->isVisible(), page < 4);
    }
    // Neither a tap where next stood nor a call brings a fifth page.
    world::playedEffects();
    tap(panels::kTutorialNext);
    // Called directly, past the hidden button, to show that the limit is kept by the method itself
    // and not just by hiding next.
    tutorial->doNext();
    EXPECT_EQ(tutorial->page, 4);
    EXPECT_EQ(panels::picture(tutorial->pageSprite), "tutorial/tutorial_4.png");
    EXPECT_TRUE(world::playedEffects().empty());
}

TEST(Tutorial, BackPopsFromAnyPageToTheScreenBeneath) {
    // The first page, one in the middle and the last, where next is hidden and back is left.
    for (int page : {1, 3, 4}) {
        SCOPED_TRACE("page " + std::to_string(page));
        world::reset();
        ZimbleTutorial* tutorial = openTutorial();
        ASSERT_NE(tutorial, nullptr);
        // Page 3 takes two taps and page 1 takes none, as the tutorial opens on page 1.
        for (int i = 1; i < page; ++i) tap(panels::kTutorialNext);
        ASSERT_EQ(tutorial->page, page);
        // Drops the clicks of the page turns, leaving the one from back to be counted.
        world::playedEffects();
        tap(panels::kTutorialBack);
        EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
        world::frames(1);
        EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 1);
        EXPECT_NE(dynamic_cast<ZimbleMenu*>(panels::runningScreen()), nullptr);
    }
}

// Two taps on back before the pop lands pop one screen, not the menu beneath as well.
TEST(Tutorial, TwoBacksInOneFramePopOnce) {
    world::reset();
    ASSERT_NE(openTutorial(), nullptr);
    tap(panels::kTutorialBack);
    // No frame has run since the first tap, so the tutorial is still on the stage and its button
    // can still be hit. If this tap popped as well, the menu would go too and the depth below
    // would not be 1.
    tap(panels::kTutorialBack);
    world::frames(1);
    EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 1);
    EXPECT_NE(dynamic_cast<ZimbleMenu*>(panels::runningScreen()), nullptr);
}

TEST(Tutorial, ANewTutorialStartsOnPageOne) {
    world::reset();
    ZimbleTutorial* first = openTutorial();
    ASSERT_NE(first, nullptr);
    // Three taps reach page 4, where next is hidden, so the first tutorial is left in the state
    // furthest from a new one.
    for (int i = 0; i < 3; ++i) tap(panels::kTutorialNext);
    tap(panels::kTutorialBack);
    world::frames(1);
    // A new scene is made for each visit. Page number, picture and the visibility of next must
    // come from that new object, with nothing carried over from the last.
    eng::Director::shared().pushScene(ZimbleTutorial::scene());
    world::frames(1);
    auto* second = dynamic_cast<ZimbleTutorial*>(panels::runningScreen());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->page, 1);
    EXPECT_TRUE(second->nextButton->isVisible());
    EXPECT_EQ(panels::picture(second->pageSprite), "tutorial/tutorial_1.png");
}

// Each page's two lines, rendered in the label font at size 20, fit the 320-point screen in
// every language the game ships.
TEST(Tutorial, TextLinesFitTheScreenInEveryLanguage) {
    world::reset();
    ZimbleLanguage* language = ZimbleLanguage::sharedLanguage();
    // A full copy of the loaded texts. The language object is shared, and the loop puts each
    // file's texts into it in turn, so the copy is put back after the loop.
    const Json::Value kept = language->texts;
    for (const char* file : {"lang_en.json", "lang_zh.json", "lang_zh-Hant.json"}) {
        SCOPED_TRACE(file);
        const std::string path = eng::FileUtils::shared().fullPathForFilename(file);
        ASSERT_FALSE(path.empty());
        std::ifstream in(path);
        Json::CharReaderBuilder builder;
        std::string errors;
        Json::Value texts;
        ASSERT_TRUE(Json::parseFromStream(builder, in, &texts, &errors)) << errors;
        // Has to come before the tutorial is built, since its labels take their texts for page 1
        // while it is being made.
        language->texts = texts;

        // Built by itself, without a scene or a menu: the page turns and the label sizes are read
        // straight from the object. Adopting takes over the reference that comes with new, so the
        // tutorial is freed at the end of each language.
        auto tutorial = eng::RefPtr<ZimbleTutorial>::adopt(new ZimbleTutorial());
        for (int page = 1; page <= 4; ++page) {
            if (page > 1) tutorial->doNext();
            for (const eng::LabelTTF* line : {tutorial->textLabel1, tutorial->textLabel2}) {
                SCOPED_TRACE("page " + std::to_string(page) + ": " + line->string());
                EXPECT_FALSE(line->string().empty());
                // A label that rendered nothing has width 0 and would pass the upper limit below,
                // for instance with a font that failed to load.
                EXPECT_GT(line->contentSize().width, 0) << "nothing rendered";
                EXPECT_LE(line->contentSize().width, 320);
                // 160 is the middle of the 320-point screen; the width limit means something just
                // for lines that are placed there.
                EXPECT_FLOAT_EQ(line->position().x, 160);
            }
        }
    }
    language->texts = kept;
}

// Pictures for a story other than the game's own, which ships only story 1: a folder of plain
// pictures put before the others on the search paths.
class StoryPictures {
  public:
    // Keeps the present search paths first, so that the destructor can put them back however far
    // the rest of the constructor gets.
    explicit StoryPictures(int type) : kept_(eng::FileUtils::shared().searchPaths()) {
        char dir[] = "/tmp/zimble-story-XXXXXX";
        // Without a folder the search paths are left as they were and the root stays empty, which
        // tells the destructor that there is nothing to delete.
        if (!mkdtemp(dir)) return;
        root_ = dir;
        std::system(("mkdir -p '" + root_ + "/story'").c_str());
        // Three pictures are what story 2 needs. Story 1 has a fourth panel, which is not made
        // here and is still found on the older paths behind this folder.
        for (int n = 1; n <= 3; ++n) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 90, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
            const std::string path =
                root_ + "/story/story" + std::to_string(type) + "_" + std::to_string(n) + ".png";
            EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << path;
            SDL_FreeSurface(s);
        }
        std::vector<std::string> paths = kept_;
        // Placed at the front because the paths are searched in order: a picture in this folder
        // wins over one of the same name further on.
        paths.insert(paths.begin(), root_);
        eng::FileUtils::shared().setSearchPaths(paths);
    }
    ~StoryPictures() {
        // The paths go back before the folder is deleted, so no search path is left pointing at a
        // folder that has gone.
        eng::FileUtils::shared().setSearchPaths(kept_);
        if (!root_.empty()) std::system(("rm -rf '" + root_ + "'").c_str());
    }

  private:
    // The search paths as they were before this object put its own folder in front.
    std::vector<std::string> kept_;
    // The temporary folder, or empty if none could be made.
    std::string root_;
};

TEST(Story, PanelsSlideInFromAlternatingSidesAfterTheirDelays) {
    // Where a panel waits before its move, the height it keeps throughout, and the seconds before
    // it starts.
    struct Panel {
        float startX, y, delay;
    };
    struct Case {
        int type;
        std::vector<Panel> panels;
    };
    // The starting places 480 and -160 lie 320 points, one screen width, to either side of the
    // resting place at 160. Sides alternate within a story, and the two stories begin from
    // opposite ones. Delays grow by 1.5 s a panel.
    const Case cases[] = {
        {1, {{480, 426, 0}, {-160, 331, 1.5f}, {480, 198, 3}, {-160, 84.5f, 4.5f}}},
        {2, {{-160, 408.5f, 0}, {480, 264, 1.5f}, {-160, 116, 3}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("story " + std::to_string(k.type));
        world::reset();
        // Has to exist before the story is built, so that its pictures can be found, and lives
        // until the end of this turn of the loop.
        StoryPictures pictures(k.type);
        auto* story = dynamic_cast<ZimbleStory*>(
            pushOverMenu(ZimbleStory::scene(static_cast<tagStoryType>(k.type))));
        ASSERT_NE(story, nullptr);
        // Children come in the order they were added, so the index here is also the panel's row in
        // the table and, plus one, the number in its picture's name.
        std::vector<const eng::Node*> shown;
        for (const auto& child : story->children()) shown.push_back(child.get());
        ASSERT_EQ(shown.size(), k.panels.size()) << "no background, no buttons: only the panels";
        // The field is left at the panel made last, not at the first one or the one that is
        // moving.
        EXPECT_EQ(story->panelSprite, shown.back());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(panels::picture(shown[i]), "story/story" + std::to_string(k.type) + "_" +
                                                     std::to_string(i + 1) + ".png");
            EXPECT_FLOAT_EQ(shown[i]->position().y, k.panels[i].y);
        }
        // Sample each panel just before its move starts and just after it ends.
        float now = 1 / 60.0f;  // the first frame has run
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE("panel " + std::to_string(i + 1));
            const Panel& p = k.panels[i];
            // A panel without a delay is already moving after the first frame, so there is no
            // moment left at which to see it at its start.
            if (p.delay > 0) {
                // For the second panel of story 1 the clock stands near 1.1 s and the target is
                // 1.4 s, which gives about 18 frames. The cast rounds down, so the sample is not
                // taken later than planned, and adding the frames really run to the clock keeps
                // the rounding from building up.
                const int until = static_cast<int>((p.delay - 0.1f - now) * 60);
                world::frames(until);
                now += until / 60.0f;
                EXPECT_FLOAT_EQ(shown[i]->position().x, p.startX) << "moved before its delay";
            }
            // At 1.1 s after its delay a panel must be at rest. The next one is sampled 1.4 s
            // after the same moment, so the checks of two panels do not overlap and the clock just
            // moves forward.
            const int until = static_cast<int>((p.delay + 1.1f - now) * 60);
            world::frames(until);
            now += until / 60.0f;
            EXPECT_FLOAT_EQ(shown[i]->position().x, 160);
            EXPECT_FLOAT_EQ(shown[i]->position().y, p.y);
        }
    }
}

TEST(Story, ATapAtOnceClosesItAndRecordsThatTheStoryWasWatched) {
    world::reset();
    ZimbleUser* user = ZimbleUser::sharedUser();
    user->watchedStory = false;
    // The cleared flag is written out as well. Otherwise a true left in the saved profile could
    // pass the check below without the tap having saved anything.
    user->writeFile();
    auto* story = dynamic_cast<ZimbleStory*>(pushOverMenu(ZimbleStory::scene(StoryMain)));
    ASSERT_NE(story, nullptr);
    // With the frame run when the story was pushed this makes 12 frames, or 0.2 s. The next panel
    // waits until 1.5 s, so the tap comes while the story is still being shown.
    world::frames(11);  // 0.2 s in: only the first panel moves
    const eng::Node* first = story->children().front().get();
    // Between its start at 480 and its rest at 160, so the first panel is caught in the middle of
    // its move.
    EXPECT_LT(first->position().x, 480);
    EXPECT_GT(first->position().x, 160);
    world::playedEffects();

    // Two fingers that lift in the same frame close it once.
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    // The two touches have different ids and both are down before either lifts, so each is a
    // complete tap of its own. The first closes the story; the second must add neither a click nor
    // another pop, which would take the menu away.
    touches.touchBegan(901, {40, 60});
    touches.touchBegan(902, {250, 400});
    touches.touchEnded(901, {40, 60});
    touches.touchEnded(902, {250, 400});
    EXPECT_EQ(world::playedEffects(), std::vector<std::string>{"sound/click.mp3"});
    EXPECT_TRUE(user->watchedStory);
    EXPECT_TRUE(panels::savedProfile()["watchedStory"].asBool());
    world::frames(1);
    EXPECT_EQ(eng::Director::shared().sceneStackDepth(), 1);
    EXPECT_NE(dynamic_cast<ZimbleMenu*>(panels::runningScreen()), nullptr);
    // The user object is shared with the tests that follow, so the flag set by the tap is cleared
    // again.
    user->watchedStory = false;
}

// The back key asks to quit over either screen; answering no keeps the screen, and the tap on
// "no" does not count as the tap that closes the story.
TEST(PictureScreens, BackKeyAsksToQuitAndNoKeepsTheScreen) {
    // Both screens go through the same steps, and a row differs just in how it makes its scene.
    struct Case {
        const char* name;
        eng::RefPtr<eng::Scene> (*make)();
    };
    const Case cases[] = {{"tutorial", [] { return ZimbleTutorial::scene(); }},
                          {"story", [] { return ZimbleStory::scene(StoryMain); }}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        world::reset();
        // Closing the story with a tap would set this flag, so starting from false lets the last
        // check show that the tap on no was not passed on.
        ZimbleUser::sharedUser()->watchedStory = false;
        // Both screens are handled through this one class, which gives access to the quit question
        // they share.
        auto* screen = dynamic_cast<ZimbleRankLayer*>(pushOverMenu(k.make()));
        ASSERT_NE(screen, nullptr);
        eng::Director::shared().keypadDispatcher().dispatchBack();
        ASSERT_NE(screen->quitBoard, nullptr);
        const std::vector<std::string> calls = world::platformCalls();
        // Asking to quit requests this advertisement once. An exact count also catches a key press
        // that was handled twice.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "showFullAds(gameexit)"), 1);
        tap({125, 236});  // no
        EXPECT_EQ(screen->quitBoard, nullptr);
        // A pop would take effect on a later frame, so one is run before checking that the screen
        // is still there.
        world::frames(1);
        EXPECT_EQ(panels::runningScreen(), screen);
        EXPECT_FALSE(ZimbleUser::sharedUser()->watchedStory);
    }
}

TEST(PictureScreens, DumpShowsThePageAndThePanels) {
    world::reset();
    ZimbleTutorial* tutorial = openTutorial();
    ASSERT_NE(tutorial, nullptr);
    // Three taps lead from page 1 to page 4, where the dump must also report next as hidden.
    tap(panels::kTutorialNext);
    tap(panels::kTutorialNext);
    tap(panels::kTutorialNext);
    Json::Value out = dumpNode(tutorial);
    EXPECT_EQ(out["class"].asString(), "ZimbleTutorial");
    EXPECT_EQ(out["page"].asInt(), 4);
    EXPECT_EQ(out["picture"].asString(), "tutorial/tutorial_4.png");
    EXPECT_FALSE(out["nextVisible"].asBool());
    EXPECT_EQ(out["text1"].asString(), text("tutorial.text.4.1"));

    world::reset();
    auto* story = dynamic_cast<ZimbleStory*>(pushOverMenu(ZimbleStory::scene(StoryMain)));
    ASSERT_NE(story, nullptr);
    // The same variable is used again, replaced as a whole, so no field of the tutorial's dump
    // remains for the checks on the story.
    out = dumpNode(story);
    EXPECT_EQ(out["storyType"].asInt(), 1);
    ASSERT_EQ(out["panels"].size(), 4u);
    // The array counts from 0 and the pictures from 1, so index 3 is the fourth panel.
    EXPECT_EQ(out["panels"][3].asString(), "story/story1_4.png");
}

}  // namespace
