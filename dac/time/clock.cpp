#include "dac/time/clock.hpp"

#include <limits>
#include <thread>

#include <fmt/format.h>

#include "engine/util/numeric.hpp"

namespace quorvexia::dac {

void SystemClock::sleep(Duration d) const {
  if (d > Duration::zero()) std::this_thread::sleep_for(d);
}

void SystemClock::yield_now() const { std::this_thread::yield(); }

const Clock& system_clock() {
  static const SystemClock clock;
  return clock;
}

std::string duration_text(Duration d) {
  const auto ns = d.count();
  if (ns < 0) return "-" + duration_text(-d);
  if (ns < 1'000) return fmt::format("{}ns", ns);
  if (ns < 1'000'000) return fmt::format("{}µs", static_cast<double>(ns) / 1e3);
  if (ns < 1'000'000'000) return fmt::format("{}ms", static_cast<double>(ns) / 1e6);
  return fmt::format("{}s", static_cast<double>(ns) / 1e9);
}

Duration from_seconds(double seconds) {
  if (!(seconds > 0.0)) return Duration::zero();
  return Duration(engine::saturating_cast<Duration::rep>(seconds * 1e9));
}

}  // namespace quorvexia::dac
