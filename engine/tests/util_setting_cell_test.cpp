// Setting cells: a reader never sees half of a write, updates from several
// writers are all kept, and the version counts the writes.
#include "engine/util/setting_cell.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace quorvexia::engine {
namespace util_setting_cell_test {

// Three words that a torn read would show unequal.
struct Triple {
  std::uint64_t a = 0, b = 0, c = 0;
};

TEST(UtilSettingCell, ReadsAreWholeWhileAWriterRuns) {
  SettingCell<Triple> cell(Triple{});
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (std::uint64_t i = 1; i <= 200'000; ++i) cell.set(Triple{i, i, i});
    done = true;
  });
  std::uint64_t torn = 0, reads = 0, last = 0, backwards = 0;
  while (!done.load()) {
    const Triple t = cell.get();
    if (t.a != t.b || t.b != t.c) ++torn;
    if (t.a < last) ++backwards;
    last = t.a;
    ++reads;
  }
  writer.join();
  EXPECT_EQ(torn, 0u) << reads;
  EXPECT_EQ(backwards, 0u);
  EXPECT_EQ(cell.get().a, 200'000u);
  EXPECT_EQ(cell.version(), 200'000u);
}

TEST(UtilSettingCell, UpdatesFromSeveralWritersAreAllKept) {
  SettingCell<std::chrono::nanoseconds> cell(std::chrono::nanoseconds(0));
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&] {
      for (int i = 0; i < 10'000; ++i) cell.update([](std::chrono::nanoseconds& v) { v += std::chrono::nanoseconds(1); });
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(cell.get(), std::chrono::nanoseconds(40'000));
  const bool kept = cell.update([](std::chrono::nanoseconds& v) {
    if (v > std::chrono::nanoseconds(50'000)) return false;
    v = std::chrono::nanoseconds(7);
    return true;
  });
  EXPECT_TRUE(kept);
  EXPECT_EQ(cell.get(), std::chrono::nanoseconds(7));
  EXPECT_EQ(cell.version(), 40'001u);
}

}  // namespace util_setting_cell_test
}  // namespace quorvexia::engine
