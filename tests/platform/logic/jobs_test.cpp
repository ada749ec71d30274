// Worker pool: handles, results handed to the main thread and dropped for revoked owners.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/jobs/worker_pool.h"
#include "platform/scene/node.h"

namespace vo {
namespace {

TEST(WorkerPool, HandlesWaitAndCarryResultsOrErrors) {
  WorkerPool pool(3);
  std::vector<TaskHandle<int>> tasks;
  for (int i = 0; i < 32; ++i) tasks.push_back(pool.submit([i] { return i * i; }));
  int sum = 0;
  for (auto& t : tasks) sum += t.take();
  EXPECT_EQ(sum, 10416);
  auto bad = pool.submit([]() -> int { throw std::runtime_error("no"); });
  bad.wait();
  EXPECT_TRUE(bad.done());
  EXPECT_TRUE(bad.failed());
  EXPECT_THROW(bad.take(), std::runtime_error);
}

TEST(WorkerPool, ShutdownFinishesQueuedTasks) {
  std::atomic<int> ran{0};
  std::vector<TaskHandle<void>> tasks;
  {
    WorkerPool pool(1);
    for (int i = 0; i < 20; ++i)
      tasks.push_back(pool.submit([&ran] {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++ran;
      }));
  }
  EXPECT_EQ(ran.load(), 20);
  for (auto& t : tasks) EXPECT_TRUE(t.done());
}

TEST(WorkerPool, ResultsReachMainThreadOnlyForLiveOwners) {
  SceneTree tree;
  WorkerPool& pool = tree.workers();
  Node* terrain = tree.root()->add<Node>("Terrain");
  LifeToken revoked = LifeToken::make();
  const std::thread::id main_id = std::this_thread::get_id();
  std::vector<int> delivered;
  bool on_main = true;
  auto deliver = [&](int v) {
    on_main = on_main && std::this_thread::get_id() == main_id;
    delivered.push_back(v);
  };
  std::atomic<bool> release{false};
  auto gate = [&release](int v) {
    return [&release, v] {
      while (!release.load()) std::this_thread::yield();
      return v;
    };
  };
  auto t1 = pool.submit_then(tree.main_queue(), terrain->life_token(), gate(1), deliver);
  auto t2 = pool.submit_then(tree.main_queue(), revoked, gate(2), deliver);
  auto t3 = pool.submit_then(tree.main_queue(), terrain->life_token(), gate(3), deliver);
  revoked.revoke();  // e.g. the chunk was unloaded while it was being built
  release = true;
  t1.wait();
  t2.wait();
  t3.wait();
  EXPECT_TRUE(delivered.empty());  // nothing runs before the frame drains the queue
  tree.step(1.0 / 60);
  std::sort(delivered.begin(), delivered.end());
  EXPECT_EQ(delivered, (std::vector<int>{1, 3}));
  EXPECT_TRUE(on_main);

  // The owner freed after the work finished but before the drain: dropped safely.
  delivered.clear();
  const LifeToken terrain_token = terrain->life_token();
  auto t4 = pool.submit_then(tree.main_queue(), terrain->life_token(), [] { return 4; }, deliver);
  t4.wait();
  terrain->queue_free();
  tree.step(1.0 / 60);  // frees at the end of this frame, after the drain: delivered once
  auto t5 = pool.submit_then(tree.main_queue(), terrain_token, [] { return 5; }, deliver);
  t5.wait();
  tree.step(1.0 / 60);
  EXPECT_EQ(delivered, (std::vector<int>{4}));
}

}  // namespace
}  // namespace vo
