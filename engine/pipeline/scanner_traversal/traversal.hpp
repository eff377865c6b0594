// Scanner traversal: a lit path becomes DAC samples at the laser's point
// rate, fast on straight stretches and slow in curves and corners as a real
// scanner must. prepare_traversal measures and resamples the path and plans
// a speed for every place on it; traverse_prepared_into walks the plan in
// steps of 1/pps. Lengths are frame units (the full width is 2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/frame/path_order.hpp"
#include "engine/frame/stroke_store.hpp"
#include "engine/laser/laser_point.hpp"
#include "engine/pipeline/output/conversion/prepared_segment.hpp"
#include "engine/pipeline/scanner_traversal/geometry.hpp"
#include "engine/util/recycled_shared.hpp"

namespace quorvexia::engine::pipeline {

struct TraversalParams {
  std::uint64_t max_points = 0;  // most samples one path may produce
  float scan_speed = 200.0f;     // cruise speed, units per second
  float motion_accel = 100.0f;   // 25 * 2^(4 m / 100) for motion response m
  std::uint32_t pps = 30000;
  std::uint16_t corner_settle_us = 200;

  // The acceleration limit: max(scan_speed^2, 1) * motion_accel.
  double acceleration_limit() const;
};

// The motion factor of a motion response (held to 0..100).
float motion_accel_for_response(float motion_response);

// A sharp corner at which the beam dwells.
struct CornerDwell {
  PathPoint point;
  double s = 0.0;  // arc position from the traversal start
  float speed = 0.0f;
  std::uint16_t dwell_count = 1;  // 1..9
};

struct PreparedTraversal {
  struct Empty {};
  struct Single {
    PathPoint point;
  };
  struct Full {
    PreparedPath path;
    PreparedPath analysis;            // the resampled samples with their arc positions on `path`
    std::vector<double> speeds;       // planned speed at each analysis sample
    std::vector<CornerDwell> dwells;  // sorted by s
    double start_s = 0.0;
  };
  std::variant<Empty, Single, Full> value;
};

// Where one path of an emitted frame went: its points' place in the frame's
// points, the points its transitions join to and leave from, and whether the
// point budget stopped it. A path that emitted nothing has no points.
struct EmittedPath {
  std::size_t offset = 0;
  std::size_t count = 0;
  LaserPoint enter;
  LaserPoint leave;
  bool truncated = false;
};

// Buffers lent to every traversal and given back afterwards, so that paths
// after the first allocate nothing. Their contents mean nothing between calls.
struct ScannerScratch {
  std::vector<PreparedPath> paths;
  std::vector<std::vector<double>> doubles;
  std::vector<std::vector<CornerDwell>> dwell_lists;
  std::vector<double> curvature;
  std::vector<double> smoothed;
  std::vector<double> forward;
  std::vector<double> backward;
  std::vector<double> corner_positions;
  std::vector<std::size_t> steady_runs;
  std::vector<PathPoint> samples;
  std::vector<float> sample_speeds;
  std::vector<LaserPoint> output;          // the points of the frame being emitted
  std::vector<LaserPoint> best_output;     // the points of the best order emitted so far
  std::vector<LaserPoint> first_output;    // the points of the first order, while others are tried
  std::vector<EmittedPath> emitted_paths;  // where the first order's paths went
  // The finished frames' point lists, handed out shared: one is written
  // again once no frame, cache or DAC session holds it any more.
  RecycledShared<LaserPoints, 64> point_lists;

  // The conversion's strokes before traversal: kept point lists, the pieces
  // of one mapped stroke, the strokes waiting to be ordered, the frame's
  // ordered groups (the first `ordered_used` hold this frame's), an
  // alternative order, and the dark-run cutting's working lists.
  StrokeStore strokes;
  PathFrame pieces;
  PathFrame pending;
  std::vector<PathFrame> ordered;
  std::size_t ordered_used = 0;
  PathFrame alternative;
  AlternativeOrders alternative_orders;
  std::vector<std::uint8_t> dark_flags;
  std::vector<std::size_t> dark_indices;
  // The groups of a frame that authored runs split, and the working lists
  // of those runs' points.
  std::vector<PreparedSegment> prepared;
  std::vector<LaserPoint> authored_points;
  std::vector<LaserPoint> authored_mapped;
  std::vector<std::uint8_t> authored_blanked;

  PreparedPath take_path();
  std::vector<double> take_doubles();
  std::vector<CornerDwell> take_dwells();
  // Returns the buffers of a traversal once it has been walked.
  void give_back(PreparedTraversal&& traversal);
  void give_back(PreparedPath&& path);
};

PreparedTraversal prepare_traversal(const Stroke& stroke, const TraversalParams& params,
                                    ScannerScratch& scratch);

// The path's first point alone; its buffers go back to the scratch.
PreparedTraversal single_point_traversal(PreparedPath&& path, ScannerScratch& scratch);

// Whether the traversal of a seamlessly repeated closed loop is wanted, and
// the timings of its dark run-in and run-out.
struct SeamSettings {
  bool enabled = false;
  std::uint16_t blank_after_travel_us = 600;
  std::uint16_t color_shift_us = 100;
};

// Walks a prepared traversal into one stroke point and one speed (units per
// second) per sample, both cleared first. True when the point budget
// (max_points) stopped the walk.
bool traverse_prepared_into(const PreparedTraversal& traversal, const TraversalParams& params,
                            const SeamSettings& seam, std::vector<PathPoint>& points,
                            std::vector<float>& speeds);

// Runs of at most 3 dark samples with a lit sample on both sides take the
// colour of the lit sample before them; longer runs and runs at either end
// stay dark.
void fill_dark_gaps(std::vector<PathPoint>& samples);

}  // namespace quorvexia::engine::pipeline
