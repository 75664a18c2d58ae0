// The small timed actions: wait, moves, scale, rotation, fades, ease, progress.
#include <algorithm>
#include <cmath>

#include "gv/action/EaseCubicInOut.h"
#include "gv/action/FadeTo.h"
#include "gv/action/MoveTo.h"
#include "gv/action/ProgressTo.h"
#include "gv/action/RotateBy.h"
#include "gv/action/ScaleTo.h"
#include "gv/action/Wait.h"
#include "gv/node/Node.h"

namespace gv {

namespace {
template <class T, class... Args>
T* autoreleased(T* action) {
  // The pool takes over the reference from new, so a caller that wants to keep the action must
  // retain it.
  action->autorelease();
  return action;
}
}  // namespace

Wait* Wait::create(double seconds) { return autoreleased(new Wait(seconds)); }

MoveBy* MoveBy::create(double seconds, Vec2 offset) {
  return autoreleased(new MoveBy(seconds, offset));
}

void MoveBy::start(Node* target) {
  ActionInterval::start(target);
  // Both begin equal, so the first update does not mistake the node's starting place for outside
  // movement.
  startPosition_ = previousPosition_ = target->getPosition();
}

void MoveBy::update(float progress) {
  // Whatever moved the node since the last frame is folded into the start, so it stays.
  const Vec2 current = target_->getPosition();
  // Moving by 100 from 0, the node stands at 50 halfway; if something pushes it to 60, the start
  // shifts to 10 and the move ends at 110.
  startPosition_ += current - previousPosition_;
  const Vec2 next = startPosition_ + offset_ * progress;
  target_->setPosition(next);
  previousPosition_ = next;
}

MoveTo* MoveTo::create(double seconds, Vec2 position) {
  return autoreleased(new MoveTo(seconds, position));
}

void MoveTo::start(Node* target) {
  MoveBy::start(target);
  // Worked out here rather than in create, because it depends on where the node stands when the
  // action starts.
  offset_ = end_ - target->getPosition();
}

ScaleTo* ScaleTo::create(double seconds, float scale) {
  return autoreleased(new ScaleTo(seconds, scale, scale));
}
ScaleTo* ScaleTo::create(double seconds, float scaleX, float scaleY) {
  return autoreleased(new ScaleTo(seconds, scaleX, scaleY));
}

void ScaleTo::start(Node* target) {
  ActionInterval::start(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
  target_->setScale(startX_ + (endX_ - startX_) * progress, startY_ + (endY_ - startY_) * progress);
}

RotateBy* RotateBy::create(double seconds, float degrees) {
  return autoreleased(new RotateBy(seconds, degrees));
}

void RotateBy::start(Node* target) {
  ActionInterval::start(target);
  startRotation_ = target->getRotation();
}

void RotateBy::update(float progress) {
  // Measured from the angle at start, so unlike MoveBy a rotation set by others during the run is
  // overwritten.
  target_->setRotation(startRotation_ + degrees_ * progress);
}

FadeTo* FadeTo::create(double seconds, uint8_t opacity) {
  return autoreleased(new FadeTo(seconds, opacity));
}
FadeIn* FadeIn::create(double seconds) { return autoreleased(new FadeIn(seconds, 255)); }
FadeOut* FadeOut::create(double seconds) { return autoreleased(new FadeOut(seconds, 0)); }

void FadeTo::start(Node* target) {
  ActionInterval::start(target);
  start_ = target->getOpacity();
}

void FadeTo::update(float progress) {
  const float value = float(start_) + (float(end_) - float(start_)) * progress;
  // Rounded and clamped before narrowing: a progress above 1 could give 260, which would wrap to 4
  // in a uint8_t.
  target_->setOpacity(uint8_t(std::clamp(std::lround(value), 0L, 255L)));
}

EaseCubicInOut* EaseCubicInOut::create(ActionInterval* inner) {
  // The null check comes first because the constructor reads the inner action's duration.
  return inner == nullptr ? nullptr : autoreleased(new EaseCubicInOut(inner));
}

EaseCubicInOut::EaseCubicInOut(ActionInterval* inner)
    : ActionInterval(inner->getDuration()), inner_(inner) {}

// Two cubic halves meet at 0.5: the first speeds up from 0, the second slows down towards 1.
float EaseCubicInOut::ease(float t) {
  t *= 2;
  if (t < 1) return 0.5f * t * t * t;
  t -= 2;
  return 0.5f * (t * t * t + 2);
}

void EaseCubicInOut::start(Node* target) {
  ActionInterval::start(target);
  // The inner action is started but never stepped here; it moves only through update, so its own
  // elapsed time plays no part.
  inner_->start(target);
}

void EaseCubicInOut::update(float progress) { inner_->update(ease(progress)); }

void EaseCubicInOut::stop() {
  inner_->stop();
  ActionInterval::stop();
}

ProgressTo* ProgressTo::create(double seconds, float percentage) {
  return autoreleased(new ProgressTo(seconds, percentage));
}

void ProgressTo::start(Node* target) {
  ActionInterval::start(target);
  // A node that is no ProgressTarget leaves bar_ null; the action then runs out its time without
  // changing anything.
  bar_ = dynamic_cast<ProgressTarget*>(target);
  start_ = bar_ != nullptr ? bar_->getPercentage() : 0;
}

void ProgressTo::update(float progress) {
  if (bar_ != nullptr) bar_->setPercentage(start_ + (end_ - start_) * progress);
}

}  // namespace gv
