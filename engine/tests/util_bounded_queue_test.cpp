#include "engine/util/bounded_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace quorvexia::engine {
namespace util_bounded_queue_test {

TEST(UtilBoundedQueue, HoldsExactlyItsCapacityNotThePowerOfTwoAbove) {
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{3}, std::size_t{4800}, std::size_t{9600}}) {
    BoundedQueue<int> q(capacity);
    EXPECT_EQ(q.capacity(), capacity);
    std::size_t pushed = 0;
    while (q.push(static_cast<int>(pushed))) ++pushed;
    EXPECT_EQ(pushed, capacity);
    EXPECT_EQ(q.len(), capacity);
    // One out makes room for exactly one more, in order.
    EXPECT_EQ(q.pop().value(), 0);
    EXPECT_TRUE(q.push(-1));
    EXPECT_FALSE(q.push(-2));
    EXPECT_EQ(q.drain(), capacity);
    EXPECT_EQ(q.len(), 0u);
    EXPECT_FALSE(q.pop().has_value());
  }
}

TEST(UtilBoundedQueue, ConcurrentProducersNeverOverfillAndLoseNothing) {
  BoundedQueue<int> q(100);
  constexpr int kPerProducer = 20000;
  std::atomic<bool> over{false};
  std::atomic<long> popped_sum{0};
  std::atomic<int> popped{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < 3; ++p) {
    threads.emplace_back([&] {
      for (int i = 1; i <= kPerProducer; ++i) {
        while (!q.push(i)) std::this_thread::yield();
        if (q.len() > q.capacity()) over = true;
      }
    });
  }
  threads.emplace_back([&] {
    while (popped.load() < 3 * kPerProducer) {
      if (auto v = q.pop()) {
        popped_sum += *v;
        ++popped;
      }
    }
  });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(over.load());
  EXPECT_EQ(popped_sum.load(), 3L * kPerProducer * (kPerProducer + 1) / 2);
  EXPECT_EQ(q.len(), 0u);
}

}  // namespace util_bounded_queue_test
}  // namespace quorvexia::engine
