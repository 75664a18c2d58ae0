#include "gv/action/CallWithData.h"

#include "gv/node/Node.h"

namespace gv {

CallWithData* CallWithData::create(Selector selector, Ref* data) {
  auto* call = new CallWithData(selector, data);
  call->autorelease();
  return call;
}

void CallWithData::execute() {
  Node* target = getTarget();
  if (target == nullptr || selector_ == nullptr) return;
  // Held across the call: the member may stop this action or release its own node.
  RefPtr<CallWithData> self(this);
  RefPtr<Node> keep(target);
  (target->*selector_)(target, data_.get());
}

}  // namespace gv
