/*
 * Builds counted board cells from coordinates taken as given, without range checks.
 */
#include "Classes/ZimbleCoor.h"

ZimbleCoor::ZimbleCoor(int x, int y) : x(x), y(y) {}

eng::RefPtr<ZimbleCoor> ZimbleCoor::create(int x, int y) { return eng::makeRef<ZimbleCoor>(x, y); }
