#pragma once
// Undo on failure: the action runs when the guard goes out of scope, on an early return or an
// exception alike, unless the work it would undo was completed and the guard released.
#include <utility>

namespace eapack {

template <class F> class TScopeGuard {
public:
  // The action runs from a destructor: it must not throw.
  explicit TScopeGuard(F action) : Action_(std::move(action)) {}
  TScopeGuard(const TScopeGuard &) = delete;
  TScopeGuard &operator=(const TScopeGuard &) = delete;
  ~TScopeGuard() {
    if (Armed_)
      Action_();
  }

  // The work is done: nothing to undo.
  void Release() { Armed_ = false; }

private:
  F Action_;
  bool Armed_ = true;
};

} // namespace eapack
