#include "dac/time/clock.hpp"

#include <limits>
#include <thread>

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

Duration from_seconds(double seconds) {
  if (!(seconds > 0.0)) return Duration::zero();
  return Duration(engine::saturating_cast<Duration::rep>(seconds * 1e9));
}

}  // namespace quorvexia::dac
