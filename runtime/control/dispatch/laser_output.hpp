#pragma once

// The laser output report: what a laser's virtual DAC really put out in the
// last moments, measured against the limits of the laser's profile — point
// counts, motion, what the safety filter changed, overload, the frame last
// presented and, on request, a sample of the points. A pure function of the
// newest state and the DAC's output observer; it sends no command. Only
// virtual DACs are observable; hardware DACs are refused.
//
// Thread ownership: the caller's thread. The observer is shared with the
// DAC's frame scheduler: its lock is held only while the newest output is
// drained and the window copied, never while measuring.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/laser/laser_point.hpp"
#include "engine/pipeline/output_stats.hpp"
#include "runtime/dac/connection/observer.hpp"

namespace quorvexia::engine::json {
class Writer;
}  // namespace quorvexia::engine::json

namespace quorvexia::runtime {

struct PipelineState;

enum class PointsSample : std::uint8_t {
  None,
  Frame,   // as many of the newest points as the presented frame draws per pass
  Window,  // every captured point
};

struct LaserOutputError {
  enum class Kind : std::uint8_t { LaserNotFound, NoDacAssigned, NotObservable };
  Kind kind = Kind::LaserNotFound;
  std::string message;
  friend bool operator==(const LaserOutputError&, const LaserOutputError&) = default;
};

struct LaserOutputReport {
  struct Captured {
    std::uint64_t points = 0;
    std::uint64_t slices = 0;
    float span_ms = 0.0f;
    std::uint64_t dropped_slices = 0;
    std::uint64_t first_seq = 0;
    std::uint64_t last_seq = 0;
    std::optional<std::string_view> slice_kind;  // "frame_swap_frame" or "fifo_chunk"
  };
  struct Frame {
    std::uint64_t points_presented = 0;
    std::optional<float> frame_ms;
    std::optional<float> optical_fps;
    std::optional<std::string_view> optical_fps_status;  // "low", "warn", "ok"
  };
  struct Safety {
    bool motion_violated = false;
    std::uint64_t velocity_limited = 0;
    std::uint64_t dwell_blanked = 0;
    bool small_footprint = false;
    bool invariants_repaired = false;
    std::uint64_t points_modified = 0;
    float max_smoother_displacement = 0.0f;
    bool energy_safety_skipped = false;
    std::optional<float> lit_footprint_diagonal;
  };
  struct Overload {
    std::uint64_t truncated_paths = 0;
    bool overloaded = false;
    std::uint64_t pps_mismatch_parks = 0;
  };
  struct Authored {
    std::uint64_t points = 0;
    std::uint32_t pps = 0;
  };

  std::uint32_t laser_id = 0;
  std::string dac;
  std::string_view dac_kind;
  bool armed = false;
  std::uint32_t pps = 0;
  std::optional<std::string> emulation;
  Captured captured;
  Frame frame;
  engine::pipeline::PointStats stats;  // the "points" and "motion" figures
  Safety safety;
  Overload overload;
  Authored authored;
  std::optional<std::vector<engine::LaserPoint>> points_sample;  // oldest first
};

// Fails for an unknown laser, a laser without DAC, and a DAC whose output
// cannot be observed (not connected, or hardware). `max_points` caps the
// sample (0 counts as 1, at most 16384).
std::expected<LaserOutputReport, LaserOutputError> laser_output_report(const PipelineState& state,
                                                                       std::uint32_t laser_id,
                                                                       std::uint64_t max_points,
                                                                       PointsSample sample);

// The newest `window` points a DAC's observer captured (oldest first) and
// the slices that describe them, copied under the observer's lock after
// draining what its tap pushed since; empty without a reader. The storage
// is made before the lock is taken.
struct ObservedCapture {
  std::vector<engine::LaserPoint> points;
  std::vector<dac::ObservedOutput> slices;  // those overlapping the points, oldest first
};
ObservedCapture copy_observed_output(dac::OutputObserver& observer, std::uint64_t window);

// One object, keys in the report's order; 32-bit floats written shortest at
// their own precision, non-finite ones as null.
void write_json(engine::json::Writer& w, const LaserOutputReport& report);
std::string to_json_text(const LaserOutputReport& report);

}  // namespace quorvexia::runtime
