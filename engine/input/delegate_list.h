#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/base/ref.h"

namespace eng {

// The receivers of one kind of input, safe to change while they are being called: receivers
// added during a call take part from the next one; a removed receiver gets nothing more, even
// within the call in progress; a receiver that is also a Ref is held through its own call.
template <class T>
class DelegateList {
  public:
    void add(T* delegate) {
        if (!delegate || contains(delegate)) return;
        (calling_ ? pending_ : entries_).push_back({delegate});
    }
    void remove(T* delegate) {
        for (auto* list : {&entries_, &pending_})
            for (Entry& e : *list)
                if (e.delegate == delegate) e.removed = true;
        if (!calling_) purge();
    }
    void removeAll() {
        for (auto* list : {&entries_, &pending_})
            for (Entry& e : *list) e.removed = true;
        if (!calling_) purge();
    }
    bool contains(T* delegate) const {
        for (const auto* list : {&entries_, &pending_})
            for (const Entry& e : *list)
                if (!e.removed && e.delegate == delegate) return true;
        return false;
    }
    size_t size() const {
        size_t n = 0;
        for (const auto* list : {&entries_, &pending_})
            for (const Entry& e : *list) n += e.removed ? 0 : 1;
        return n;
    }

    // Calls `fn(receiver)` on each receiver, in order of registration or the newest first,
    // until one call answers true; whether one did.
    template <class Fn>
    bool callUntilTaken(Fn fn, bool newestFirst) {
        ++calling_;
        bool taken = false;
        const size_t n = entries_.size();
        for (size_t k = 0; k < n && !taken; ++k) {
            const size_t i = newestFirst ? n - 1 - k : k;
            if (entries_[i].removed) continue;
            T* d = entries_[i].delegate;
            RefPtr<Ref> keep(dynamic_cast<Ref*>(d));
            taken = fn(d);
        }
        if (--calling_ == 0) purge();
        return taken;
    }

  private:
    struct Entry {
        T* delegate;
        bool removed = false;
    };
    void purge() {
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
        for (const Entry& e : pending_)
            if (!e.removed) entries_.push_back(e);
        pending_.clear();
    }

    std::vector<Entry> entries_, pending_;
    int calling_ = 0;
};

}  // namespace eng
