#pragma once

#include <json/value.h>

#include <string>

#include "Classes/ZimbleOption.h"
#include "Classes/ZimbleScene.h"
#include "engine/base/types.h"
#include "tests/game/game_world.h"

namespace eng {
class MenuItemImage;
class Node;
}  // namespace eng

// Taps and looks for the panel and picture screens, on top of the game tests' world.
namespace panels {

// Points of the pause panel's buttons (design 320 x 512).
inline const eng::Vec2 kPause{34, 78};
inline const eng::Vec2 kHint{287, 78};
inline const eng::Vec2 kMusic{188, 236};
inline const eng::Vec2 kSound{238, 236};
inline const eng::Vec2 kRestart{132, 236};
inline const eng::Vec2 kHome{82, 236};
inline const eng::Vec2 kTutorial{238, 291};
inline const eng::Vec2 kResume{82, 291};
// The confirmation's buttons lie over the music toggle and the restart button.
inline const eng::Vec2 kYes = kMusic;
inline const eng::Vec2 kNo = kRestart;
// The tutorial's buttons.
inline const eng::Vec2 kTutorialBack{57, 91};
inline const eng::Vec2 kTutorialNext{263, 91};

// A finger down and up at `at`, between frames.
void tap(eng::Vec2 at);
// A running game of `mode` paused by a tap on its pause button; fails the test when the
// panel does not open.
ZimbleScene* pausedGame(tagGameMode mode);
// The picture a button shows in its normal look, or a sprite's picture ("" for none).
std::string look(const eng::MenuItemImage* item);
std::string picture(const eng::Node* sprite);
// How many children of `parent` are pause or options panels.
int panelCount(const eng::Node* parent);
// The saved profile file, parsed.
Json::Value savedProfile();
// The running scene's screen layer (its child with tag 0).
eng::Node* runningScreen();

}  // namespace panels
