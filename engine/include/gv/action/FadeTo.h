// Changes a node's opacity to a value; FadeIn and FadeOut go to 255 and 0.
#pragma once

#include <cstdint>

#include "gv/action/Action.h"

namespace gv {

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(double seconds, uint8_t opacity);
  void start(Node* target) override;
  void update(float progress) override;

 protected:
  FadeTo(double seconds, uint8_t opacity) : ActionInterval(seconds), end_(opacity) {}

 private:
  uint8_t end_;
  uint8_t start_ = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(double seconds);

 private:
  using FadeTo::FadeTo;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(double seconds);

 private:
  using FadeTo::FadeTo;
};

}  // namespace gv
