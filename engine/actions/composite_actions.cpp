// Sequence, Spawn, Repeat and RepeatForever.
#include <algorithm>

#include "engine/actions/actions.h"
#include "engine/base/log.h"

namespace eng {

namespace {

// clone() returns the general Action type, so the copy is cast back; `copy` holds it until the
// returned RefPtr has been built.
RefPtr<FiniteTimeAction> cloneFinite(const FiniteTimeAction* action) {
    RefPtr<Action> copy = action->clone();
    return RefPtr<FiniteTimeAction>(dynamic_cast<FiniteTimeAction*>(copy.get()));
}

std::vector<RefPtr<FiniteTimeAction>> withoutNulls(std::vector<RefPtr<FiniteTimeAction>> parts,
                                                   const char* what) {
    // remove() moves the other parts forward in their order, so {A, null, B} becomes {A, B}. One
    // warning covers all the nulls of a list.
    auto end = std::remove(parts.begin(), parts.end(), RefPtr<FiniteTimeAction>());
    if (end != parts.end()) logWarning("%s: null action skipped", what);
    parts.erase(end, parts.end());
    return parts;
}

std::vector<RefPtr<FiniteTimeAction>> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& in) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    for (const auto& part : in) out.push_back(cloneFinite(part));
    return out;
}

// Called while the base class is initialised, before the parts are moved into parts_.
// Sequence::advance() goes by its parts and not by this sum, so rounding here does not shift the
// timing.
float totalDuration(const std::vector<RefPtr<FiniteTimeAction>>& parts) {
    float sum = 0;
    for (const auto& part : parts) sum += part->duration();
    return sum;
}

float longestDuration(const std::vector<RefPtr<FiniteTimeAction>>& parts) {
    float longest = 0;
    for (const auto& part : parts) longest = std::max(longest, part->duration());
    return longest;
}

}  // namespace

// --- Sequence --------------------------------------------------------------------------------
Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> parts)
    : ActionInterval(totalDuration(parts)), parts_(std::move(parts)) {}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Sequence>::adopt(new Sequence(withoutNulls(std::move(actions), "Sequence")));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    if (!parts_.empty()) {
        // Just the first part starts here. A later one starts when it is reached, so that it reads
        // the position, scale or opacity the part before it left.
        parts_[0]->startWithTarget(target);
        currentStarted_ = true;
    }
}

double Sequence::advance(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    double left = dt;
    while (current_ < parts_.size()) {
        RefPtr<FiniteTimeAction> part = parts_[current_];
        if (!currentStarted_) {
            part->startWithTarget(target_);
            currentStarted_ = true;
        }
        // With parts of 0.5 s and 1 s and a first dt of 0.7, the first part returns 0.2; the next
        // turn of the loop starts the second and steps it by that 0.2.
        left = advanceAction(part, left);
        if (!target_) return 0;  // stopped from within (e.g. a call-back removed the node)
        if (!part->isDone()) return 0;
        part->stop();
        ++current_;
        currentStarted_ = false;
    }
    // An empty sequence gets here in its first step and hands on the whole dt.
    done_ = true;
    return left;
}

void Sequence::stop() {
    if (current_ < parts_.size() && currentStarted_) {
        RefPtr<FiniteTimeAction> part = parts_[current_];
        // Cleared first, so that a stop() reached again from within the part does not stop it
        // twice.
        currentStarted_ = false;
        part->stop();
    }
    ActionInterval::stop();
}

RefPtr<Action> Sequence::clone() const {
    return RefPtr<Sequence>::adopt(new Sequence(cloneAll(parts_)));
}

// --- Spawn -----------------------------------------------------------------------------------
Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> parts)
    : ActionInterval(longestDuration(parts)), parts_(std::move(parts)) {}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Spawn>::adopt(new Spawn(withoutNulls(std::move(actions), "Spawn")));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(parts_.size(), false);
    // All parts start before any is stepped, so they read the same starting state of the target.
    for (auto& part : parts_) part->startWithTarget(target);
}

double Spawn::advance(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    bool all = true;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (finished_[i]) continue;
        RefPtr<FiniteTimeAction> part = parts_[i];
        // Each part gets the whole dt, as they run side by side. Its own leftover is ignored; the
        // time to hand on is measured against the longest part at the end.
        advanceAction(part, dt);
        if (!target_) return 0;
        if (part->isDone()) {
            finished_[i] = true;
            part->stop();
        } else {
            all = false;
        }
    }
    if (!all) return 0;
    done_ = true;
    // With parts of 1 s and 2 s, an elapsed time of 2.2 leaves 0.2.
    return elapsed_ - duration_;
}

void Spawn::stop() {
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (i < finished_.size() && !finished_[i]) {
            finished_[i] = true;
            RefPtr<FiniteTimeAction> part = parts_[i];
            part->stop();
        }
    }
    ActionInterval::stop();
}

RefPtr<Action> Spawn::clone() const { return RefPtr<Spawn>::adopt(new Spawn(cloneAll(parts_))); }

// --- Repeat ----------------------------------------------------------------------------------
Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action ? action->duration() * times : 0), inner_(action), times_(times) {}

RefPtr<Repeat> Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) logWarning("Repeat: null action");
    return RefPtr<Repeat>::adopt(new Repeat(action, times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    count_ = 0;
    current_ = nullptr;
    if (!inner_ || times_ == 0) return;
    // inner_ serves as a pattern to copy and is not started itself, so a restart begins from the
    // same settings.
    current_ = cloneFinite(inner_);
    current_->startWithTarget(target);
}

double Repeat::advance(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // No action or 0 times: done in the first step, with all the time handed on.
    if (!current_) {
        done_ = true;
        return dt;
    }
    double left = dt;
    // With rounds of 0.5 s, 3 times and a dt of 1.2, two rounds end in this call, leaving 0.7 and
    // then 0.2, and the third is stepped by 0.2. A zero-length action runs all its rounds in one
    // call.
    for (;;) {
        RefPtr<FiniteTimeAction> run = current_;
        left = advanceAction(run, left);
        if (!target_) return 0;
        if (!run->isDone()) return 0;
        run->stop();
        if (++count_ >= times_) {
            current_ = nullptr;
            done_ = true;
            return left;
        }
        // Each round runs on a fresh copy and gets the time the last round left over.
        current_ = cloneFinite(inner_);
        current_->startWithTarget(target_);
    }
}

void Repeat::stop() {
    if (RefPtr<FiniteTimeAction> run = current_) {
        current_ = nullptr;
        if (!run->isDone()) run->stop();
    }
    ActionInterval::stop();
}

RefPtr<Action> Repeat::clone() const {
    // The temporary from cloneFinite() lives to the end of the full expression, so inner_ is set
    // before it goes.
    return RefPtr<Repeat>::adopt(new Repeat(inner_ ? cloneFinite(inner_).get() : nullptr, times_));
}

// --- RepeatForever ---------------------------------------------------------------------------
RepeatForever::RepeatForever(FiniteTimeAction* action)
    : ActionInterval(action ? action->duration() : 0), inner_(action) {}

// The duration is that of one round, though the action does not end; parts placed after it in a
// Sequence are not reached.
RefPtr<RepeatForever> RepeatForever::create(FiniteTimeAction* action) {
    if (!action) logWarning("RepeatForever: null action");
    return RefPtr<RepeatForever>::adopt(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = nullptr;
    if (!inner_) return;
    current_ = cloneFinite(inner_);
    current_->startWithTarget(target);
}

double RepeatForever::advance(double dt) {
    elapsed_ += dt;
    // With a null action it idles until stopped. Past this line inner_ is set, as current_ is
    // copied from it.
    if (!current_) return 0;
    double left = dt;
    // A round shorter than the tolerance would never use up time: at most one per frame.
    const bool instant = inner_->duration() <= kEpsilon;
    // Bounds the work of one long frame: time left after 10000 rounds is dropped.
    for (int rounds = 0; rounds < 10000; ++rounds) {
        RefPtr<FiniteTimeAction> run = current_;
        left = advanceAction(run, left);
        if (!target_) return 0;
        if (!run->isDone()) return 0;
        run->stop();
        current_ = cloneFinite(inner_);
        current_->startWithTarget(target_);
        // The next round has already started and waits for the dt of the next frame.
        if (instant || left <= 0) return 0;
    }
    return 0;
}

void RepeatForever::stop() {
    if (RefPtr<FiniteTimeAction> run = current_) {
        current_ = nullptr;
        if (!run->isDone()) run->stop();
    }
    ActionInterval::stop();
}

RefPtr<Action> RepeatForever::clone() const {
    return RefPtr<RepeatForever>::adopt(
        new RepeatForever(inner_ ? cloneFinite(inner_).get() : nullptr));
}

}  // namespace eng
