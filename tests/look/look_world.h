#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/base/types.h"

namespace eng {
class Node;
class Texture2D;
}  // namespace eng

// What the look tests need besides the game tests' world: the game launched at 1 or 2 pixels
// per point, what each node draws (as visible points in design space) and rendered pictures.
namespace look {

// The two densities the game ships art for.
inline constexpr int kDensities[] = {1, 2};

// Launches the game as the phone would on a 320 x 480 (density 1) or 640 x 1024 (density 2)
// screen: the art folder, the content scale and the sheets of that density. False if the art
// of that density is not built.
bool launchAt(int density);

// One opaque texel of a drawn picture, at its place on the screen in design points.
struct VisiblePoint {
    eng::Vec2 at;
    std::string node;  // frame or file name of the node that drew it
};

// What a subtree draws this frame: every texel whose alpha (times the node's opacity) is at
// least `minAlpha`, mapped to design points. Hidden nodes and their children draw nothing.
std::vector<VisiblePoint> visiblePoints(eng::Node* root, int minAlpha = 24);
// Visible points of `root` alone (not its children).
std::vector<VisiblePoint> ownVisiblePoints(eng::Node* node, int minAlpha = 24);

// The running scene drawn into a new RGBA picture of 320 x 512 design points at `scale`
// pixels per point, as a window of that size shows it (the caller frees it).
SDL_Surface* render(eng::Node* scene, float scale);

// With ZIMBLE_LOOK_SHOTS set to a folder, writes `picture` there as NAME.png, for review.
void keepShot(SDL_Surface* picture, const std::string& name);
// The same for the running scene rendered at `scale`.
void keepShot(eng::Node* scene, float scale, const std::string& name);

// Mean colour of the pixels inside the design rectangle `r` of a rendered picture.
struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb meanColour(SDL_Surface* picture, float scale, const eng::Rect& r);

// Pixels that differ between two pictures of the same size inside the design rectangle `r`.
int differingPixels(SDL_Surface* a, SDL_Surface* b, float scale, const eng::Rect& r);

}  // namespace look
