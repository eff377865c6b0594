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
    // A full window forgets its oldest points as the new ones come in.
    rings->points.pop(n, [&](const LaserPoint& p) { window.push_back(p); });
    points_seen += n;
    slices.push_back(ObservedOutput{meta, points_seen});
  }
  const std::uint64_t window_start = points_seen - window.size();
  std::size_t gone = 0;
  while (gone < slices.size() && slices[gone].stream_end <= window_start) ++gone;
  slices.drop_front(gone);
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
