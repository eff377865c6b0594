// The web API's channels: a full or closed queue gives the item back, a
// watch wakes its waiters once per change and when its sender goes, and a
// one-shot settles with its answer or with none.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/web_api/channels.hpp"

namespace web_api_channels_test {

using namespace quorvexia::app::web_api;

TEST(WebApiChannels, ABoundedQueueRefusesWhenFullAndWhenItsReceiverIsGone) {
  auto [tx, rx] = bounded_queue<std::string>(2);
  auto second_sender = tx;
  EXPECT_FALSE(tx.try_send("a"));
  EXPECT_FALSE(second_sender.try_send("b"));
  const auto full = tx.try_send("c");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->first, TrySendError::Full);
  EXPECT_EQ(full->second, "c");  // given back, not lost
  EXPECT_EQ(rx.try_recv(), "a");
  EXPECT_FALSE(tx.try_send("c"));
  EXPECT_EQ(rx.try_recv(), "b");
  EXPECT_EQ(rx.try_recv(), "c");
  EXPECT_EQ(rx.try_recv(), std::nullopt);

  EXPECT_FALSE(rx.closed());
  { auto moved = std::move(second_sender); }
  EXPECT_FALSE(rx.closed());

  auto [tx2, rx2] = bounded_queue<int>(4);
  { auto gone = std::move(rx2); }
  const auto closed = tx2.try_send(1);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->first, TrySendError::Closed);
}

TEST(WebApiChannels, AWatchWakesItsWaitersOncePerChangeAndWhenItsSenderGoes) {
  auto [tx, rx] = watch<int>(1);
  int woken = 0;
  rx.on_change([&] { ++woken; });
  EXPECT_EQ(woken, 0);
  tx.send(2);
  EXPECT_EQ(woken, 1);
  tx.send(3);
  EXPECT_EQ(woken, 1);  // a waiter is woken once

  // A reader that has not seen the newest value is woken at once.
  rx.on_change([&] { ++woken; });
  EXPECT_EQ(woken, 2);
  EXPECT_EQ(rx.borrow_and_mark_seen(), 3);
  EXPECT_FALSE(rx.has_changed());

  // A copy keeps the version its original had seen.
  auto copy = rx;
  EXPECT_FALSE(copy.has_changed());
  EXPECT_FALSE(tx.modify([](int& v) { return v != 3 && (v = 3, true); }));
  EXPECT_FALSE(copy.has_changed());
  EXPECT_TRUE(tx.modify([](int& v) { return v = 4, true; }));
  EXPECT_TRUE(copy.has_changed());
  EXPECT_TRUE(rx.has_changed());

  rx.borrow_and_mark_seen();
  rx.on_change([&] { ++woken; });
  { auto gone = std::move(tx); }
  EXPECT_EQ(woken, 3);
  EXPECT_TRUE(rx.closed());
  EXPECT_EQ(rx.borrow(), 4);  // the last value stays readable
}

TEST(WebApiChannels, AWatchWakesAWaiterOnAnotherThread) {
  auto [tx, rx] = watch<int>(0);
  std::mutex m;
  std::condition_variable cv;
  bool woken = false;
  rx.on_change([&] {
    std::lock_guard lock(m);
    woken = true;
    cv.notify_all();
  });
  std::thread writer([&tx] { tx.send(7); });
  std::unique_lock lock(m);
  EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return woken; }));
  writer.join();
  EXPECT_EQ(rx.borrow(), 7);
}

TEST(WebApiChannels, AOneShotSettlesWithItsAnswerOrWithNone) {
  {
    auto [tx, rx] = one_shot<std::string>();
    bool settled = false;
    rx.on_settled([&] { settled = true; });
    EXPECT_FALSE(rx.settled());
    EXPECT_TRUE(tx.send("answer"));
    EXPECT_TRUE(settled);
    EXPECT_EQ(rx.take(), "answer");
  }
  {
    auto [tx, rx] = one_shot<std::string>();
    { auto dropped = std::move(tx); }
    EXPECT_TRUE(rx.settled());
    EXPECT_EQ(rx.take(), std::nullopt);
    bool settled = false;
    rx.on_settled([&] { settled = true; });
    EXPECT_TRUE(settled);  // already settled: called at once
  }
  {
    // An answer whose receiver has gone is dropped.
    auto [tx, rx] = one_shot<std::string>();
    { auto gone = std::move(rx); }
    EXPECT_FALSE(tx.send("late"));
  }
}

}  // namespace web_api_channels_test
