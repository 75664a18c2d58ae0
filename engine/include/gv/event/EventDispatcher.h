// Routes touches and keys to listeners. Changes made while an event is being delivered:
// a removed listener hears nothing more, at once, even later in the same delivery; an
// added listener hears from the next event on.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "gv/base/RefPtr.h"
#include "gv/event/EventListener.h"

namespace gv {

class Node;
class Touch;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
 public:
  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  ~EventDispatcher();

  void addListener(EventListener* listener, Node* node);
  void addListener(EventListener* listener, int fixedPriority);
  void removeListener(EventListener* listener);
  void removeListenersForNode(const Node* node);
  void removeAllListeners();
  size_t listenerCount() const;

  // While disabled (a scene fade runs) no touch is delivered: it would land on a scene the
  // player does not see yet. Keys still are, to every listener but the leaving scene's.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  void dispatchTouch(TouchPhase phase, Touch& touch);
  void dispatchKey(KeyCode code, bool pressed);

 private:
  std::vector<EventListener*> orderedListeners(EventListener::Kind kind);
  bool isLive(const EventListener* listener) const;
  static bool inLeavingScene(const EventListener* listener);

  std::vector<RefPtr<EventListener>> listeners_;
  std::map<int, std::vector<RefPtr<EventListener>>> claims_;  // touch id -> claimants
  uint64_t eventSerial_ = 0;
  bool enabled_ = true;
};

}  // namespace gv
