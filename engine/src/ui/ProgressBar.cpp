/*
 * Draws the filled part of a sprite's picture as one quad. draw turns the percentage into a
 * visible range for each axis, cuts that piece from the sprite's texture rectangle and places it
 * at its own offset. The sprite is not drawn itself; it lends its texture, tint, opacity and blend
 * mode.
 */
#include "gv/ui/ProgressBar.h"

#include <algorithm>
#include <utility>

namespace gv {

namespace {

// The part of one axis (0..1) that shows: all of it when the axis does not change, else
// the filled fraction, growing out of the midpoint.
std::pair<float, float> shownRange(float fraction, float midpoint, float rate) {
  rate = std::clamp(rate, 0.0f, 1.0f);
  midpoint = std::clamp(midpoint, 0.0f, 1.0f);
  const float shown = fraction * rate + (1 - rate);
  // A fraction of 0.25 at rate 1 gives 0.375 to 0.625 around midpoint 0.5, and 0 to 0.25 from
  // midpoint 0. Rate 0 gives the whole axis.
  return {midpoint - shown * midpoint, midpoint + shown * (1 - midpoint)};
}

}  // namespace

ProgressBar* ProgressBar::create(Sprite* sprite) {
  ProgressBar* bar = createAutoreleased<ProgressBar>();
  if (bar != nullptr) bar->setSprite(sprite);
  return bar;
}

bool ProgressBar::setUp() {
  setAnchorPoint({0.5f, 0.5f});
  return Node::setUp();
}

void ProgressBar::setSprite(Sprite* sprite) {
  sprite_ = sprite;
  // The size is taken once, so a sprite resized later must be set again.
  setContentSize(sprite != nullptr ? sprite->getContentSize() : Size{});
}

void ProgressBar::setPercentage(float percentage) {
  percentage_ = std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressBar::draw(DrawList& list, const AffineTransform& nodeToWorld) {
  if (!sprite_ || sprite_->getTexture() == nullptr) return;
  const float fraction = percentage_ / 100;
  const auto [x0, x1] = shownRange(fraction, midpoint_.x, changeRate_.x);
  const auto [y0, y1] = shownRange(fraction, midpoint_.y, changeRate_.y);
  // Empty at 0 percent when either axis has rate 1.
  if (x1 <= x0 || y1 <= y0) return;

  const Size size = getContentSize();
  const Rect& picture = sprite_->getTextureRect();
  // Texture rows run top-down while node space runs bottom-up.
  const Rect source(picture.minX() + x0 * picture.size.width,
                    picture.minY() + (1 - y1) * picture.size.height, (x1 - x0) * picture.size.width,
                    (y1 - y0) * picture.size.height);
  // Keeps the piece where it would lie in the full picture.
  AffineTransform offset;
  offset.tx = x0 * size.width;
  offset.ty = y0 * size.height;

  const Color3B own = getDisplayedColor();
  const Color3B tint = sprite_->getColor();
  const Color4B color{uint8_t(own.r * tint.r / 255), uint8_t(own.g * tint.g / 255),
                      uint8_t(own.b * tint.b / 255),
                      uint8_t(getDisplayedOpacity() * sprite_->getOpacity() / 255)};
  list.addQuad(sprite_->getTexture(), source, {(x1 - x0) * size.width, (y1 - y0) * size.height},
               nodeToWorld * offset, color, getGlobalZOrder(), sprite_->getBlendMode());
}

}  // namespace gv
