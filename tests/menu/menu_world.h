#pragma once

#include <string>

#include "Classes/ZimbleMenu.h"
#include "engine/base/types.h"
#include "tests/game/game_world.h"

class ZimbleItem;

// The menu tests' helpers on top of the game tests' world.
namespace menu_world {

// Tap points of the menu's buttons and of the shop's rows (design points).
inline const eng::Vec2 kClassic{80, 206}, kBlitz{240, 206}, kMoreGames{80, 141}, kLikeUs{240, 141},
    kOptions{55, 89}, kFacebook{125, 89}, kWeibo{195, 89}, kTutorial{265, 89};
// Item button and add button of item `i` (1..3).
eng::Vec2 itemPoint(int i);
eng::Vec2 addPoint(int i);

// Resets the world, gives the profile `coins` and a watched story (unless told otherwise),
// runs a new menu and returns it after its first frame.
ZimbleMenu* startMenu(int coins = 0, bool watchedStory = true);
// The shop inside the menu's item panel.
ZimbleItem* shopOf(ZimbleMenu* menu);
// A whole tap (down and up) at `point`, then one frame.
void tap(eng::Vec2 point);
// The running scene's screen layer (child with tag 0), or null.
eng::Node* runningLayer();
// The profile file's text, empty when there is none.
std::string profileText();

}  // namespace menu_world
