#include "engine/util/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quorvexia::engine {
namespace util_channel_test {

using namespace std::chrono_literals;

TEST(UtilChannel, UnboundedKeepsOrderAndReportsEmpty) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.try_receive().error(), RecvError::Empty);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(tx.try_send(i).has_value());
  }
  EXPECT_EQ(rx.size(), 1000u);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(rx.try_receive().value(), i);
  }
  EXPECT_EQ(rx.try_receive().error(), RecvError::Empty);
}

TEST(UtilChannel, BoundedFullHandsValueBackAndSendWaitsForRoom) {
  auto [tx, rx] = make_channel<std::unique_ptr<int>>(2);
  ASSERT_TRUE(tx.try_send(std::make_unique<int>(1)).has_value());
  ASSERT_TRUE(tx.send(std::make_unique<int>(2)).has_value());
  auto full = tx.try_send(std::make_unique<int>(3));
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().kind, SendErrorKind::Full);
  ASSERT_NE(full.error().value, nullptr);
  EXPECT_EQ(*full.error().value, 3);

  // A blocking send completes only once a value has been taken.
  std::atomic<bool> sent = false;
  std::jthread producer([&, tx = tx]() mutable {
    EXPECT_TRUE(tx.send(std::make_unique<int>(4)).has_value());
    sent = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(sent.load());
  EXPECT_EQ(*rx.receive().value(), 1);
  producer.join();
  EXPECT_TRUE(sent.load());
  EXPECT_EQ(*rx.receive().value(), 2);
  EXPECT_EQ(*rx.receive().value(), 4);
}

TEST(UtilChannel, CapacityOneHoldsOneValue) {
  auto [tx, rx] = make_channel<int>(1);
  ASSERT_TRUE(tx.try_send(1).has_value());
  EXPECT_EQ(tx.try_send(2).error().kind, SendErrorKind::Full);
  EXPECT_EQ(rx.try_receive().value(), 1);
  EXPECT_TRUE(tx.try_send(3).has_value());

  auto [tx0, rx0] = make_channel<int>(0);  // taken as capacity 1
  EXPECT_TRUE(tx0.try_send(1).has_value());
  EXPECT_EQ(tx0.try_send(2).error().kind, SendErrorKind::Full);
}

TEST(UtilChannel, ReceiveForTimesOutThenGetsLateValue) {
  auto [tx, rx] = make_channel<int>();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rx.receive_for(30ms).error(), RecvError::Timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  EXPECT_EQ(rx.receive_until(std::chrono::steady_clock::now() - 1s).error(), RecvError::Timeout);

  std::jthread producer([tx = tx]() mutable {
    std::this_thread::sleep_for(10ms);
    (void)tx.send(7);
  });
  EXPECT_EQ(rx.receive_for(10s).value(), 7);
}

TEST(UtilChannel, DisconnectWhenAllSendersGo) {
  auto [tx, rx] = make_channel<std::string>();
  auto tx2 = tx;
  ASSERT_TRUE(tx.send("a").has_value());
  ASSERT_TRUE(tx2.send("b").has_value());
  { auto drop = std::move(tx); }
  EXPECT_EQ(rx.try_receive().value(), "a");  // one sender still alive
  { auto drop = std::move(tx2); }
  // Buffered values are still delivered before the disconnect shows.
  EXPECT_EQ(rx.receive().value(), "b");
  EXPECT_EQ(rx.try_receive().error(), RecvError::Disconnected);
  EXPECT_EQ(rx.receive().error(), RecvError::Disconnected);
  EXPECT_EQ(rx.receive_for(1s).error(), RecvError::Disconnected);
}

TEST(UtilChannel, DisconnectWakesBlockedReceiver) {
  auto [tx, rx] = make_channel<int>();
  std::jthread consumer([rx = rx]() mutable { EXPECT_EQ(rx.receive().error(), RecvError::Disconnected); });
  std::this_thread::sleep_for(10ms);
  { auto drop = std::move(tx); }
  consumer.join();
}

TEST(UtilChannel, DisconnectWhenAllReceiversGo) {
  auto [tx, rx] = make_channel<std::unique_ptr<int>>(1);
  ASSERT_TRUE(tx.send(std::make_unique<int>(1)).has_value());
  // A sender waiting on the full channel is woken by the receiver leaving.
  std::jthread producer([tx = tx]() mutable {
    auto result = tx.send(std::make_unique<int>(2));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, SendErrorKind::Disconnected);
    EXPECT_EQ(*result.error().value, 2);
  });
  std::this_thread::sleep_for(10ms);
  auto rx2 = rx;
  { auto drop = std::move(rx); }
  EXPECT_FALSE(tx.is_disconnected());  // a copy still receives
  { auto drop = std::move(rx2); }
  producer.join();
  EXPECT_TRUE(tx.is_disconnected());
  auto result = tx.try_send(std::make_unique<int>(3));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, SendErrorKind::Disconnected);
  EXPECT_EQ(*result.error().value, 3);
}

TEST(UtilChannel, MovedFromHandlesAreDisconnected) {
  auto [tx, rx] = make_channel<int>();
  auto tx_moved = std::move(tx);
  auto rx_moved = std::move(rx);
  EXPECT_EQ(tx.try_send(1).error().kind, SendErrorKind::Disconnected);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(rx.try_receive().error(), RecvError::Disconnected);         // NOLINT(bugprone-use-after-move)
  ASSERT_TRUE(tx_moved.send(2).has_value());
  EXPECT_EQ(rx_moved.receive().value(), 2);
  // Assigning over the only sender detaches it and disconnects the channel.
  auto [other_tx, other_rx] = make_channel<int>();
  tx_moved = other_tx;
  EXPECT_EQ(rx_moved.try_receive().error(), RecvError::Disconnected);
}

// Many producers and consumers on a small bounded channel: every item
// arrives exactly once and everyone finishes after the senders are gone.
TEST(UtilChannel, ManyProducersAndConsumersDeliverEachItemOnce) {
  constexpr int producers = 6;
  constexpr int consumers = 4;
  constexpr int per_producer = 5000;
  constexpr int total = producers * per_producer;
  std::vector<std::atomic<int>> seen(total);
  std::atomic<int> received = 0;
  {
    auto [tx, rx] = make_channel<int>(8);
    std::vector<std::jthread> threads;
    for (int c = 0; c < consumers; ++c) {
      threads.emplace_back([&seen, &received, c, rx = rx]() mutable {
        while (true) {
          auto value = (c % 2 == 0) ? rx.receive() : rx.receive_for(5ms);
          if (!value) {
            if (value.error() == RecvError::Disconnected) {
              return;
            }
            continue;
          }
          seen[*value].fetch_add(1);
          received.fetch_add(1);
        }
      });
    }
    for (int p = 0; p < producers; ++p) {
      threads.emplace_back([p, tx = tx]() mutable {
        for (int i = 0; i < per_producer; ++i) {
          const int item = p * per_producer + i;
          if (i % 2 == 0) {
            ASSERT_TRUE(tx.send(item).has_value());
          } else {
            auto result = tx.try_send(item);
            while (!result) {
              ASSERT_EQ(result.error().kind, SendErrorKind::Full);
              std::this_thread::yield();
              result = tx.try_send(result.error().value);
            }
          }
        }
      });
    }
    { auto drop = std::move(tx); }
    { auto drop = std::move(rx); }
  }
  EXPECT_EQ(received.load(), total);
  for (int i = 0; i < total; ++i) {
    ASSERT_EQ(seen[i].load(), 1) << "item " << i;
  }
}

}  // namespace util_channel_test
}  // namespace quorvexia::engine
