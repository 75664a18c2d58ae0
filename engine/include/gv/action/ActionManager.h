// Runs every node's actions once a frame, in the order the nodes first received one.
// Holds a reference to each running action and to its node, so a call-back that removes
// its own node from the scene never leaves the manager with a dangling pointer.
// The stage opens a tick with beginTick; an action run from then until the end of that
// tick's update takes its first step in that update, with no time of its own (see the
// timing rules in Action.h); one run between ticks takes a whole frame on the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gv {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager() = default;
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;
  ~ActionManager();

  void addAction(Action* action, Node* target, bool paused);
  void removeAllActionsFromTarget(const Node* target);
  void removeAction(Action* action, const Node* target);
  void removeActionByTag(int tag, const Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(const Node* target);
  void resumeTarget(const Node* target);
  void removeAll();

  void beginTick() { tickOpen_ = true; }
  void update(double dt);
  size_t targetCount() const { return byTarget_.size(); }

 private:
  struct Entry {
    Node* target = nullptr;
    std::vector<Action*> actions;  // null slots are removed actions awaiting compaction
    bool paused = false;
  };
  Entry* find(const Node* target) const;
  void compact();
  // Steps `action` of `entry` once; false when it is done and left its slot.
  void stepAction(Entry* entry, size_t slot, double dt);
  void runActionsBornInThisUpdate();

  std::vector<Entry*> order_;
  std::unordered_map<const Node*, Entry*> byTarget_;
  // Actions run during the update, in the order they were run: they start in it too.
  std::vector<std::pair<Node*, Action*>> born_;
  uint64_t updateSerial_ = 0;
  bool tickOpen_ = false;
  bool updating_ = false;
  bool needsCompaction_ = false;
};

}  // namespace gv
