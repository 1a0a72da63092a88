#pragma once

#include <vector>

#include "engine/input/touch.h"

namespace eng {

// Hands the phone's keys to every registered receiver, in order of registration. Receivers
// added during a dispatch get the next key; removed ones get nothing more at once.
class KeypadDispatcher {
  public:
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAll();
    bool hasDelegate(KeypadDelegate* delegate) const;
    size_t delegateCount() const;

    void dispatchBack();
    void dispatchMenu();

  private:
    struct Entry {
        KeypadDelegate* delegate;
        bool removed = false;
    };
    template <class Fn>
    void dispatch(Fn fn);
    void purge();

    std::vector<Entry> entries_, pending_;
    int dispatching_ = 0;
};

}  // namespace eng
