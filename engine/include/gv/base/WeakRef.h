// A reference that does not keep its object alive and reads null once the object is gone.
// Answers that may outlive their asker (HTTP completions, download reports) hold their
// target through one, so a screen replaced before the answer came is never called.
//
// Reading (get, lock) belongs to the main thread, like the object itself; copying and
// destroying a WeakRef is safe on any thread, so a worker may carry one inside a task.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "gv/base/Ref.h"
#include "gv/base/RefPtr.h"

namespace gv {

template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* object)  // NOLINT(google-explicit-constructor): made from a pointer like RefPtr
      : anchor_(object != nullptr ? object->weakAnchor() : nullptr) {}

  T* get() const { return anchor_ ? static_cast<T*>(anchor_->object) : nullptr; }
  // A strong reference for the length of a call, so the object survives what the call does.
  RefPtr<T> lock() const { return RefPtr<T>(get()); }
  bool expired() const { return get() == nullptr; }
  explicit operator bool() const { return get() != nullptr; }

 private:
  std::shared_ptr<detail::WeakAnchor> anchor_;
};

// A call-back that calls `method` on `target` while it lives and does nothing once it is
// gone. The target is retained for the length of each call.
template <class T, class... Args>
std::function<void(Args...)> weakCallback(T* target, void (T::*method)(Args...)) {
  return [weak = WeakRef<T>(target), method](Args... args) {
    if (RefPtr<T> alive = weak.lock()) (alive.get()->*method)(std::forward<Args>(args)...);
  };
}

// The same for a target owned by shared_ptr (a process-wide service that is not an engine
// object): the call-back does nothing once the last owner let go.
template <class T, class... Args>
std::function<void(Args...)> weakCallback(const std::shared_ptr<T>& target,
                                          void (T::*method)(Args...)) {
  return [weak = std::weak_ptr<T>(target), method](Args... args) {
    if (std::shared_ptr<T> alive = weak.lock()) (alive.get()->*method)(std::forward<Args>(args)...);
  };
}

}  // namespace gv
