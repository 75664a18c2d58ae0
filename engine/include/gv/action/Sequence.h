// Elements one after another; see the timing rules in Action.h.
#pragma once

#include <initializer_list>
#include <vector>

#include "gv/action/Action.h"
#include "gv/base/RefPtr.h"

namespace gv {

class Sequence : public FiniteTimeAction {
 public:
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

  void start(Node* target) override;
  void step(double dt) override;
  void stop() override;

 private:
  explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
  // Owning handles, since factories autorelease what they return: without them the elements could
  // be destroyed at the frame's end, before the sequence reaches them.
  std::vector<RefPtr<FiniteTimeAction>> actions_;
  // Index into actions_; in an empty sequence even 0 is out of range.
  size_t current_ = 0;
  bool stepped_ = false;
};

}  // namespace gv
