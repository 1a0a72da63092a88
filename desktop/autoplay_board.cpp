/*
 * Scans the 8 x 8 grid of a running game, column by column, to list swaps and to find
 * inconsistencies. Both swap lists come from one template walk that weeds out empty, moving and
 * paired pieces before a predicate decides, so the predicate may use both pieces without null
 * checks. The rest check instead gathers text: it collects the pieces met in the cells into a set,
 * then holds the focused piece and the sprite batch against that set, so the grid walk has to come
 * first.
 */
#include "desktop/autoplay_board.h"

#include <cmath>
#include <set>

#include "Classes/ZimbleCoor.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleScene.h"
#include "engine/scene/sprite_batch_node.h"

namespace autoplay {

namespace {

// Both tables are indexed by direction, and two directions that differ by 2 are opposite:
// direction 1 steps (1, 0), direction 3 steps (-1, 0).
constexpr int kColumnStep[4] = {0, 1, 0, -1};
constexpr int kRowStep[4] = {1, 0, -1, 0};
constexpr float kCell = 40;

bool resting(const ZimbleHead* p) { return p && p->moveState == 0 && !p->exchangeHead; }

std::string where(int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; }

template <class Keep>
std::vector<Swap> swaps(ZimbleScene* game, Keep keep) {
    std::vector<Swap> out;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* p = game->heads[c][r];
            if (!resting(p) || !p->coor) continue;
            // Right and up only: each pair once.
            for (int d : {0, 1}) {
                int nc = c + kColumnStep[d], nr = r + kRowStep[d];
                // Steps 0 and 1 add, so only the upper edge needs a test.
                if (nc > 7 || nr > 7) continue;
                ZimbleHead* n = game->heads[nc][nr];
                if (!resting(n) || !n->coor) continue;
                if (keep(p, d, n)) out.push_back({c, r, d});
            }
        }
    }
    return out;
}

}  // namespace

std::vector<Swap> legalSwaps(ZimbleScene* game) {
    return swaps(game, [game](ZimbleHead* p, int d, ZimbleHead* n) {
        // Either piece may be the one that completes a line, so the neighbour is asked too, moving
        // the opposite way: for d = 1 that is (1 + 2) % 4 = 3.
        return game->predictAnyCancel(p, d, n, false) > 0 ||
               game->predictAnyCancel(n, (d + 2) % 4, p, false) > 0;
    });
}

std::vector<Swap> anySwaps(ZimbleScene* game) {
    return swaps(game, [](ZimbleHead*, int, ZimbleHead*) { return true; });
}

eng::Vec2 cellCentre(const ZimbleScene* game, int c, int r) {
    return game->startingPoint() + eng::Vec2(kCell * float(c), kCell * float(r));
}

std::string restFaults(ZimbleScene* game, bool quiet) {
    std::string faults;
    auto fault = [&faults](const std::string& f) {
        if (!faults.empty()) faults += "; ";
        faults += f;
    };
    std::set<const ZimbleHead*> onBoard;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            const ZimbleHead* p = game->heads[c][r];
            if (!p) {
                fault(where(c, r) + " is empty");
                continue;
            }
            // insert reports false when the same pointer was already met in an earlier cell.
            if (!onBoard.insert(p).second) fault(where(c, r) + " holds a piece of another cell");
            if (!resting(p)) fault(where(c, r) + " is not at rest");
            if (!p->coor || p->coor->x != c || p->coor->y != r)
                fault(where(c, r) + " holds a piece that thinks it is elsewhere");
            eng::Vec2 home = cellCentre(game, c, r);
            // Half a point of slack absorbs float rounding.
            if (std::abs(p->homePosition.x - home.x) > 0.5f ||
                std::abs(p->homePosition.y - home.y) > 0.5f)
                fault(where(c, r) + " has a home away from its cell");
            eng::Vec2 at = p->position();
            if (std::abs(at.x - home.x) > 0.5f || std::abs(at.y - home.y) > 0.5f)
                fault(where(c, r) + " at rest stands at (" + std::to_string(at.x) + ", " +
                      std::to_string(at.y) + ")");
        }
    }
    if (game->focusedHead && !onBoard.count(game->focusedHead))
        fault("the focused piece is not on the board");
    if (quiet && game->pieceBatch) {
        int pieces = 0;
        for (const auto& child : game->pieceBatch->children()) {
            const auto* p = dynamic_cast<const ZimbleHead*>(child.get());
            if (!p) continue;
            ++pieces;
            if (!onBoard.count(p)) fault("a stray piece in the batch");
        }
        if (pieces != 64) fault(std::to_string(pieces) + " pieces in the batch for 64 cells");
    }
    return faults;
}

}  // namespace autoplay
