#include "gv/action/Call.h"

#include "gv/base/RefPtr.h"

namespace gv {

Call* Call::create(std::function<void()> function) {
  auto* call = new Call(std::move(function));
  call->autorelease();
  return call;
}

void Call::execute() {
  if (!function_) return;
  // Retained: the function may stop this action, which must outlive its own captures.
  RefPtr<Call> self(this);
  function_();
}

}  // namespace gv
