// The bounded control log: dropping the oldest entry, capacity 0, and
// snapshots shared until the next push.

#include <gtest/gtest.h>

#include <vector>

#include "runtime/control/bounded_log.hpp"

namespace bounded_log_test {

using quorvexia::runtime::BoundedLog;

std::vector<int> entries(BoundedLog<int>& log) { return *log.snapshot(); }

TEST(BoundedLog, FullLogDropsTheOldestEntry) {
  BoundedLog<int> log(250);
  for (int i = 1; i <= 250; ++i) log.push(i);
  EXPECT_EQ(log.size(), 250u);
  EXPECT_EQ(log.at(0), 1);
  log.push(251);
  auto held = entries(log);
  ASSERT_EQ(held.size(), 250u);
  EXPECT_EQ(held.front(), 2);
  EXPECT_EQ(held.back(), 251);
  EXPECT_EQ(log.version(), 251u);
}

TEST(BoundedLog, WrapsManyTimesInOrder) {
  BoundedLog<int> log(3);
  for (int i = 1; i <= 10; ++i) log.push(i);
  EXPECT_EQ(entries(log), (std::vector<int>{8, 9, 10}));
}

TEST(BoundedLog, CapacityZeroKeepsTheNewestEntry) {
  BoundedLog<int> log(0);
  EXPECT_TRUE(entries(log).empty());
  log.push(1);
  log.push(2);
  EXPECT_EQ(entries(log), (std::vector<int>{2}));
  EXPECT_EQ(log.capacity(), 0u);
}

TEST(BoundedLog, SnapshotIsSharedUntilThePushAfterIt) {
  BoundedLog<int> log(4);
  log.push(1);
  auto first = log.snapshot();
  EXPECT_EQ(log.snapshot().get(), first.get());
  EXPECT_EQ(log.snapshot().get(), first.get());
  log.push(2);
  auto second = log.snapshot();
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(*first, (std::vector<int>{1}));
  EXPECT_EQ(*second, (std::vector<int>{1, 2}));
}

}  // namespace bounded_log_test
