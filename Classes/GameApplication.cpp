/*
 * Launch is one ordered chain: the view's frame size picks the art, the art gives the scale and
 * the search paths, the paths let the sheets load, and the menu is built last on top of all that.
 * The global design size is filled in on the way and read by the steps after it. Going to the
 * background and coming back mirror each other: one stops frames and sounds, the other starts them
 * again.
 */
#include "Classes/GameApplication.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleUser.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/platform/director.h"
#include "engine/platform/view.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"
#include "jni/ZimbleJni.h"

const Resource smallResource = {{320, 480}, "image"};
const Resource mediumResource = {{640, 960}, "imagehd"};
eng::Size designResolutionSize;

ArtSet GameApplication::chooseArtSet(float longerLen, eng::Size design) {
    const Resource& s = smallResource;
    const Resource& m = mediumResource;
    ArtSet set;
    // With a 320 x 512 design, a longer side of 480 stays with the small art at max(320/320,
    // 480/512) = 1, while 481 takes the large art at max(640/320, 960/512) = 2.
    if (std::max(s.size.width, s.size.height) < longerLen) {
        set.searchPaths = {m.directory, s.directory};
        set.contentScaleFactor =
            std::max(m.size.width / design.width, m.size.height / design.height);
    } else {
        set.searchPaths = {s.directory};
        set.contentScaleFactor =
            std::max(s.size.width / design.width, s.size.height / design.height);
    }
    return set;
}

bool GameApplication::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::shared();
    eng::View* view = director.openGLView();
    // Without a view the longer side is 512, so the large art is chosen.
    eng::Size frame = view ? view->frameSize() : eng::Size(320, 512);
    float longerLen = std::max(frame.width, frame.height);
    eng::log("longerLen %f", longerLen);

    // Our renderer is 2D only: attaching the view is all the projection set-up it needs.
    director.setOpenGLView(view);

    // chooseArtSet divides by this size, so it has to be filled in first.
    designResolutionSize = eng::Size(320, 512);
    eng::log("designResolutionSize %f %f", designResolutionSize.width, designResolutionSize.height);
    if (view) {
        view->setDesignResolutionSize(designResolutionSize.width, designResolutionSize.height,
                                      eng::ResolutionPolicy::ShowAll);
    }

    ArtSet art = chooseArtSet(longerLen, designResolutionSize);
    director.setContentScaleFactor(art.contentScaleFactor);
    std::vector<std::string> paths = art.searchPaths;
    paths.push_back("config");
    eng::FileUtils::shared().setSearchPaths(paths);

    director.setAnimationInterval(1.0 / 60);

    ZimbleUser* user = ZimbleUser::sharedUser();
    eng::AudioEngine::shared().setBackgroundMusicVolume(user->volume);
    eng::AudioEngine::shared().setEffectsVolume(user->sfx);

    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::shared();
    // Pieces and animations look their frames up by name in this cache, so the sheets go in before
    // the first scene is built.
    for (const char* sheet : {"game/images.plist", "game/combo.plist", "game/special.plist",
                              "common/background.plist", "game/level.plist"}) {
        frames.addSpriteFramesWithFile(sheet);
    }

    srand48(static_cast<long>(std::time(nullptr)));

    director.runWithScene(ZimbleMenu::scene());
    showFullAds("gamestart");
    eng::log("Content Scale Factor %f", director.contentScaleFactor());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::log("Exiting Application");
    // A game in progress waits under its pause panel until the player comes back and resumes.
    if (eng::Scene* scene = eng::Director::shared().runningScene()) {
        // The cast gives null when child 0 is not a game, and then nothing is paused.
        if (auto* game = dynamic_cast<ZimbleScene*>(scene->getChildByTag(0))) {
            game->pauseInBackground();
        }
    }
    // Android can end a background process without a further call, so the profile is saved now.
    ZimbleUser::sharedUser()->writeFile();
    eng::Director::shared().stopAnimation();
    eng::AudioEngine::shared().pauseBackgroundMusic();
    eng::AudioEngine::shared().pauseAllEffects();
}

void GameApplication::applicationWillEnterForeground() {
    eng::log("Entering Application");
    eng::Director::shared().startAnimation();
    eng::AudioEngine::shared().resumeBackgroundMusic();
    eng::AudioEngine::shared().resumeAllEffects();
}
