/*
 * Implements the scene tree: ownership of children, their order, enter and exit hooks, transforms
 * and drawing. A parent retains each child, and insertChild and detachChild keep parent_,
 * children_ and the running state in step. Order changes just set childrenNeedSort_, and the sort
 * waits until the order is needed. Actions and timed call-backs live in the stage's managers,
 * keyed by node, so pause, resume and cleanup forward to them.
 */
#include "gv/node/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gv/action/Action.h"
#include "gv/action/ActionManager.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/Touch.h"
#include "gv/stage/Scheduler.h"
#include "gv/stage/Stage.h"

namespace gv {

namespace {
// Grows with each insertion and settles ties between equal z-orders, so the later child is drawn
// on top.
uint64_t nextArrival = 1;

void pauseSubtree(Node* node) {
  node->pause();
  for (Node* child : node->getChildren()) pauseSubtree(child);
}
}  // namespace

Node::Node() = default;

Node::~Node() {
  // A child retained elsewhere outlives its parent, so its back pointer is cleared before the
  // release.
  for (Node* child : children_) {
    child->parent_ = nullptr;
    child->release();
  }
  // The managers know this node by address and must forget it, unless the stage has already gone.
  if (Stage::exists()) {
    Stage& stage = Stage::get();
    stage.actions().removeAllActionsFromTarget(this);
    stage.scheduler().unscheduleAll(this);
    stage.events().removeListenersForNode(this);
  }
}

Node* Node::create() { return createAutoreleased<Node>(); }

void Node::setPosition(Vec2 position) { position_ = position; }
void Node::setAnchorPoint(Vec2 anchor) { anchorPoint_ = anchor; }
void Node::setContentSize(Size size) { contentSize_ = size; }
void Node::setScale(float scaleX, float scaleY) {
  scaleX_ = scaleX;
  scaleY_ = scaleY;
}
void Node::setRotation(float degrees) { rotation_ = degrees; }

uint8_t Node::getDisplayedOpacity() const {
  unsigned value = opacity_;
  // Multiplies up to the root: 128 under a parent of 128 gives 128 * 128 / 255 = 64. The product
  // needs the wider type.
  for (const Node* n = parent_; n != nullptr; n = n->parent_) value = value * n->opacity_ / 255;
  return uint8_t(value);
}

Color3B Node::getDisplayedColor() const {
  unsigned r = color_.r, g = color_.g, b = color_.b;
  for (const Node* n = parent_; n != nullptr; n = n->parent_) {
    r = r * n->color_.r / 255;
    g = g * n->color_.g / 255;
    b = b * n->color_.b / 255;
  }
  return {uint8_t(r), uint8_t(g), uint8_t(b)};
}

void Node::setLocalZOrder(int z) {
  if (localZOrder_ == z) return;
  localZOrder_ = z;
  if (parent_ != nullptr) parent_->childrenNeedSort_ = true;
}

void Node::addChild(Node* child) { addChild(child, child->localZOrder_); }

void Node::addChild(Node* child, int localZOrder) { insertChild(child, localZOrder); }

void Node::addChild(Node* child, int localZOrder, int tag) {
  child->tag_ = tag;
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  child->name_ = name;
  insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
  // A child that has a parent is left where it is; detach it first to move it.
  if (child == nullptr || child->parent_ != nullptr || child == this) return;
  child->retain();
  child->parent_ = this;
  child->localZOrder_ = localZOrder;
  child->orderOfArrival_ = nextArrival++;
  children_.push_back(child);
  childrenNeedSort_ = true;
  // onEnter resumes the child, so freezing it has to come after.
  if (running_) {
    child->onEnter();
    // During the entering fade the child waits for the scene's own onFadeInDone.
    if (fadeInDone_) child->onFadeInDone();
    // Joining a frozen tree (a scene fading out) freezes the newcomer too.
    if (paused_) pauseSubtree(child);
  }
}

void Node::sortChildrenIfNeeded() const {
  if (!childrenNeedSort_) return;
  // Lower z comes first, then earlier arrival. Many additions in a row cost a single sort.
  std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
    return a->orderOfArrival_ < b->orderOfArrival_;
  });
  childrenNeedSort_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
  sortChildrenIfNeeded();
  return children_;
}

Node* Node::getChildByName(std::string_view name) const {
  // With duplicate names the first in drawing order is returned.
  for (Node* child : getChildren()) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

Node* Node::getChildByTag(int tag) const {
  for (Node* child : getChildren()) {
    if (child->tag_ == tag) return child;
  }
  return nullptr;
}

Node* Node::getChildByPath(std::string_view path) const {
  const Node* node = this;
  while (!path.empty() && node != nullptr) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // Empty parts are skipped, so "a//b" finds the same node as "a/b", and an empty path gives
    // this node itself.
    if (!part.empty()) node = node->getChildByName(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(node);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_ != nullptr) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  detachChild(child, size_t(it - children_.begin()), cleanup);
}

// Looks up the last child afresh each round, because an exit hook may change the list.
void Node::removeAllChildren(bool cleanup) {
  while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
  // Keep the child alive through its exit hook and clean-up, then let go.
  children_.erase(children_.begin() + std::ptrdiff_t(index));
  // The child has left the list but still knows its parent, so its exit hook can use getParent,
  // and removing itself there finds nothing to do. The release comes last since it may destroy the
  // child.
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  child->parent_ = nullptr;
  child->release();
}

AffineTransform Node::getNodeToParentTransform() const {
  // The sign is turned, so positive degrees run clockwise when y points up: 90 gives sinR -1 and
  // sends (1, 0) to (0, -1).
  const float radians = -rotation_ * std::numbers::pi_v<float> / 180.0f;
  const float cosR = std::cos(radians);
  const float sinR = std::sin(radians);
  const float ax = anchorPoint_.x * contentSize_.width;
  const float ay = anchorPoint_.y * contentSize_.height;
  // position * rotate * scale * translate(-anchor)
  AffineTransform t;
  t.a = cosR * scaleX_;
  t.b = sinR * scaleX_;
  t.c = -sinR * scaleY_;
  t.d = cosR * scaleY_;
  // Puts the anchor exactly on the position. For size 100 by 50, anchor 0.5, 0.5, scale 2 and
  // position (200, 100), the anchor offset is (50, 25), and tx, ty become 100, 50.
  t.tx = position_.x - (t.a * ax + t.c * ay);
  t.ty = position_.y - (t.b * ax + t.d * ay);
  return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each ancestor multiplies from the left, so its transform applies after those below it.
  for (const Node* n = parent_; n != nullptr; n = n->parent_) t = n->getNodeToParentTransform() * t;
  return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch& touch) const {
  return convertToNodeSpace(touch.getLocation());
}

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

void Node::onEnter() {
  // Set before the children enter: a child added by a hook is then entered by insertChild, and the
  // running_ check below keeps it from entering twice.
  running_ = true;
  resume();
  sortChildrenIfNeeded();
  // A hook may add or remove children; walk a retained copy.
  std::vector<Node*> snapshot = children_;
  for (Node* child : snapshot) child->retain();
  for (Node* child : snapshot) {
    if (child->parent_ == this && !child->running_) child->onEnter();
    child->release();
  }
}

void Node::onFadeInDone() {
  fadeInDone_ = true;
  std::vector<Node*> snapshot = children_;
  for (Node* child : snapshot) child->retain();
  for (Node* child : snapshot) {
    // The flag check skips children that insertChild has already told.
    if (child->parent_ == this && !child->fadeInDone_) child->onFadeInDone();
    child->release();
  }
}

void Node::onExit() {
  running_ = false;
  fadeInDone_ = false;
  // Leaving just pauses actions and schedules, so a node that enters again carries on; cleanup is
  // what discards them.
  pause();
  std::vector<Node*> snapshot = children_;
  for (Node* child : snapshot) child->retain();
  for (Node* child : snapshot) {
    if (child->parent_ == this && child->running_) child->onExit();
    child->release();
  }
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAll();
  Stage::get().events().removeListenersForNode(this);
  for (Node* child : children_) child->cleanup();
}

Action* Node::runAction(Action* action) {
  if (action == nullptr) return nullptr;
  // An action given to a node outside the running scene, or to a frozen one, starts paused and
  // waits for resume.
  Stage::get().actions().addAction(action, this, !running_ || paused_);
  return action;
}

void Node::stopAllActions() { Stage::get().actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Stage::get().actions().removeAction(action, this); }
void Node::stopActionByTag(int tag) { Stage::get().actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
  return Stage::get().actions().getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
  return Stage::get().actions().getNumberOfRunningActionsInTarget(this);
}

void Node::schedule(const std::string& key, std::function<void(double)> callback, double interval) {
  Stage::get().scheduler().schedule(this, key, std::move(callback), interval, !running_ || paused_);
}
void Node::unschedule(const std::string& key) { Stage::get().scheduler().unschedule(this, key); }
void Node::unscheduleAll() { Stage::get().scheduler().unscheduleAll(this); }
bool Node::isScheduled(const std::string& key) const {
  return Stage::get().scheduler().isScheduled(this, key);
}

// Affects this node alone; pauseSubtree is what freezes a whole branch.
void Node::pause() {
  paused_ = true;
  Stage::get().actions().pauseTarget(this);
  Stage::get().scheduler().pauseTarget(this);
}

void Node::resume() {
  paused_ = false;
  Stage::get().actions().resumeTarget(this);
  Stage::get().scheduler().resumeTarget(this);
}

void Node::visit(DrawList& list, const AffineTransform& parentToWorld,
                 bool parentTransformChanged) {
  // A hidden node hides its whole subtree, as the children are not visited.
  if (!visible_) return;
  const AffineTransform nodeToWorld = parentToWorld * getNodeToParentTransform();
  sortChildrenIfNeeded();
  size_t i = 0;
  // Children with negative z go behind the node's own picture and the rest in front. The index
  // carries over, so z-orders -1, 0 and 2 give: -1, the node, 0, 2.
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
    children_[i]->visit(list, nodeToWorld, parentTransformChanged);
  }
  draw(list, nodeToWorld);
  for (; i < children_.size(); ++i) children_[i]->visit(list, nodeToWorld, parentTransformChanged);
}

void Node::assignVisitOrder(uint32_t& counter) {
  sortChildrenIfNeeded();
  size_t i = 0;
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
    children_[i]->assignVisitOrder(counter);
  }
  // Numbers nodes in the order visit draws them, so a higher number lies further in front. Hidden
  // nodes are numbered too.
  visitOrder_ = ++counter;
  for (; i < children_.size(); ++i) children_[i]->assignVisitOrder(counter);
}

// A plain node has no picture; types that show something override this.
void Node::draw(DrawList& /*list*/, const AffineTransform& /*nodeToWorld*/) {}

}  // namespace gv
