// Runs every node's actions once a frame, in the order the nodes first received one.
// Holds a reference to each running action and to its node, so a call-back that removes
// its own node from the scene never leaves the manager with a dangling pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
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

  std::vector<Entry*> order_;
  std::unordered_map<const Node*, Entry*> byTarget_;
  uint64_t updateSerial_ = 0;
  bool updating_ = false;
  bool needsCompaction_ = false;
};

}  // namespace gv
