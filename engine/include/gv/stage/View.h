// The surface the game draws on: its size in device pixels (the frame size) and the design
// resolution stretched over it. Exact fit stretches both axes independently, so the
// design area always covers the whole surface, distorted rather than letter-boxed.
#pragma once

#include <string>

#include "gv/base/Geometry.h"

namespace gv {

enum class ResolutionPolicy { ExactFit };

class View {
 public:
  View(std::string name, Size frameSize) : name_(std::move(name)), frameSize_(frameSize) {}

  const std::string& getName() const { return name_; }
  Size getFrameSize() const { return frameSize_; }
  void setFrameSize(Size size) { frameSize_ = size; }
  void setDesignResolution(Size design, ResolutionPolicy policy) {
    design_ = design;
    policy_ = policy;
  }
  Size getDesignResolution() const { return design_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // Device pixels per design unit, per axis.
  float getScaleX() const { return frameSize_.width / design_.width; }
  float getScaleY() const { return frameSize_.height / design_.height; }
  // Window pixels (origin top left) to design units (origin bottom left).
  Vec2 pixelToDesign(Vec2 pixel) const {
    return {pixel.x / getScaleX(), (frameSize_.height - pixel.y) / getScaleY()};
  }
  Vec2 designToPixel(Vec2 design) const {
    return {design.x * getScaleX(), frameSize_.height - design.y * getScaleY()};
  }

 private:
  std::string name_;
  Size frameSize_;
  Size design_{640, 960};
  ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

}  // namespace gv
