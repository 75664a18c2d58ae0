// Does nothing for a while; the spacer of sequences.
#pragma once

#include "gv/action/Action.h"

namespace gv {

class Wait : public ActionInterval {
 public:
  static Wait* create(double seconds);
  void update(float) override {}

 protected:
  bool endsOnLaterTick() const override { return true; }

 private:
  explicit Wait(double seconds) : ActionInterval(seconds) {}
};

}  // namespace gv
