// The hand-over from workers to the main thread: the order a tick sees and what the
// headless host waits for.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "gv/stage/MainThreadQueue.h"

namespace gv::test {
namespace {

TEST(MainThreadQueue, TasksRunInTheOrderTheirWorkBeganNotTheOrderItFinished) {
  auto queue = std::make_shared<MainThreadQueue>();
  std::string order;
  auto first = std::make_shared<MainThreadQueue::Work>(queue);
  auto second = std::make_shared<MainThreadQueue::Work>(queue);
  std::thread([&] { second->post([&] { order += "second "; }); }).join();
  queue->post([&] { order += "plain "; });
  std::thread([&] {
    first->post([&] { order += "first-progress "; });
    first->post([&] { order += "first-done "; });
  }).join();
  for (auto& task : queue->take()) task();
  EXPECT_EQ(order, "first-progress first-done second plain ");
  EXPECT_TRUE(queue->take().empty());
}

TEST(MainThreadQueue, SettlesWhenTheLastWorkEndsAndDropsPostsOnceClosed) {
  auto queue = std::make_shared<MainThreadQueue>();
  auto work = std::make_shared<MainThreadQueue::Work>(queue);
  EXPECT_EQ(queue->workInFlight(), 1);
  EXPECT_FALSE(queue->waitUntilSettled(0.05));
  std::thread worker([&work] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    work->post([] {});
    work.reset();
  });
  EXPECT_TRUE(queue->waitUntilSettled(5));
  worker.join();
  EXPECT_EQ(queue->take().size(), 1u);  // the result was queued before the count dropped

  bool ran = false;
  queue->post([&ran] { ran = true; });
  queue->close();
  queue->post([&ran] { ran = true; });
  for (auto& task : queue->take()) task();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace gv::test
