#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "Classes/ZimbleScene.h"
#include "engine/base/types.h"

class ZimbleHead;

// A dead board: no line, and no swap of two neighbours makes one.
extern const char* const kDeadBoard;
// The dead board with (2, 1) made a 3: the only move whose own piece makes a line is (0, 2)
// down, into a run of three along row 1.
extern const char* const kOneMoveBoard;

// The headless world the game tests run in: the design resolution, the art (the built sheets,
// or stand-in frames when the art is not built), a scratch writable directory, the silent
// audio backend and a fresh director for each test.
namespace world {

// Resets the director and the recorded calls, sets the frame size (pixels) and the 320 x 512
// design resolution. Called by every test before anything else.
void reset(float frameWidth = 320, float frameHeight = 512);
// Runs a new game of `mode` as the running scene and returns its layer once the game has left
// its opening freeze (its first frame) and takes touches.
ZimbleScene* startGame(tagGameMode mode);
// Advances the headless clock by `count` frames of 1/60 s.
void frames(int count);
// Runs frames until no piece on the board moves (at most `limit` frames).
void settle(ZimbleScene* game, int limit = 240);

// A text board of alternating 6 and 7 (no line) with `kind` at the given (column, row) cells.
std::string shapeBoard(const std::vector<std::pair<int, int>>& cells, int kind = 1);
// The centre of cell (c, r) on screen.
eng::Vec2 cellCentre(int c, int r);
// Sets the board from the text form of the script's `board` command; fails the test if the
// text is malformed.
void setBoard(ZimbleScene* game, const std::string& rows);
// The board's kinds as text in the same form (empty cells as "."), for messages.
std::string boardText(const ZimbleScene* game);
// Whether any piece lies in a line of three or more.
bool hasLine(ZimbleScene* game);

// Profile fields the tests change, back to a new profile's values.
void resetProfile();
// Effect files played since the last call.
std::vector<std::string> playedEffects();
// Platform calls made since the last call, as "name(arg, ...)".
std::vector<std::string> platformCalls();
// Full path of the profile file in the scratch writable directory.
std::string profilePath();

}  // namespace world
