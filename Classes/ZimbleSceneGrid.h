#pragma once

// The board rules of the game scene as plain code over a grid of pieces, so that they can run
// (and be tested) without drawing anything. A grid is anything where `grid[c][r]` gives a
// pointer to the piece in column c, row r (null for an empty cell); a piece has the fields
// `type`, `specialType`, `moveState`, `exchangeHead` and `matched` of a board piece.
// ZimbleScene's line counts, look-ahead and dead-board test call these with its `heads`.
namespace zimble_grid {

constexpr int kColumns = 8;
constexpr int kRows = 8;
constexpr int kGolden = 103;

// Direction codes: 0 up, 1 right, 2 down, 3 left.
constexpr int kColumnStep[4] = {0, 1, 0, -1};
constexpr int kRowStep[4] = {1, 0, -1, 0};

constexpr bool onBoard(int c, int r) { return c >= 0 && c < kColumns && r >= 0 && r < kRows; }
constexpr bool isDirection(int d) { return d >= 0 && d < 4; }
constexpr int opposite(int d) { return (d + 2) % 4; }
// Whether a move from (c, r) in `d` stays on the board.
constexpr bool staysOnBoard(int c, int r, int d) {
    return isDirection(d) && onBoard(c + kColumnStep[d], r + kRowStep[d]);
}

// Pieces of kind `type` met walking from (c, r) (exclusive) by (dc, dr) until an empty cell,
// another kind or (unless includeMoving) a piece that is not at rest.
template <class Grid>
int runFrom(const Grid& grid, int c, int r, int dc, int dr, int type, bool includeMoving) {
    int n = 0;
    for (int x = c + dc, y = r + dr; onBoard(x, y); x += dc, y += dr) {
        auto* p = grid[x][y];
        if (!p || (!includeMoving && p->moveState != 0) || p->type != type) break;
        ++n;
    }
    return n;
}

// Other pieces in the horizontal run through (c, r) of kind `type` when the run reaches three,
// else 0: 2 for a run of 3, 3 for a run of 4, ...
template <class Grid>
int lineCountX(const Grid& grid, int c, int r, int type, bool includeMoving) {
    int n = runFrom(grid, c, r, -1, 0, type, includeMoving) +
            runFrom(grid, c, r, 1, 0, type, includeMoving);
    return n >= 2 ? n : 0;
}

// The same along the column.
template <class Grid>
int lineCountY(const Grid& grid, int c, int r, int type, bool includeMoving) {
    int n = runFrom(grid, c, r, 0, -1, type, includeMoving) +
            runFrom(grid, c, r, 0, 1, type, includeMoving);
    return n >= 2 ? n : 0;
}

// Above 0 when the piece at (c, r) lies in a line; 103 for a golden piece that was swapped.
template <class Grid>
int anyCancel(const Grid& grid, int c, int r, bool includeMoving) {
    auto* p = grid[c][r];
    if (!p) return 0;
    if (p->specialType == kGolden && p->matched) return kGolden;
    return lineCountX(grid, c, r, p->type, includeMoving) +
           lineCountY(grid, c, r, p->type, includeMoving);
}

// Whether the clearing pass has anything to do: a resting piece in a line (a run of three or
// more resting pieces of one kind along a row or a column), a resting golden piece that was
// swapped, or a piece marked for removal (move state 3). Each piece is read once, where
// asking anyCancel of every piece walks each run once per member.
template <class Grid>
bool clearingWork(const Grid& grid) {
    // Each cell's kind if its piece rests, else a value of its own that no kind equals.
    long long kinds[kColumns][kRows];
    constexpr long long kNotResting = 1LL << 40;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            auto* p = grid[c][r];
            kinds[c][r] = kNotResting + c * kRows + r;
            if (!p) continue;
            if (p->moveState == 3) return true;
            if (p->moveState != 0) continue;
            if (p->specialType == kGolden && p->matched) return true;
            kinds[c][r] = p->type;
        }
    }
    // Bit c * 8 + r: the cell and its right (up) neighbour rest with one kind. Three in a row
    // are two such pairs side by side.
    static_assert(kColumns * kRows <= 64);
    unsigned long long right = 0, up = 0;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            const unsigned long long bit = 1ULL << (c * kRows + r);
            if (c + 1 < kColumns && kinds[c][r] == kinds[c + 1][r]) right |= bit;
            if (r + 1 < kRows && kinds[c][r] == kinds[c][r + 1]) up |= bit;
        }
    }
    return (right & (right >> kRows)) != 0 || (up & (up >> 1)) != 0;
}

// The special piece that a line shape leaves: 103 for a run of exactly 5, 102 for a crossing
// of a row and a column, 101 for a run of exactly 4, else -1.
constexpr int findKelboType(int rowCount, int columnCount) {
    if (rowCount == 4 || columnCount == 4) return 103;
    if (rowCount > 1 && columnCount > 1) return 102;
    if (rowCount == 3 || columnCount == 3) return 101;
    return -1;
}

// Line count that the piece at (c, r) would have after moving one cell in `direction` while
// a piece of `otherType` takes its old cell. The caller keeps the move on the board. A golden
// piece answers 103 (it fires with any neighbour).
template <class Grid>
int predictAnyCancel(const Grid& grid, int c, int r, int direction, int otherType,
                     bool includeMoving) {
    auto* piece = grid[c][r];
    if (piece->specialType > 102) return piece->specialType;
    // The board as it would be: the other piece in this one's old cell; empty and (unless
    // asked for) moving cells match nothing. Read where the runs look, never copied whole:
    // the dead-board check asks this for every piece and direction, every frame at rest.
    auto kind = [&](int x, int y) {
        if (x == c && y == r) return otherType;
        auto* p = grid[x][y];
        return (!p || (!includeMoving && p->moveState != 0)) ? -1 : p->type;
    };
    int nc = c + kColumnStep[direction];
    int nr = r + kRowStep[direction];
    int t = piece->type;
    auto run = [&](int dc, int dr) {
        int n = 0;
        for (int x = nc + dc, y = nr + dr; onBoard(x, y) && kind(x, y) == t; x += dc, y += dr) {
            ++n;
        }
        return n;
    };
    int h = run(-1, 0) + run(1, 0);
    int v = run(0, -1) + run(0, 1);
    return (h < 2 ? 0 : h) + (v < 2 ? 0 : v);
}

// Whether some swap of the piece at (c, r) with a neighbour makes a line (only its own move
// counts with `ownMoveOnly`). An empty neighbour ends the search with no.
template <class Grid>
bool predictCancelAllDirect(const Grid& grid, int c, int r, bool ownMoveOnly) {
    auto* piece = grid[c][r];
    if (piece->specialType == kGolden) return true;
    for (int d = 0; d < 4; ++d) {
        if (!staysOnBoard(c, r, d)) continue;
        int nc = c + kColumnStep[d];
        int nr = r + kRowStep[d];
        auto* other = grid[nc][nr];
        if (!other) return false;
        int a = predictAnyCancel(grid, c, r, d, other->type, false);
        int b = ownMoveOnly ? 0 : predictAnyCancel(grid, nc, nr, opposite(d), piece->type, false);
        if (a > 0 || b > 0) return true;
    }
    return false;
}

// True when every cell holds a resting, unpaired piece and no swap makes a line.
template <class Grid>
bool isNoMoreMove(const Grid& grid) {
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            auto* p = grid[c][r];
            if (!p || p->moveState != 0 || p->exchangeHead) return false;
            if (predictCancelAllDirect(grid, c, r, false)) return false;
        }
    }
    return true;
}

}  // namespace zimble_grid
