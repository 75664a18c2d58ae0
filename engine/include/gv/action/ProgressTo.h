// Fills a progress bar (any node that is a ProgressTarget) to a percentage.
#pragma once

#include "gv/action/Action.h"

namespace gv {

class ProgressTarget {
 public:
  virtual ~ProgressTarget() = default;
  virtual float getPercentage() const = 0;
  virtual void setPercentage(float percentage) = 0;
};

class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(double seconds, float percentage);
  void start(Node* target) override;
  void update(float progress) override;

 private:
  ProgressTo(double seconds, float percentage) : ActionInterval(seconds), end_(percentage) {}
  float end_;
  float start_ = 0;
  ProgressTarget* bar_ = nullptr;
};

}  // namespace gv
