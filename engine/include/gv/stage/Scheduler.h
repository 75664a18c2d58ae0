// Keyed per-node call-backs, run once a frame (or at an interval) before the actions.
// Used for things that tick without being actions: particle emitters, timelines.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace gv {

class Node;

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  // Replaces an existing schedule with the same key on the same node.
  void schedule(Node* target, const std::string& key, std::function<void(double)> callback,
                double interval, bool paused);
  void unschedule(const Node* target, const std::string& key);
  void unscheduleAll(const Node* target);
  bool isScheduled(const Node* target, const std::string& key) const;
  void pauseTarget(const Node* target);
  void resumeTarget(const Node* target);
  void removeAll();

  void update(double dt);

 private:
  struct Item {
    Node* target = nullptr;
    std::string key;
    std::function<void(double)> callback;
    double interval = 0;
    double elapsed = 0;
    bool paused = false;
    bool removed = false;
    uint64_t bornInUpdate = 0;
  };
  void remove(Item& item);
  void compact();

  std::vector<Item*> items_;
  uint64_t updateSerial_ = 0;
  bool updating_ = false;
};

}  // namespace gv
