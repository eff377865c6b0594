// Draining a virtual DAC's capture rings into the observer's window.
#include "runtime/dac/connection/observer.hpp"

namespace quorvexia::runtime::dac {

ObserverReader::ObserverReader(std::shared_ptr<CaptureRings> r) : rings(std::move(r)) {}

void ObserverReader::drain() {
  while (rings->slices.size() > 0) {
    SliceMeta meta;
    rings->slices.pop(1, [&](const SliceMeta& m) { meta = m; });
    const std::size_t n = meta.point_count;
    // A record whose points never made it into the ring is dropped alone.
    if (rings->points.size() < n) continue;
    if (window.size() + n > kObserverWindowPoints) {
      const std::size_t excess = window.size() + n - kObserverWindowPoints;
      window.erase(window.begin(),
                   window.begin() + static_cast<std::ptrdiff_t>(std::min(excess, window.size())));
    }
    rings->points.pop(n, [&](const LaserPoint& p) { window.push_back(p); });
    points_seen += n;
    slices.push_back(ObservedOutput{meta, points_seen});
  }
  const std::uint64_t window_start = points_seen - window.size();
  while (!slices.empty() && slices.front().stream_end <= window_start) slices.pop_front();
}

std::shared_ptr<OutputObserver> OutputObserver::capturing(std::string emulation,
                                                          std::shared_ptr<CaptureRings> rings) {
  auto observer = std::make_shared<OutputObserver>();
  observer->reader.emplace(std::move(rings));
  observer->emulation = std::move(emulation);
  observer->capture_enabled.store(true, std::memory_order_release);
  return observer;
}

}  // namespace quorvexia::runtime::dac
