// Doorbell channels and exact-capacity rings: a waiting receiver wakes for a
// value or for the last sender leaving, and no wake-up is lost under
// several producers.
#include "engine/util/doorbell_channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "engine/util/ring_channel.hpp"

namespace quorvexia::engine {
namespace util_doorbell_channel_test {

using namespace std::chrono_literals;

// Long enough never to pass on a healthy run: a wake-up that is lost shows
// as a Timeout instead of a hang.
constexpr auto kGuard = 60s;

TEST(UtilExactRingChannel, HoldsExactlyItsCapacity) {
  const struct {
    std::size_t asked, held;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}, {4, 4}, {5, 5}};
  for (const auto& c : cases) {
    auto [tx, rx] = make_exact_ring_channel<int>(c.asked);
    std::size_t held = 0;
    while (tx.try_send(static_cast<int>(held))) ++held;
    EXPECT_EQ(held, c.held) << c.asked;
    EXPECT_EQ(rx.try_receive().value(), 0) << c.asked;
    EXPECT_TRUE(tx.try_send(-1).has_value()) << c.asked;  // room for one again
  }
}

TEST(UtilDoorbellChannel, AWaitingReceiverWakesForAValueAndForTheLastSenderLeaving) {
  auto [tx, rx] = make_doorbell_channel<int>(8);
  std::optional<DoorbellSender<int>> sender(std::move(tx));
  std::vector<std::expected<int, RecvError>> got;
  std::thread receiver([&, &rx = rx] {
    got.push_back(rx.receive_for(kGuard));
    got.push_back(rx.receive_for(kGuard));
  });
  ASSERT_TRUE(sender->try_send(7).has_value());
  sender.reset();
  receiver.join();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], 7);
  EXPECT_EQ(got[1], std::unexpected(RecvError::Disconnected));
}

TEST(UtilDoorbellChannel, NothingSentIsATimeoutAndAFullRingRefusesAtOnce) {
  auto [tx, rx] = make_doorbell_channel<int>(2);
  EXPECT_EQ(rx.receive_for(1ms), std::unexpected(RecvError::Timeout));
  EXPECT_EQ(rx.receive_for(0ms), std::unexpected(RecvError::Timeout));
  ASSERT_TRUE(tx.try_send(1).has_value());
  ASSERT_TRUE(tx.try_send(2).has_value());
  auto refused = tx.try_send(3);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, SendErrorKind::Full);
  EXPECT_EQ(rx.receive_for(kGuard), 1);
  EXPECT_EQ(rx.receive_for(kGuard), 2);
}

TEST(UtilDoorbellChannel, SeveralProducersLoseNoWakeUp) {
  constexpr int kProducers = 4;
  constexpr int kEach = 50'000;
  auto [tx, rx] = make_doorbell_channel<std::uint32_t>(64);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([tx = tx, p]() mutable {
      for (int i = 0; i < kEach; ++i) {
        const auto value = static_cast<std::uint32_t>(p * kEach + i);
        while (!tx.try_send(value)) std::this_thread::yield();
      }
    });
  }
  { auto last = std::move(tx); }  // the producers' copies remain
  std::vector<bool> seen(kProducers * kEach, false);
  int received = 0;
  int timeouts = 0;
  for (;;) {
    auto value = rx.receive_for(kGuard);
    if (value) {
      EXPECT_FALSE(seen[*value]) << *value;
      seen[*value] = true;
      ++received;
    } else if (value.error() == RecvError::Disconnected) {
      break;
    } else {
      ++timeouts;
    }
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(timeouts, 0);
  EXPECT_EQ(received, kProducers * kEach);
}

}  // namespace util_doorbell_channel_test
}  // namespace quorvexia::engine
