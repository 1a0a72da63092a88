#pragma once

#include "engine/input/delegate_list.h"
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
    DelegateList<KeypadDelegate> delegates_;
};

}  // namespace eng
