// A bar that shows part of a sprite: percentage 0..100 of the picture, growing from the
// midpoint along the change rate's axes (midpoint (0, y) with rate (1, 0) fills from the
// left). ProgressTo animates it.
#pragma once

#include "gv/action/ProgressTo.h"
#include "gv/base/RefPtr.h"
#include "gv/node/Sprite.h"

namespace gv {

class ProgressBar : public Node, public ProgressTarget {
 public:
  static ProgressBar* create(Sprite* sprite);
  bool setUp() override;

  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return sprite_.get(); }
  void setMidpoint(Vec2 midpoint) { midpoint_ = midpoint; }
  Vec2 getMidpoint() const { return midpoint_; }
  void setBarChangeRate(Vec2 rate) { changeRate_ = rate; }
  Vec2 getBarChangeRate() const { return changeRate_; }
  float getPercentage() const override { return percentage_; }
  void setPercentage(float percentage) override;

  void draw(DrawList& list, const AffineTransform& nodeToWorld) override;

 private:
  RefPtr<Sprite> sprite_;
  Vec2 midpoint_{0, 0.5f};
  Vec2 changeRate_{1, 0};
  float percentage_ = 0;
};

}  // namespace gv
