/*
 * Calls timed call-backs on behalf of nodes, with one live item for each pair of target and key.
 * Each item retains its target until it is freed. Removal only marks an item while an update runs,
 * and compact frees the marked ones afterwards, so the loop in update never meets a deleted item.
 */
#include "gv/stage/Scheduler.h"

#include <algorithm>

#include "gv/action/Action.h"
#include "gv/node/Node.h"

namespace gv {

Scheduler::~Scheduler() { removeAll(); }

void Scheduler::schedule(Node* target, const std::string& key, std::function<void(double)> callback,
                         double interval, bool paused) {
  unschedule(target, key);
  target->retain();
  items_.push_back(new Item{target, key, std::move(callback), interval, 0, paused, false,
                            updating_ ? updateSerial_ : 0});
}

void Scheduler::remove(Item& item) {
  if (item.removed) return;
  item.removed = true;
  if (!updating_) compact();
}

void Scheduler::unschedule(const Node* target, const std::string& key) {
  for (Item* item : items_) {
    if (item->target == target && item->key == key && !item->removed) {
      remove(*item);
      // Stop here: remove may have compacted items_, which invalidates this loop.
      return;
    }
  }
}

// Marks every match first and compacts once, because compacting inside the loop would shift the
// list being walked.
void Scheduler::unscheduleAll(const Node* target) {
  bool any = false;
  for (Item* item : items_) {
    if (item->target == target && !item->removed) {
      item->removed = true;
      any = true;
    }
  }
  if (any && !updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
  return std::any_of(items_.begin(), items_.end(), [&](const Item* item) {
    return item->target == target && item->key == key && !item->removed;
  });
}

// A paused item keeps its elapsed time, so resuming continues the wait where it stopped.
void Scheduler::pauseTarget(const Node* target) {
  for (Item* item : items_) {
    if (item->target == target) item->paused = true;
  }
}

void Scheduler::resumeTarget(const Node* target) {
  for (Item* item : items_) {
    if (item->target == target) item->paused = false;
  }
}

void Scheduler::removeAll() {
  for (Item* item : items_) item->removed = true;
  if (!updating_) compact();
}

void Scheduler::update(double dt) {
  ++updateSerial_;
  updating_ = true;
  // Call-backs may append items and make the vector reallocate, so the loop uses an index and a
  // count fixed beforehand.
  const size_t count = items_.size();
  for (size_t i = 0; i < count; ++i) {
    Item* item = items_[i];
    if (item->removed || item->paused || item->bornInUpdate == updateSerial_) continue;
    // With interval 1 and steps of 0.4 the time grows to 0.4, 0.8 and 1.2; the third step calls
    // back with 1.2 and counting restarts at 0, so the extra 0.2 is not carried over. An interval
    // of 0 calls back on every update.
    item->elapsed += dt;
    if (item->interval > 0 && item->elapsed < item->interval - kTimeTolerance) continue;
    const double elapsed = item->elapsed;
    item->elapsed = 0;
    item->callback(elapsed);
  }
  updating_ = false;
  compact();
}

void Scheduler::compact() {
  std::vector<Item*> dead;
  std::erase_if(items_, [&](Item* item) {
    if (!item->removed) return false;
    dead.push_back(item);
    return true;
  });
  // The call-backs may own the last reference to something that unschedules on destruction.
  for (Item* item : dead) {
    // Read the target before the item is gone, and release it last, so the call-back is destroyed
    // while its node is still alive.
    Node* target = item->target;
    delete item;
    target->release();
  }
}

}  // namespace gv
