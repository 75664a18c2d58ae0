/*
 * Collects tasks from several threads and hands them over in batches, sorted by sequence number.
 * Background work draws its number when it starts, so its result can be queued by start order
 * instead of finish order. One mutex guards the tasks, the numbering and the count of work in
 * flight.
 */
#include "gv/stage/MainThreadQueue.h"

#include <algorithm>
#include <chrono>

namespace gv {

// If this work draws 5 and a plain post then draws 6, the work's task comes first when both wait
// in one batch, even if it was queued later.
MainThreadQueue::Work::Work(std::shared_ptr<MainThreadQueue> queue) : queue_(std::move(queue)) {
  std::lock_guard<std::mutex> lock(queue_->mutex_);
  ++queue_->inFlight_;
  sequence_ = queue_->nextSequence_++;
}

MainThreadQueue::Work::~Work() {
  {
    std::lock_guard<std::mutex> lock(queue_->mutex_);
    --queue_->inFlight_;
  }
  queue_->settled_.notify_all();
}

void MainThreadQueue::post(Task task) {
  uint64_t sequence = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sequence = nextSequence_++;
  }
  postInOrder(sequence, std::move(task));
}

void MainThreadQueue::postInOrder(uint64_t sequence, Task task) {
  Task dropped;  // destroyed outside the lock: it may own other tasks' captures
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) {
    dropped = std::move(task);
    return;
  }
  tasks_.push_back({sequence, std::move(task)});
}

std::vector<MainThreadQueue::Task> MainThreadQueue::take() {
  std::vector<Entry> entries;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tasks posted while this batch runs land in the emptied list and wait for the next take.
    entries.swap(tasks_);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
  std::vector<Task> tasks;
  tasks.reserve(entries.size());
  for (Entry& entry : entries) tasks.push_back(std::move(entry.task));
  return tasks;
}

void MainThreadQueue::close() {
  // Declared before the lock, so the tasks are destroyed after it is released; their captures may
  // call back into the queue.
  std::vector<Entry> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  dropped.swap(tasks_);
}

int MainThreadQueue::workInFlight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_;
}

// Returns at once when nothing is in flight, and false if the time runs out first.
bool MainThreadQueue::waitUntilSettled(double maxSeconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return settled_.wait_for(lock, std::chrono::duration<double>(maxSeconds),
                           [this] { return inFlight_ == 0; });
}

}  // namespace gv
