// The GUI's clock. Every frame is stamped once from it; the harness and the
// tests use a fake one, so nothing in the toolkit reads the real time itself.
#pragma once

#include <chrono>

namespace quorvexia::app::ui::toolkit {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Duration = Clock::duration;

inline double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }
inline Duration from_seconds(double s) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

}  // namespace quorvexia::app::ui::toolkit
