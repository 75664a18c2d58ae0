// Hands results from worker threads to the main thread, which runs them at the start of
// its next tick (Stage::runOnMainThread posts here). It also counts background work that
// will post a result, so the headless host can let that work settle before it steps a frame.
//
// Tasks run in the order their work began (a plain post counts as work that begins when
// it is posted), not the order workers happened to finish: with the headless host's
// settling, the tasks of one tick are the same, in the same order, on every run.
//
// Workers hold the queue by shared_ptr, never the stage: a worker that outlives its stage
// posts into a closed queue, and the task is dropped on the worker's thread. So a task
// must capture only plain data and shared or weak handles, never an engine object.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace gv {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  // Background work in flight from its creation to its destruction. The worker posts its
  // result through it; the count drops only after that post, so a host that sees the
  // queue settled also sees every result queued.
  class Work {
   public:
    explicit Work(std::shared_ptr<MainThreadQueue> queue);
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    void post(Task task) { queue_->postInOrder(sequence_, std::move(task)); }

   private:
    std::shared_ptr<MainThreadQueue> queue_;
    uint64_t sequence_ = 0;
  };

  // Any thread. Dropped once the queue is closed.
  void post(Task task);
  // Main thread: the tasks posted so far, in the order their work began.
  std::vector<Task> take();
  // Drops what is queued and every later post.
  void close();

  int workInFlight() const;
  // Blocks until no work is in flight or `maxSeconds` passed; true when settled.
  bool waitUntilSettled(double maxSeconds);

 private:
  struct Entry {
    uint64_t sequence;
    Task task;
  };
  void postInOrder(uint64_t sequence, Task task);

  mutable std::mutex mutex_;
  std::condition_variable settled_;
  std::vector<Entry> tasks_;
  uint64_t nextSequence_ = 0;
  int inFlight_ = 0;
  bool closed_ = false;
};

}  // namespace gv
