#pragma once

#include <string>
#include <vector>

#include "engine/base/types.h"

class ZimbleScene;

// What the playing bot (and the board fuzzer) know of a running board: the swaps the board's
// own look-ahead calls legal, and the checks a board at rest must pass.
namespace autoplay {

// A swap of the piece in cell (c, r) with its neighbour in `direction` (0 up, 1 right,
// 2 down, 3 left).
struct Swap {
    int c = 0, r = 0, direction = 0;
};

// Swaps of two resting, unpaired neighbours that make a line (or fire a golden piece).
std::vector<Swap> legalSwaps(ZimbleScene* game);
// Every swap of two resting, unpaired neighbours, legal or not.
std::vector<Swap> anySwaps(ZimbleScene* game);
// The centre of cell (c, r), design points.
eng::Vec2 cellCentre(const ZimbleScene* game, int c, int r);

// Faults of a board whose every cell holds a resting piece (allReady): each piece knows its
// cell, has that cell's centre as home and stands there, the focused piece is on the board.
// With `quiet` (no input for a long while) also: no piece other than the 64 in the batch.
// Empty when none.
std::string restFaults(ZimbleScene* game, bool quiet);

}  // namespace autoplay
