#pragma once

#include "engine/base/ref.h"

// A board cell: column `x` (0 at the left) and row `y` (0 at the bottom). Reference-counted so
// that two pieces can trade theirs during a swap.
class ZimbleCoor : public eng::Ref {
  public:
    ZimbleCoor(int x, int y);
    // A new cell owned by the returned pointer.
    static eng::RefPtr<ZimbleCoor> create(int x, int y);

    int x;
    int y;
};
