/*
 * Implements the screens' shared input gates, node motion and timeline queries. The per-screen
 * gate is a plain member, while the scene-wide one lives in the stage's store, so a change by one
 * screen reaches the others and the sound button. The motion helpers log a missing node, or else
 * hand an action to the node and return before it has finished; iMover instead sets the position
 * at once. Both frame queries share one lookup that logs what is missing.
 */
#include "base/Animations.h"

#include <cmath>
#include <cstdlib>

#include "base/StoredSettings.h"
#include "gv/action/Call.h"
#include "gv/action/EaseCubicInOut.h"
#include "gv/action/MoveBy.h"
#include "gv/action/MoveTo.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/RotateBy.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/node/Scene.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/timeline/Timeline.h"

namespace {

// Leaves actions already running on the node alone and expects the caller to have checked for
// null.
void moveEased(gv::Node* node, gv::Vec2 target, float duration) {
  node->runAction(gv::EaseCubicInOut::create(gv::MoveTo::create(duration, target)));
}

// One eye axis: the share of the way from the eye to the screen's far edge that the touch
// has gone, scaled to maxOffset. An eye on the far edge itself stays at home.
float eyeOffset(float maxOffset, float touch, float eye, float screenEdge) {
  const float divisor = screenEdge - eye;
  if (divisor == 0) return 0;
  // Example for x: with maxOffset 10, an eye at 400 and the edge at 640, a touch at 520 gives 10 *
  // 120 / 240 = 5. A touch at 100 gives -12.5, which is held to -10. The absolute value keeps the
  // limits in order when maxOffset is negative.
  const float limit = std::fabs(maxOffset);
  const float offset = maxOffset * (touch - eye) / divisor;
  return offset > limit ? limit : (offset < -limit ? -limit : offset);
}

// The named animation's frame range, or null with one log line saying what is missing.
const gv::AnimationInfo* findAnimation(gv::Timeline* timeline, const std::string& name,
                                       const char* caller) {
  if (timeline == nullptr) {
    gv::log("Animations", "%s: no timeline for \"%s\"", caller, name.c_str());
    return nullptr;
  }
  const gv::AnimationInfo* info = timeline->getAnimationInfo(name);
  if (info == nullptr) {
    gv::log("Animations", "%s: %s has no animation \"%s\"", caller,
            timeline->getSourceFile().c_str(), name.c_str());
  }
  return info;
}

}  // namespace

Animations::Animations() {
  gv::Stage::get().store().setBool(stored::touchState.key, true);
  secondConstructor();
}

Animations::~Animations() { secondDestructor(); }

// Resets the screen's counters and closes its own gate, so a new screen needs an enableTouch call
// although the stored gate has just been opened.
void Animations::secondConstructor() {
  touchGate = false;
  step = 0;
  subStep = 0;
  itemIndex = 0;
  itemCount = 0;
  completionSound = "completion.mp3";
  selectionSound = "selection.mp3";
}

void Animations::disableTouch() { touchGate = false; }

void Animations::enableTouch(float delay) {
  // Zero opens the gate within this call; another delay opens it from an action on this node. A
  // disableTouch during that wait does not hold: after enableTouch(2), closing at 1 s still ends
  // with an open gate at 2 s.
  if (delay == 0.0f) {
    touchGate = true;
    return;
  }
  runAction(gv::Sequence::create(
      {gv::Wait::create(delay), gv::Call::create([this] { touchGate = true; })}));
}

void Animations::enableTouch() { enableTouch(0.0f); }

void Animations::disableSceneTouch() {
  gv::Stage::get().store().setBool(stored::touchState.key, false);
}

void Animations::enableSceneTouch() {
  gv::Stage::get().store().setBool(stored::touchState.key, true);
}

bool Animations::isSceneTouchEnable() {
  // With nothing stored yet the gate counts as open.
  return gv::Stage::get().store().getBool(stored::touchState.key, true);
}

void Animations::runScene(gv::Scene* scene) {
  if (scene == nullptr) {
    gv::log("Animations", "no scene to change to");
    return;
  }
  gv::Stage::get().replaceScene(scene, kSceneFadeSeconds);
}

void Animations::runWithInterScene(gv::Scene* scene) { runScene(scene); }

void Animations::resetPosition(gv::Node* node, gv::Vec2 position, bool stopFirst) {
  if (node == nullptr) {
    gv::log("Animations", "resetPosition: no node");
    return;
  }
  // Ends an endless shakeNode as well, which would otherwise keep moving the node off its home.
  if (stopFirst) node->stopAllActions();
  node->runAction(gv::Sequence::create(
      {gv::EaseCubicInOut::create(gv::MoveTo::create(kHomeMoveSeconds, position))}));
}

void Animations::resetPosition(gv::Node* node, gv::Vec2 position) {
  resetPosition(node, position, true);
}

void Animations::shakeNode(gv::Node* node, float dx, float dy, float duration) {
  if (node == nullptr) {
    gv::log("Animations", "shakeNode: no node");
    return;
  }
  // The two moves cancel out, so one round takes twice the duration and ends where it began. It
  // repeats until the node's actions are stopped.
  node->runAction(gv::RepeatForever::create(gv::Sequence::create(
      {gv::MoveBy::create(duration, {dx, dy}), gv::MoveBy::create(duration, {-dx, -dy})})));
}

void Animations::iMover(float maxOffset, gv::Node* node, gv::Vec2 home, gv::Vec2 touch) {
  if (node == nullptr) {
    gv::log("Animations", "iMover: no node");
    return;
  }
  node->stopAllActions();
  const gv::Node* parent = node->getParent();
  const gv::Vec2 world =
      parent != nullptr ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
  // A touch level with the eye on either axis gives no direction: the eye stays put.
  if (getQuardent(world, touch) == 0) return;
  // The offset is added to home and not to the present position, so repeated touch moves cannot
  // add up.
  node->setPosition(home.x + eyeOffset(maxOffset, touch.x, world.x, kDesignWidth),
                    home.y + eyeOffset(maxOffset, touch.y, world.y, kDesignHeight));
}

// With a at (100, 100), b at (200, 50) lies to the right with a smaller y and gives 4. The strict
// comparisons leave equal coordinates to the final 0.
int Animations::getQuardent(gv::Vec2 a, gv::Vec2 b) {
  if (a.x < b.x && a.y < b.y) return 1;
  if (a.x > b.x && a.y < b.y) return 2;
  if (a.x > b.x && a.y > b.y) return 3;
  if (a.x < b.x && a.y > b.y) return 4;
  return 0;
}

int Animations::getLastFrame(gv::Timeline* timeline, const std::string& name) {
  if (const gv::AnimationInfo* info = findAnimation(timeline, name, "getLastFrame")) {
    return info->endIndex;
  }
  return timeline != nullptr ? timeline->getCurrentFrame() : 0;
}

int Animations::getAnimationTotalFrames(gv::Timeline* timeline, const std::string& name) {
  const gv::AnimationInfo* info = findAnimation(timeline, name, "getAnimationTotalFrames");
  // The distance between the two indices: a range from 10 to 40 gives 30.
  return info != nullptr ? info->endIndex - info->startIndex : 0;
}

gv::Rect Animations::getChildRect(gv::Node* parent, gv::Node* child) {
  if (parent == nullptr || child == nullptr) {
    gv::log("Animations", "getChildRect: no %s", parent == nullptr ? "parent" : "child");
    return {};
  }
  const gv::Rect box = child->getBoundingBox();
  // Only the origin is transformed; the size stays as the child's box has it, without the parent's
  // scale.
  return {parent->getNodeToParentTransform().apply(box.origin), box.size};
}

void Animations::makeClockLive(gv::Node* secondHand, gv::Node* minuteHand, gv::Node* hourHand) {
  struct Hand {
    gv::Node* node;
    float degrees;
    double turnSeconds;
    double restSeconds;
  };
  // A minute step takes 0.3 + 14.7 = 15 s, so 60 steps of 6 degrees take 900 s, the same time as
  // one 30-degree hour step (0.3 + 899.7). The second hand steps every 0.45 s, a full turn in 27
  // s.
  const Hand hands[] = {
      {secondHand, 6, 0.2, 0.25}, {minuteHand, 6, 0.3, 14.7}, {hourHand, 30, 0.3, 899.7}};
  for (const Hand& hand : hands) {
    if (hand.node == nullptr) {
      gv::log("Animations", "makeClockLive: a hand is missing");
      continue;
    }
    hand.node->runAction(gv::RepeatForever::create(
        gv::Sequence::create({gv::RotateBy::create(hand.turnSeconds, hand.degrees),
                              gv::Wait::create(hand.restSeconds)})));
  }
}

void Animations::setPositionScreenLeft(gv::Node* node, gv::Vec2 position, float duration) {
  if (node == nullptr) return gv::log("Animations", "setPositionScreenLeft: no node");
  // The box ends at least 50 units left of x = 0, wherever the anchor lies within it: a width of
  // 100 gives a target of -150. The x of the given position is unused.
  moveEased(node, {-50 - node->getBoundingBox().size.width, position.y}, duration);
}

void Animations::setPositionScreenRight(gv::Node* node, gv::Vec2 position, float duration) {
  if (node == nullptr) return gv::log("Animations", "setPositionScreenRight: no node");
  // 690 is the design width of 640 plus the same margin of 50.
  moveEased(node, {690 + node->getBoundingBox().size.width, position.y}, duration);
}

void Animations::setPositionScreenButtom(gv::Node* node, gv::Vec2 position, float duration) {
  if (node == nullptr) return gv::log("Animations", "setPositionScreenButtom: no node");
  moveEased(node, {position.x, -50 - node->getBoundingBox().size.height}, duration);
}

void Animations::playRandomExpression(const std::string& prefix, int base, int count) {
  // A count of 0 would make the modulo below divide by zero.
  if (count <= 0) {
    gv::log("Animations", "playRandomExpression: no voices to choose from (%d)", count);
    return;
  }
  // lrand48 is never negative, so base 3 and count 4 pick from 3 to 6.
  const long pick = lrand48() % count + base;
  toolkitSound.playEffect(prefix + std::to_string(pick) + ".mp3", false);
}

gv::Action* Animations::runChain(const std::vector<Cue>& cues) { return runChainOn(this, cues); }

gv::Action* Animations::runChainOn(gv::Node* node, const std::vector<Cue>& cues) {
  if (node == nullptr) {
    gv::log("Animations", "runChain: no node");
    return nullptr;
  }
  return node->runAction(makeChain(cues));
}

gv::Timeline* Animations::loadTimeline(const std::string& file) {
  if (gv::Timeline* timeline = gv::SceneFile::loadTimeline(file)) return timeline;
  return gv::Timeline::create(file, 30, 0, {}, {});
}
