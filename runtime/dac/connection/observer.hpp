// OutputObserver: the capture of what a virtual DAC actually sends. The
// session's safety filter pushes every filtered call into two lock-free
// rings (SliceMeta records and their points); the reader drains them into a
// window of the newest 262144 points with the slices that describe them,
// both kept in storage made once (the show thread drains every tick).
// Hardware DACs get an observer without rings that only counts.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/laser/laser_point.hpp"
#include "runtime/dac/connection/spsc_ring.hpp"
#include "runtime/dac/connection/window_ring.hpp"

namespace quorvexia::runtime::dac {

using engine::LaserPoint;

inline constexpr std::size_t kObserverWindowPoints = 262144;
inline constexpr std::size_t kObserverSliceRecords = 16384;
// The slices the window keeps described: the most points a report copies
// out of the window, so whatever a report reads is described whole even at
// one point per call; only points older than that may outlive their slice.
inline constexpr std::size_t kObserverWindowSlices = 65536;

// One captured call of the safety filter.
struct SliceMeta {
  std::uint64_t seq = 0;
  std::uint64_t velocity_limited = 0;
  std::uint64_t dwell_blanked = 0;
  float lit_footprint_diagonal = 0.0f;
  bool motion_violated = false;
  bool energy_active = false;
  bool small_footprint = false;
  bool invariants_repaired = false;
  std::uint32_t point_count = 0;
  std::uint32_t pps = 0;
  std::uint32_t points_modified = 0;
  float max_smoother_displacement = 0.0f;
  bool frame_swap = false;
  bool energy_safety_skipped = false;
};

// A slice whose points end at `stream_end` of the observed stream.
struct ObservedOutput {
  SliceMeta meta;
  std::uint64_t stream_end = 0;
};

struct CaptureRings {
  SpscRing<LaserPoint> points{kObserverWindowPoints};
  SpscRing<SliceMeta> slices{kObserverSliceRecords};
};

// The consumer side; used under the observer's lock.
struct ObserverReader {
  explicit ObserverReader(std::shared_ptr<CaptureRings> rings);

  WindowRing<LaserPoint> window{kObserverWindowPoints};
  WindowRing<ObservedOutput> slices{kObserverWindowSlices};
  std::shared_ptr<CaptureRings> rings;
  std::uint64_t points_seen = 0;

  // Moves everything pushed so far into `window` and `slices`, keeping the
  // newest points only and the slices that still have points in the window.
  void drain();
};

struct OutputObserver {
  // Present for a virtual DAC only.
  std::optional<ObserverReader> reader;
  std::mutex reader_lock;
  std::atomic<std::uint64_t> dropped_slices{0};
  std::atomic<std::uint64_t> pps_mismatch_parks{0};
  // "generic", "helios", "ether_dream", "idn" or "lasercube_wifi".
  std::optional<std::string> emulation;
  std::atomic<bool> capture_enabled{false};

  // A capturing observer for a virtual DAC of `emulation`, with the rings
  // its safety filter's tap pushes into.
  static std::shared_ptr<OutputObserver> capturing(std::string emulation,
                                                   std::shared_ptr<CaptureRings> rings);
};

}  // namespace quorvexia::runtime::dac
