// Listeners the event dispatcher calls. A listener is attached either to a node (scene-graph
// priority: the node drawn on top hears first; it hears nothing while its node is not in the
// running scene) or to a fixed priority (lower first; negative before the scene graph,
// positive after it).
#pragma once

#include <functional>

#include "gv/base/Ref.h"
#include "gv/event/KeyCode.h"

namespace gv {

class Node;
class Touch;

class EventListener : public Ref {
 public:
  enum class Kind { Touch, Key };

  Kind getKind() const { return kind_; }
  Node* getNode() const { return node_; }
  int getFixedPriority() const { return fixedPriority_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isRegistered() const { return registered_; }

 protected:
  explicit EventListener(Kind kind) : kind_(kind) {}

 private:
  friend class EventDispatcher;
  Kind kind_;
  Node* node_ = nullptr;  // not owned; the node removes its listeners when cleaned up
  int fixedPriority_ = 0;
  bool enabled_ = true;
  bool registered_ = false;
  uint64_t addedSerial_ = 0;
};

// One-by-one touches: a listener claims a touch by returning true from onBegan; only a
// claiming listener hears that touch's moves, end and cancel. A swallowing listener that
// claims keeps the touch from the listeners below it.
class TouchListener : public EventListener {
 public:
  static TouchListener* create();

  std::function<bool(Touch*)> onBegan;
  std::function<void(Touch*)> onMoved;
  std::function<void(Touch*)> onEnded;
  std::function<void(Touch*)> onCancelled;
  bool swallowTouches = false;

 private:
  TouchListener() : EventListener(Kind::Touch) {}
};

class KeyListener : public EventListener {
 public:
  static KeyListener* create();

  std::function<void(KeyCode)> onPressed;
  std::function<void(KeyCode)> onReleased;

 private:
  KeyListener() : EventListener(Kind::Key) {}
};

}  // namespace gv
