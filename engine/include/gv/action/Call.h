// Runs a function once, the moment it is reached.
#pragma once

#include <functional>

#include "gv/action/Action.h"

namespace gv {

class Call : public ActionInstant {
 public:
  static Call* create(std::function<void()> function);

 protected:
  void execute() override;

 private:
  explicit Call(std::function<void()> function) : function_(std::move(function)) {}
  std::function<void()> function_;
};

}  // namespace gv
