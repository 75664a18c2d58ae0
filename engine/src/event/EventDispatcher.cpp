/*
 * Keeps the touch and key listeners and delivers each event to the live ones in a sorted order. A
 * touch's Began phase decides who claims it, and the later phases of that touch go only to its
 * claimants. Every dispatch raises eventSerial_ first, which separates listeners added before the
 * event from those added during it. Handlers may add or remove listeners, so delivery runs over
 * retained copies and checks isLive before each call.
 */
#include "gv/event/EventDispatcher.h"

#include <algorithm>
#include <array>
#include <span>

#include "gv/event/Touch.h"
#include "gv/node/Node.h"
#include "gv/stage/Stage.h"

namespace gv {

EventDispatcher::~EventDispatcher() { removeAllListeners(); }

void EventDispatcher::addListener(EventListener* listener, Node* node) {
  if (listener == nullptr || node == nullptr || listener->registered_) return;
  listener->node_ = node;
  listener->registered_ = true;
  // With the serial at 4, a listener added now gets 4 and hears event 5; one added while 5 is
  // delivered gets 5 and waits for 6.
  listener->addedSerial_ = eventSerial_;
  listeners_.emplace_back(listener);
}

void EventDispatcher::addListener(EventListener* listener, int fixedPriority) {
  if (listener == nullptr || listener->registered_) return;
  listener->node_ = nullptr;
  listener->fixedPriority_ = fixedPriority;
  listener->registered_ = true;
  listener->addedSerial_ = eventSerial_;
  listeners_.emplace_back(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
  if (listener == nullptr || !listener->registered_) return;
  // Cleared before the erase, which may drop the last reference. A claim can still hold the
  // listener, and this flag is what makes isLive skip it there.
  listener->registered_ = false;
  std::erase_if(listeners_, [&](const RefPtr<EventListener>& l) { return l.get() == listener; });
}

void EventDispatcher::removeListenersForNode(const Node* node) {
  std::erase_if(listeners_, [&](const RefPtr<EventListener>& l) {
    if (l->node_ != node) return false;
    l->registered_ = false;
    return true;
  });
}

void EventDispatcher::removeAllListeners() {
  for (auto& listener : listeners_) listener->registered_ = false;
  listeners_.clear();
  claims_.clear();
}

size_t EventDispatcher::listenerCount() const { return listeners_.size(); }

bool EventDispatcher::isLive(const EventListener* listener) const {
  // registered_ is tested first because removal leaves node_ set: the pointer must not be followed
  // once the listener has been removed.
  return listener->registered_ && listener->enabled_ &&
         (listener->node_ == nullptr || listener->node_->isRunning());
}

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Kind kind) {
  std::vector<EventListener*> result;
  bool anyNode = false;
  for (auto& listener : listeners_) {
    // Listeners added during this event's delivery wait for the next event.
    if (listener->kind_ != kind || listener->addedSerial_ >= eventSerial_) continue;
    result.push_back(listener.get());
    anyNode = anyNode || listener->node_ != nullptr;
  }
  // The sort below compares visit orders, so they are assigned first; with fixed priorities alone
  // they are not needed.
  if (anyNode) Stage::get().assignVisitOrders();
  // Negative fixed priorities come first, then node listeners, then fixed priorities from 0 up:
  // -1, node, 0, 5.
  auto band = [](const EventListener* l) {
    if (l->node_ != nullptr) return 1;
    return l->fixedPriority_ < 0 ? 0 : 2;
  };
  // Stable, so listeners of equal fixed priority keep the order they were added in.
  std::stable_sort(result.begin(), result.end(),
                   [&](const EventListener* a, const EventListener* b) {
                     const int bandA = band(a), bandB = band(b);
                     if (bandA != bandB) return bandA < bandB;
                     if (bandA != 1) return a->fixedPriority_ < b->fixedPriority_;
                     // Scene graph: the node drawn last, on top, hears first.
                     if (a->node_->getGlobalZOrder() != b->node_->getGlobalZOrder()) {
                       return a->node_->getGlobalZOrder() > b->node_->getGlobalZOrder();
                     }
                     return a->node_->getVisitOrder() > b->node_->getVisitOrder();
                   });
  return result;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch& touch) {
  ++eventSerial_;
  if (phase == TouchPhase::Began) {
    // A new touch may reuse an id, so claims left from the last one go first, even while dispatch
    // is disabled.
    claims_.erase(touch.getId());
    if (!enabled_) return;
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : orderedListeners(EventListener::Kind::Touch)) order.emplace_back(l);
    for (auto& listener : order) {
      if (!isLive(listener)) continue;
      auto* touchListener = static_cast<TouchListener*>(listener.get());
      // Returning true claims the touch. A listener that returns false, or has no onBegan, hears
      // none of its later phases.
      if (!touchListener->onBegan || !touchListener->onBegan(&touch)) continue;
      claims_[touch.getId()].push_back(listener);
      if (touchListener->swallowTouches) break;
    }
    return;
  }
  auto it = claims_.find(touch.getId());
  if (it == claims_.end()) return;
  // Handlers may remove listeners, so they run over a retained copy; a few claimants (the
  // usual case) are copied without the heap, as moves come many times a second.
  constexpr size_t kInline = 8;
  std::array<RefPtr<EventListener>, kInline> inlineCopy;
  std::vector<RefPtr<EventListener>> heapCopy;
  std::span<RefPtr<EventListener>> claimants;
  if (it->second.size() <= kInline) {
    std::copy(it->second.begin(), it->second.end(), inlineCopy.begin());
    claimants = {inlineCopy.data(), it->second.size()};
  } else {
    heapCopy = it->second;
    claimants = heapCopy;
  }
  // Ended and Cancelled drop the claim before the enabled_ check, so a touch that finishes while
  // dispatch is disabled leaves nothing behind. The copy above keeps the claimants alive past this
  // erase.
  if (phase != TouchPhase::Moved) claims_.erase(it);
  if (!enabled_) return;
  for (auto& listener : claimants) {
    if (!isLive(listener)) continue;
    auto* touchListener = static_cast<TouchListener*>(listener.get());
    const auto& handler = phase == TouchPhase::Moved   ? touchListener->onMoved
                          : phase == TouchPhase::Ended ? touchListener->onEnded
                                                       : touchListener->onCancelled;
    if (handler) handler(&touch);
  }
}

bool EventDispatcher::inLeavingScene(const EventListener* listener) {
  const Node* top = listener->node_;
  // A listener with a fixed priority hangs on no node, so it belongs to no scene.
  if (top == nullptr) return false;
  while (top->getParent() != nullptr) top = top->getParent();
  return top == Stage::get().getLeavingScene();
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
  ++eventSerial_;
  std::vector<RefPtr<EventListener>> order;
  for (EventListener* l : orderedListeners(EventListener::Kind::Key)) order.emplace_back(l);
  for (auto& listener : order) {
    // While disabled, touches stop for everyone, but keys are held back only from listeners in the
    // scene that is leaving.
    if (!isLive(listener) || (!enabled_ && inLeavingScene(listener))) continue;
    auto* keyListener = static_cast<KeyListener*>(listener.get());
    const auto& handler = pressed ? keyListener->onPressed : keyListener->onReleased;
    if (handler) handler(code);
  }
}

}  // namespace gv
