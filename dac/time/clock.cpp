#include "dac/time/clock.hpp"

#include <algorithm>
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

std::string duration_text(Duration d) { return std::string(duration_text_in_place(d).view()); }

DurationText duration_text_in_place(Duration d) {
  DurationText text;
  char* out = text.chars.data();
  std::size_t room = text.chars.size();
  // The most negative count has no positive twin; it is far beyond any
  // duration measured here, so it is shown as the next one up.
  auto ns = d.count() == std::numeric_limits<Duration::rep>::min() ? d.count() + 1 : d.count();
  if (ns < 0) {
    *out++ = '-';
    --room;
    ns = -ns;
  }
  const auto written = [&] {
    if (ns < 1'000) return fmt::format_to_n(out, room, "{}ns", ns).size;
    if (ns < 1'000'000) return fmt::format_to_n(out, room, "{}µs", static_cast<double>(ns) / 1e3).size;
    if (ns < 1'000'000'000) return fmt::format_to_n(out, room, "{}ms", static_cast<double>(ns) / 1e6).size;
    return fmt::format_to_n(out, room, "{}s", static_cast<double>(ns) / 1e9).size;
  }();
  text.size = static_cast<std::size_t>(out - text.chars.data()) + std::min(written, room);
  return text;
}

Duration from_seconds(double seconds) {
  if (!(seconds > 0.0)) return Duration::zero();
  return Duration(engine::saturating_cast<Duration::rep>(seconds * 1e9));
}

}  // namespace quorvexia::dac
