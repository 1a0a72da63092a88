/*
 * Records the target on start; stop clears it but keeps originalTarget_.
 */
#include "engine/actions/action.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

}  // namespace eng
