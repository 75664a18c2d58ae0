// The scene-graph node: identity, geometry, hierarchy, transforms, lifecycle hooks,
// actions and schedules. Every visible thing of the engine and the game is a Node.
//
// Ownership: a parent retains its children; removing a child releases it. Actions and
// schedules retain their node while they run. Hooks: setUp() once at creation (factories
// fail when it returns false), onEnter() when the node joins the running scene,
// onFadeInDone() when the entering fade has finished (once; a node added later hears it as
// it joins), onExit() when it leaves. A node's actions and schedules run only while it is
// in the running scene.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gv/base/Geometry.h"
#include "gv/base/Ref.h"

namespace gv {

class Action;
class DrawList;
class Touch;

class Node : public Ref {
 public:
  static constexpr int kNoTag = -1;

  static Node* create();
  // The virtual initialiser run by factories; subclasses call their base first.
  virtual bool setUp() { return true; }

  // Identity.
  const std::string& getName() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // Geometry, in the parent's space.
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPosition(Vec2 position);
  void setPosition(float x, float y) { setPosition({x, y}); }
  Vec2 getAnchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(Vec2 anchor);
  Size getContentSize() const { return contentSize_; }
  virtual void setContentSize(Size size);
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // The uniform scale; meaningful when both axes agree.
  float getScale() const { return scaleX_; }
  void setScale(float scale) { setScale(scale, scale); }
  void setScale(float scaleX, float scaleY);
  void setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
  void setScaleY(float scaleY) { setScale(scaleX_, scaleY); }
  // Degrees, clockwise.
  float getRotation() const { return rotation_; }
  void setRotation(float degrees);

  // Appearance. The colour and opacity a node shows are multiplied down its ancestors.
  bool isVisible() const { return visible_; }
  virtual void setVisible(bool visible) { visible_ = visible; }
  uint8_t getOpacity() const { return opacity_; }
  virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t getDisplayedOpacity() const;
  Color3B getColor() const { return color_; }
  void setColor(Color3B color) { color_ = color; }
  Color3B getDisplayedColor() const;

  // Drawing order: local z among siblings (ties keep arrival order); global z across the scene.
  int getLocalZOrder() const { return localZOrder_; }
  void setLocalZOrder(int z);
  float getGlobalZOrder() const { return globalZOrder_; }
  void setGlobalZOrder(float z) { globalZOrder_ = z; }

  // Hierarchy.
  void addChild(Node* child);
  void addChild(Node* child, int localZOrder);
  void addChild(Node* child, int localZOrder, int tag);
  void addChild(Node* child, int localZOrder, const std::string& name);
  Node* getParent() const { return parent_; }
  // Children in drawing order (local z, then arrival).
  const std::vector<Node*>& getChildren() const;
  size_t getChildrenCount() const { return children_.size(); }
  Node* getChildByName(std::string_view name) const;
  Node* getChildByTag(int tag) const;
  // A path of child names separated by '/', for example "full/lower/upper/face".
  Node* getChildByPath(std::string_view path) const;
  // Clean-up stops the actions and schedules of the node and all its children.
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  void removeChild(Node* child, bool cleanup = true);
  void removeAllChildren(bool cleanup = true);

  // Transforms. Node space has its origin at the bottom left of the content box.
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
  Vec2 convertToNodeSpace(Vec2 worldPoint) const;
  Vec2 convertToWorldSpace(Vec2 nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch& touch) const;
  // The content box carried into the parent's space (axis aligned).
  Rect getBoundingBox() const;

  // Lifecycle, called by the engine. Overrides call the base version.
  virtual void onEnter();
  virtual void onFadeInDone();
  virtual void onExit();
  // Stops actions and schedules of this node and its children.
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // Actions. runAction retains the action; it begins on the next frame update.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // Schedules: a call every frame (interval 0) or every `interval` seconds, keyed for
  // replacement and removal. Not actions: stopAllActions leaves them alone.
  void schedule(const std::string& key, std::function<void(double)> callback, double interval = 0);
  void unschedule(const std::string& key);
  void unscheduleAll();
  bool isScheduled(const std::string& key) const;

  // Freezes or thaws this node's actions and schedules (not its children's). Actions and
  // schedules given to a frozen node wait for resume; a child added to it starts frozen.
  void pause();
  void resume();

  // Drawing: visit walks the subtree in drawing order; draw adds this node's own picture.
  void visit(DrawList& list, const AffineTransform& parentToWorld,
             bool parentTransformChanged = true);
  virtual void draw(DrawList& list, const AffineTransform& nodeToWorld);

  // Numbers the subtree in drawing order, hidden nodes included; the event dispatcher
  // uses it for scene-graph priority: the node drawn last is on top.
  void assignVisitOrder(uint32_t& counter);
  uint32_t getVisitOrder() const { return visitOrder_; }

  // Public for the factories; create nodes through create() so they are autoreleased.
  Node();
  ~Node() override;

 private:
  void insertChild(Node* child, int localZOrder);
  void sortChildrenIfNeeded() const;
  void detachChild(Node* child, size_t index, bool cleanup);

  std::string name_;
  int tag_ = kNoTag;
  Vec2 position_;
  Vec2 anchorPoint_;
  Size contentSize_;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float rotation_ = 0;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_;
  int localZOrder_ = 0;
  uint64_t orderOfArrival_ = 0;
  float globalZOrder_ = 0;
  uint32_t visitOrder_ = 0;

  Node* parent_ = nullptr;
  mutable std::vector<Node*> children_;
  mutable bool childrenNeedSort_ = false;
  bool running_ = false;
  bool fadeInDone_ = false;  // children added from now on hear onFadeInDone at once
  bool paused_ = false;      // work given to a paused node waits for resume
};

}  // namespace gv
