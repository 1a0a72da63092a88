// Call-backs, removal, visibility and placing: actions that happen in the frame they're reached.
#include "engine/actions/actions.h"
#include "engine/scene/node.h"

namespace eng {

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    return RefPtr<CallFuncN>::adopt(new CallFuncN(std::move(fn)));
}
// An empty function makes this a no-op; calling an empty std::function would throw
// std::bad_function_call.
void CallFuncN::execute() {
    if (fn_) fn_(target_);
}
// The new action gets its own copy of fn_, so values captured by value are duplicated while
// captured pointers and references still lead to the same objects. target_ is not passed on.
RefPtr<Action> CallFuncN::clone() const { return create(fn_); }

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return RefPtr<CallFunc>::adopt(new CallFunc(std::move(fn)));
}
void CallFunc::execute() {
    if (fn_) fn_();
}
RefPtr<Action> CallFunc::clone() const { return create(fn_); }

RefPtr<RemoveSelf> RemoveSelf::create() { return RefPtr<RemoveSelf>::adopt(new RemoveSelf()); }
// target_ is dereferenced unchecked here, as in Show, Hide and Place, so it must be set before
// execute() runs.
void RemoveSelf::execute() { target_->removeFromParentAndCleanup(true); }
RefPtr<Action> RemoveSelf::clone() const { return create(); }

RefPtr<Show> Show::create() { return RefPtr<Show>::adopt(new Show()); }
void Show::execute() { target_->setVisible(true); }
RefPtr<Action> Show::clone() const { return create(); }

RefPtr<Hide> Hide::create() { return RefPtr<Hide>::adopt(new Hide()); }
void Hide::execute() { target_->setVisible(false); }
RefPtr<Action> Hide::clone() const { return create(); }

RefPtr<Place> Place::create(Vec2 position) { return RefPtr<Place>::adopt(new Place(position)); }
// position_ replaces the node's position instead of being added to it.
void Place::execute() { target_->setPosition(position_); }
RefPtr<Action> Place::clone() const { return create(position_); }

}  // namespace eng
