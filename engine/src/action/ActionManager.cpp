#include "gv/action/ActionManager.h"

#include <algorithm>
#include <utility>

#include "gv/action/Action.h"
#include "gv/node/Node.h"

namespace gv {

ActionManager::~ActionManager() { removeAll(); }

ActionManager::Entry* ActionManager::find(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (action == nullptr || target == nullptr) return;
  Entry* entry = find(target);
  if (entry == nullptr) {
    entry = new Entry{target, {}, paused};
    target->retain();
    order_.push_back(entry);
    byTarget_[target] = entry;
  }
  action->retain();
  action->rewind();
  action->done_ = false;
  action->scheduled_ = true;
  action->countsFirstTick_ = !tickOpen_;
  action->bornInUpdate_ = updating_ ? updateSerial_ : 0;
  entry->actions.push_back(action);
  if (updating_) {
    action->retain();
    born_.emplace_back(target, action);
  }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
  Entry* entry = find(target);
  if (entry == nullptr) return;
  for (Action*& action : entry->actions) {
    if (action == nullptr) continue;
    Action* removed = std::exchange(action, nullptr);
    removed->scheduled_ = false;
    removed->stop();
    removed->release();
  }
  needsCompaction_ = true;
  if (!updating_) compact();
}

void ActionManager::removeAction(Action* action, const Node* target) {
  Entry* entry = find(target);
  if (entry == nullptr || action == nullptr) return;
  auto it = std::find(entry->actions.begin(), entry->actions.end(), action);
  if (it == entry->actions.end()) return;
  *it = nullptr;
  action->scheduled_ = false;
  action->stop();
  action->release();
  needsCompaction_ = true;
  if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
  if (Action* action = getActionByTag(tag, target)) removeAction(action, target);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Entry* entry = find(target);
  if (entry == nullptr) return nullptr;
  for (Action* action : entry->actions) {
    if (action != nullptr && action->getTag() == tag) return action;
  }
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Entry* entry = find(target);
  if (entry == nullptr) return 0;
  return size_t(std::count_if(entry->actions.begin(), entry->actions.end(),
                              [](const Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(const Node* target) {
  if (Entry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
  if (Entry* entry = find(target)) entry->paused = false;
}

void ActionManager::removeAll() {
  for (Entry* entry : order_) {
    for (Action*& action : entry->actions) {
      if (action == nullptr) continue;
      Action* removed = std::exchange(action, nullptr);
      removed->scheduled_ = false;
      removed->release();
    }
  }
  needsCompaction_ = true;
  if (!updating_) compact();
}

void ActionManager::stepAction(Entry* entry, size_t slot, double dt) {
  Action* action = entry->actions[slot];
  action->retain();
  double share = dt;
  if (!action->isStarted()) {
    action->start(entry->target);
    if (!action->countsFirstTick_) {
      share = 0;  // run during this tick: no time of its own yet
      action->markBeganThisTick();
    }
  }
  action->step(share);
  // The call-back may have added actions to this node: the slot is found again by index.
  if (action->isDone() && entry->actions[slot] == action) {
    entry->actions[slot] = nullptr;
    action->scheduled_ = false;
    action->stop();
    action->release();
    needsCompaction_ = true;
  }
  action->release();
}

void ActionManager::update(double dt) {
  ++updateSerial_;
  updating_ = true;
  tickOpen_ = true;
  // Entries added during the update are appended and skipped: their actions are all new,
  // and the actions born in this update take their first step after this pass.
  const size_t entryCount = order_.size();
  for (size_t e = 0; e < entryCount; ++e) {
    Entry* entry = order_[e];
    for (size_t i = 0; i < entry->actions.size(); ++i) {
      if (entry->paused) break;  // a call-back may pause its own node
      const Action* action = entry->actions[i];
      if (action == nullptr || action->bornInUpdate_ == updateSerial_) continue;
      stepAction(entry, i, dt);
    }
  }
  runActionsBornInThisUpdate();
  updating_ = false;
  tickOpen_ = false;
  if (needsCompaction_) compact();
}

void ActionManager::runActionsBornInThisUpdate() {
  // A chain of call-backs that each run the next would never end the tick: past this many
  // the rest start on the next tick.
  constexpr size_t kMostBornPerTick = 100000;
  for (size_t n = 0; n < born_.size() && n < kMostBornPerTick; ++n) {
    const auto [target, action] = born_[n];  // a copy: stepping may add to born_
    if (!action->isScheduled() || action->isStarted()) continue;
    Entry* entry = find(target);
    if (entry == nullptr || entry->paused) continue;
    auto it = std::find(entry->actions.begin(), entry->actions.end(), action);
    if (it != entry->actions.end()) stepAction(entry, size_t(it - entry->actions.begin()), 0);
  }
  for (const auto& [target, action] : born_) action->release();
  born_.clear();
}

void ActionManager::compact() {
  needsCompaction_ = false;
  std::vector<Node*> released;
  for (Entry* entry : order_) {
    std::erase(entry->actions, nullptr);
    if (entry->actions.empty()) released.push_back(entry->target);
  }
  std::erase_if(order_, [&](Entry* entry) {
    if (!entry->actions.empty()) return false;
    byTarget_.erase(entry->target);
    delete entry;
    return true;
  });
  // Last: releasing a node may destroy it, and its destructor calls back into us.
  for (Node* node : released) node->release();
}

}  // namespace gv
