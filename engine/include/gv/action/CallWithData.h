// Calls a member function of the node it runs on with that node and a data object, the
// moment it is reached. The data is retained until the action goes, so an autoreleased
// value made for the call outlives the frame it was made in.
#pragma once

#include "gv/action/Action.h"
#include "gv/base/RefPtr.h"

namespace gv {

class CallWithData : public ActionInstant {
 public:
  // A member of a Node subclass, cast to this form with static_cast.
  using Selector = void (Node::*)(Node* sender, void* data);
  static CallWithData* create(Selector selector, Ref* data);

 protected:
  void execute() override;

 private:
  CallWithData(Selector selector, Ref* data) : selector_(selector), data_(data) {}
  Selector selector_;
  RefPtr<Ref> data_;
};

}  // namespace gv
