// Time for the DAC library: monotonic instants with nanosecond resolution,
// and the Clock through which every wait of a session goes, so that a test
// clock can drive the pacing.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvexia::dac {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  virtual void sleep(Duration d) const = 0;
  // Gives the processor away once, for waits too short to sleep.
  virtual void yield_now() const = 0;
};

// The operating system's monotonic clock and a plain thread sleep.
class SystemClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
  void sleep(Duration d) const override;
  void yield_now() const override;
};

// The process-wide system clock.
const Clock& system_clock();

// Seconds as a double (whole seconds plus nanoseconds / 1e9).
inline double to_seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

// A duration as log lines show it: "250µs", "100ms", "1.5s".
std::string duration_text(Duration d);

// The same words held in place, for threads that must not allocate (the
// show thread's slow-pass lines); view() lives as long as the value.
struct DurationText {
  std::array<char, 32> chars{};
  std::size_t size = 0;
  std::string_view view() const { return {chars.data(), size}; }
};
DurationText duration_text_in_place(Duration d);

// A duration from a double number of seconds; negative or not-a-number
// gives zero, too large the longest duration.
Duration from_seconds(double seconds);

}  // namespace quorvexia::dac
