// Durations as log lines show them, as a string and held in place without
// an allocation.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "dac/time/clock.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::dac {
namespace duration_text_test {

TEST(DurationText, ShowsTheUnitThatFitsInPlaceAndAsAString) {
  using std::chrono::nanoseconds;
  const struct {
    Duration d;
    std::string text;
  } cases[] = {
      {nanoseconds(0), "0ns"},
      {nanoseconds(999), "999ns"},
      {nanoseconds(1'000), "1µs"},
      {nanoseconds(250'500), "250.5µs"},
      {nanoseconds(100'000'000), "100ms"},
      {nanoseconds(32'609'432), "32.609432ms"},
      {nanoseconds(1'500'000'000), "1.5s"},
      {nanoseconds(-2'000'000), "-2ms"},
      {nanoseconds(std::numeric_limits<Duration::rep>::max()), "9223372036.854776s"},
      {nanoseconds(std::numeric_limits<Duration::rep>::min()), "-9223372036.854776s"},
  };
  for (const auto& c : cases) {
    const std::size_t before = heap::thread_allocations();
    const DurationText held = duration_text_in_place(c.d);
    EXPECT_EQ(heap::thread_allocations(), before) << c.text;
    EXPECT_EQ(held.view(), c.text);
    EXPECT_EQ(duration_text(c.d), c.text);
  }
}

}  // namespace duration_text_test
}  // namespace quorvexia::dac
