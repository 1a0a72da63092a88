#pragma once

#include <string>
#include <vector>

#include "Classes/ZimbleScene.h"
#include "tests/game/game_world.h"

class ZimbleHead;

// Games with the flow running: the per-frame step, the opening popup, fixture boards.
namespace flow {

// One cell of a fixture board: column, row and its text ("6", "b6", "c6", "g").
struct Cell {
    int c;
    int r;
    std::string piece;
};

// A board without lines whose only move is at the top right ((5, 6) up makes a run of 7s
// along row 7), with `cells` put over it. Kind 6 never occurs in the background, so shapes of
// 6 line up with nothing else.
std::string board(const std::vector<Cell>& cells = {});
// The 1..7 diagonal background with no move at all (a dead board).
std::string deadBoard();

// A new game of `mode` running its per-frame step. With `playOpening` the opening popup (level
// card or ready popup) is played to its end, so the game runs; otherwise it is still up.
ZimbleScene* startGame(tagGameMode mode, bool playOpening = true);
// Runs frames of 1/60 s until `done` holds (true) or `limit` frames have run (false).
template <class F>
bool runUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        world::frames(1);
    }
    return done();
}
// Empties a cell without paying for its piece.
void takeOut(ZimbleScene* game, int c, int r);
// How many times `file` is in `effects`.
int count(const std::vector<std::string>& effects, const std::string& file);
// Whether the log lines since the last call hold `line`.
bool logged(const std::string& line);
// A seed after which the game's next random draw satisfies `wanted`; the source is seeded
// with it.
void seedSoThat(bool (*wanted)(unsigned));

}  // namespace flow
