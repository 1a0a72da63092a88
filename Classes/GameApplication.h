#pragma once

#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/platform/application.h"

// A set of art: the screen size it was drawn for (pixels) and its asset folder.
struct Resource {
    eng::Size size;
    char directory[100];
};

extern const Resource smallResource;   // 320 x 480, "image"
extern const Resource mediumResource;  // 640 x 960, "imagehd"
// The design resolution in points: zero until launch, then 320 x 512.
extern eng::Size designResolutionSize;

// The art folders and content scale factor chosen for a screen.
struct ArtSet {
    std::vector<std::string> searchPaths;  // without the trailing "config"
    float contentScaleFactor = 1;
};

// The game's application object: sets up the display, the asset folders, the sprite sheets
// and the profile's volumes at launch, then runs the main menu.
class GameApplication : public eng::Application {
  public:
    bool applicationDidFinishLaunching() override;
    // Pauses a game in progress, saves the profile and stops frames and sounds.
    void applicationDidEnterBackground() override;
    // Starts frames and sounds again; nothing is reloaded.
    void applicationWillEnterForeground() override;

    // High-density art first on screens whose longer side exceeds 480 pixels.
    static ArtSet chooseArtSet(float longerLen, eng::Size design);
};
