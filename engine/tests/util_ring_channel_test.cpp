#include "engine/util/ring_channel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quorvexia::engine {
namespace util_ring_channel_test {

TEST(UtilRingChannel, CapacityIsRoundedUpToAPowerOfTwo) {
  const struct {
    std::size_t asked, got;
  } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {1000, 1024}};
  for (const auto& c : cases) {
    auto [tx, rx] = make_ring_channel<int>(c.asked);
    EXPECT_EQ(tx.capacity(), c.got) << c.asked;
    EXPECT_EQ(rx.capacity(), c.got) << c.asked;
  }
}

TEST(UtilRingChannel, FullAndEmptyAnswerAtOnce) {
  auto [tx, rx] = make_ring_channel<std::string>(4);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tx.try_send(std::to_string(i)).has_value());
  auto full = tx.try_send("refused");
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().kind, SendErrorKind::Full);
  EXPECT_EQ(full.error().value, "refused");  // handed back
  EXPECT_EQ(rx.size(), 4u);

  EXPECT_EQ(rx.try_receive().value(), "0");
  ASSERT_TRUE(tx.try_send("4").has_value());  // room again, on the next lap
  for (const char* expected : {"1", "2", "3", "4"}) EXPECT_EQ(rx.try_receive().value(), expected);
  EXPECT_EQ(rx.try_receive().error(), RecvError::Empty);
}

TEST(UtilRingChannel, DisconnectsWhenOneSideIsGone) {
  {
    auto [tx, rx] = make_ring_channel<int>(4);
    auto tx2 = tx;
    ASSERT_TRUE(tx.try_send(1).has_value());
    { auto gone = std::move(tx); }
    EXPECT_EQ(rx.try_receive().value(), 1);
    EXPECT_EQ(rx.try_receive().error(), RecvError::Empty);  // tx2 still there
    ASSERT_TRUE(tx2.try_send(2).has_value());
    { auto gone = std::move(tx2); }
    EXPECT_EQ(rx.try_receive().value(), 2);  // drained before disconnecting
    EXPECT_EQ(rx.try_receive().error(), RecvError::Disconnected);
  }
  {
    auto [tx, rx] = make_ring_channel<int>(4);
    { auto gone = std::move(rx); }
    auto sent = tx.try_send(7);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().kind, SendErrorKind::Disconnected);
    EXPECT_EQ(sent.error().value, 7);
  }
}

// Values still in the ring when the last handle goes are destroyed with it.
TEST(UtilRingChannel, LeftoverValuesAreReleased) {
  auto marker = std::make_shared<int>(0);
  {
    auto [tx, rx] = make_ring_channel<std::shared_ptr<int>>(8);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tx.try_send(marker).has_value());
    (void)rx.try_receive();
    EXPECT_EQ(marker.use_count(), 5);
  }
  EXPECT_EQ(marker.use_count(), 1);
}

// One producer and one consumer on two threads: every value arrives once,
// in order. Also run under ThreadSanitizer.
TEST(UtilRingChannel, TwoThreadsPassTenMillionValues) {
  constexpr std::uint64_t kCount = 10'000'000;
  auto [tx, rx] = make_ring_channel<std::uint64_t>(1024);
  std::thread producer([tx = std::move(tx)]() mutable {
    for (std::uint64_t i = 0; i < kCount; ++i) {
      while (!tx.try_send(i)) std::this_thread::yield();
    }
  });
  std::uint64_t expected = 0, out_of_order = 0;
  while (expected < kCount) {
    auto v = rx.try_receive();
    if (!v) {
      ASSERT_EQ(v.error(), RecvError::Empty);
      std::this_thread::yield();
      continue;
    }
    if (*v != expected) ++out_of_order;
    ++expected;
  }
  producer.join();
  EXPECT_EQ(out_of_order, 0u);
  EXPECT_EQ(rx.try_receive().error(), RecvError::Disconnected);
}

// Several producers: each value arrives exactly once.
TEST(UtilRingChannel, SeveralProducersLoseAndRepeatNothing) {
  constexpr std::uint32_t kProducers = 4, kEach = 250'000;
  auto [tx, rx] = make_ring_channel<std::uint32_t>(256);
  std::vector<std::thread> producers;
  for (std::uint32_t p = 0; p < kProducers; ++p) {
    producers.emplace_back([tx, p]() mutable {
      for (std::uint32_t i = 0; i < kEach; ++i) {
        while (!tx.try_send(p * kEach + i)) std::this_thread::yield();
      }
    });
  }
  { auto drop = std::move(tx); }
  std::vector<std::uint8_t> seen(kProducers * kEach, 0);
  std::uint32_t received = 0;
  for (;;) {
    auto v = rx.try_receive();
    if (!v) {
      if (v.error() == RecvError::Disconnected) break;
      std::this_thread::yield();
      continue;
    }
    ++seen[*v];
    ++received;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(received, kProducers * kEach);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), std::uint8_t{1}), static_cast<std::ptrdiff_t>(seen.size()));
}

}  // namespace util_ring_channel_test
}  // namespace quorvexia::engine
