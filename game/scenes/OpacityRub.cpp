/*
 * Fades a list of layers step by step as a tool's box meets them, then tests how far they have
 * got. No progress is stored: each test reads the nodes' current opacity, so changes made
 * elsewhere count too.
 */
#include "scenes/OpacityRub.h"

#include <algorithm>

#include "gv/node/Node.h"

namespace {
constexpr int kClear = 0;
constexpr int kFull = 255;
}  // namespace

OpacityRub::Move OpacityRub::move(const gv::Rect& toolBox) {
  Move result;
  for (const Layer& layer : layers_) {
    if (layer.node == nullptr) continue;
    const gv::Rect target = layer.target != nullptr ? layer.target->getBoundingBox() : layer.area;
    if (!toolBox.intersectsRect(target)) continue;
    result.over = true;
    const int now = layer.node->getOpacity();
    // A stop of 0 or more replaces the natural end. For Off with stop 8, opacity 9 steps to 8 and
    // then stays, since 8 > 8 is false.
    const int stop = layer.stop >= 0 ? layer.stop : (way_ == Way::Off ? kClear : kFull);
    const bool beyond = way_ == Way::Off ? now > stop : now < stop;
    if (beyond) layer.node->setOpacity(uint8_t(std::clamp(now + int(way_), kClear, kFull)));
  }
  result.passed = passed();
  return result;
}

bool OpacityRub::layerPassed(const Layer& layer) const {
  // A null node counts as passed, because move() can't step it and it would block the rub for
  // good.
  if (layer.node == nullptr) return true;
  const int now = layer.node->getOpacity();
  return way_ == Way::Off ? now <= threshold_ : now >= threshold_;
}

bool OpacityRub::passed() const {
  return std::all_of(layers_.begin(), layers_.end(),
                     [this](const Layer& layer) { return layerPassed(layer); });
}

bool OpacityRub::allBelow(int opacity) const {
  return std::all_of(layers_.begin(), layers_.end(), [opacity](const Layer& layer) {
    return layer.node == nullptr || layer.node->getOpacity() < opacity;
  });
}

int OpacityRub::opacity(size_t layer) const {
  // at() throws std::out_of_range for an index past the layers.
  const gv::Node* node = layers_.at(layer).node;
  return node != nullptr ? node->getOpacity() : 0;
}

void OpacityRub::finish() {
  for (const Layer& layer : layers_) {
    if (layer.node != nullptr) layer.node->setOpacity(way_ == Way::Off ? kClear : kFull);
  }
}
