// Preparing a lit path for the scanner: loop detection, arc lengths, the
// analysis resampling, curvature and corner speed limits, the acceleration
// limit, the start of a closed loop and the corner dwells.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/pipeline/scanner_traversal/speed_profile.hpp"
#include "engine/pipeline/scanner_traversal/traversal.hpp"

namespace quorvexia::engine::pipeline {

namespace {

constexpr float kLoopGapSq = 1e-6f;
constexpr double kAnalysisSpacing = 0.003;
constexpr std::size_t kMaxAnalysisSamples = 4096;
constexpr std::size_t kMinClosedSamples = 16;
constexpr std::size_t kMinOpenSamples = 3;
constexpr double kMinSampleGap = 1e-6;
constexpr double kMinCurvatureSpan = 1e-5;
constexpr double kStraight = 1e-9;
constexpr std::uint16_t kMaxDwell = 9;
constexpr double kEndCornerReach = 0.001;

float gap_sq(const PathPoint& a, const PathPoint& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  return dx * dx + dy * dy;
}

double segment_length(const PathPoint& a, const PathPoint& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

void resample(const PreparedPath& path, PreparedPath& analysis) {
  const double length = path.total_length;
  const auto spaced = static_cast<std::size_t>(std::ceil(length / kAnalysisSpacing));
  const std::size_t count =
      std::min(path.closed ? std::max(spaced, kMinClosedSamples) : std::max(spaced + 1, kMinOpenSamples),
               kMaxAnalysisSamples);
  const double divisor = static_cast<double>(path.closed ? count : count - 1);
  analysis.total_length = length;
  analysis.closed = path.closed;
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double s = static_cast<double>(i) * length / divisor;
    const PathPoint p = interpolate_at_arc_length_from_cursor(path, cursor, s);
    if (!analysis.points.empty() && segment_length(analysis.points.back(), p) < kMinSampleGap) continue;
    analysis.points.push_back(p);
    analysis.arc_lengths.push_back(s);
  }
}

// Curvature (turning angle per unit length) at each analysis sample, then
// one pass of the (1, 2, 1) / 4 kernel.
void curvature(const PreparedPath& a, std::vector<double>& raw, std::vector<double>& out) {
  const std::size_t m = a.points.size();
  const auto& s = a.arc_lengths;
  raw.assign(m, 0.0);
  auto at = [&](std::size_t prev, std::size_t i, std::size_t next, double ds_prev, double ds_next) {
    const double span = (std::max(ds_prev, kMinCurvatureSpan) + std::max(ds_next, kMinCurvatureSpan)) / 2.0;
    return turning_angle_fast(turn_cosine(a.points[prev], a.points[i], a.points[next])) /
           std::max(span, kMinCurvatureSpan);
  };
  if (a.closed) {
    const double wrap = a.total_length - s[m - 1] + s[0];
    for (std::size_t i = 0; i < m; ++i) {
      const std::size_t prev = (i + m - 1) % m;
      const std::size_t next = (i + 1) % m;
      const double ds_prev = i == 0 ? wrap : s[i] - s[prev];
      const double ds_next = i == m - 1 ? wrap : s[next] - s[i];
      raw[i] = at(prev, i, next, ds_prev, ds_next);
    }
  } else if (m >= 3) {
    for (std::size_t i = 1; i + 1 < m; ++i) raw[i] = at(i - 1, i, i + 1, s[i] - s[i - 1], s[i + 1] - s[i]);
    raw[0] = raw[1];
    raw[m - 1] = raw[m - 2];
  }
  out = raw;
  if (a.closed) {
    for (std::size_t i = 0; i < m; ++i)
      out[i] = (raw[(i + m - 1) % m] + 2.0 * raw[i] + raw[(i + 1) % m]) / 4.0;
  } else {
    for (std::size_t i = 1; i + 1 < m; ++i) out[i] = (raw[i - 1] + 2.0 * raw[i] + raw[i + 1]) / 4.0;
  }
}

// Each vertex of the input with its neighbours: every vertex of a closed
// path (wrapping), the interior ones of an open path.
template <class F>
void for_each_vertex(const PreparedPath& path, F&& f) {
  const std::size_t n = path.points.size();
  if (path.closed) {
    if (n < 2) return;
    for (std::size_t v = 0; v < n; ++v) f(v, path.points[(v + n - 1) % n], path.points[(v + 1) % n]);
  } else {
    for (std::size_t v = 1; v + 1 < n; ++v) f(v, path.points[v - 1], path.points[v + 1]);
  }
}

void cap_corners(const PreparedPath& path, const PreparedPath& analysis, double vmax,
                 std::vector<double>& speeds) {
  std::size_t cursor = 0;
  for_each_vertex(path, [&](std::size_t v, const PathPoint& prev, const PathPoint& next) {
    const double c2 = half_turn_cos2(turn_cosine(prev, path.points[v], next));
    const std::size_t k = nearest_analysis_sample_from_cursor(analysis, cursor, path.arc_lengths[v]);
    speeds[k] = fmin_inline(speeds[k], c2 * vmax);
  });
}

void corner_dwells(const PreparedPath& path, std::size_t input_points, const TraversalParams& params,
                   double start_s, std::vector<CornerDwell>& dwells) {
  if (params.corner_settle_us == 0 || input_points <= 2) return;
  const double settle = static_cast<double>(params.pps) * params.corner_settle_us / 1e6;
  const double vmax = params.scan_speed;
  const double floor_speed = fmax_inline(0.05 * fmax_inline(vmax, 0.0), 0.001);
  const double length = path.total_length;
  for_each_vertex(path, [&](std::size_t v, const PathPoint& prev, const PathPoint& next) {
    const double cosine = turn_cosine(prev, path.points[v], next);
    const double c2 = half_turn_cos2(cosine);
    if (!(c2 < kSharpCornerCos2)) return;
    const double theta = turning_angle_exact(cosine);
    const double count = std::ceil(std::min(theta / std::numbers::pi, 1.0) * settle);
    if (!(count > 0.0)) return;
    CornerDwell d;
    d.point = path.points[v];
    d.speed = static_cast<float>(fmax_inline(c2 * vmax, floor_speed));
    d.dwell_count = static_cast<std::uint16_t>(std::min(count, static_cast<double>(kMaxDwell)));
    const double arc = path.arc_lengths[v];
    if (path.closed) {
      d.s = wrap_arc_position(arc - start_s, length);
    } else {
      d.s = arc;
      if (arc <= kEndCornerReach || arc >= length - kEndCornerReach) d.dwell_count = 1;
    }
    dwells.push_back(d);
  });
  std::stable_sort(dwells.begin(), dwells.end(),
                   [](const CornerDwell& a, const CornerDwell& b) { return a.s < b.s; });
}

}  // namespace

double TraversalParams::acceleration_limit() const {
  const double v = scan_speed;
  return fmax_inline(v * v, 1.0) * static_cast<double>(motion_accel);
}

float motion_accel_for_response(float motion_response) {
  const double m = std::clamp(static_cast<double>(motion_response), 0.0, 100.0);
  return static_cast<float>(25.0 * std::exp2(4.0 * m / 100.0));
}

PreparedPath ScannerScratch::take_path() {
  if (paths.empty()) return PreparedPath{};
  PreparedPath p = std::move(paths.back());
  paths.pop_back();
  p.clear();
  return p;
}

std::vector<double> ScannerScratch::take_doubles() {
  if (doubles.empty()) return {};
  std::vector<double> v = std::move(doubles.back());
  doubles.pop_back();
  v.clear();
  return v;
}

std::vector<CornerDwell> ScannerScratch::take_dwells() {
  if (dwell_lists.empty()) return {};
  std::vector<CornerDwell> v = std::move(dwell_lists.back());
  dwell_lists.pop_back();
  v.clear();
  return v;
}

void ScannerScratch::give_back(PreparedPath&& path) { paths.push_back(std::move(path)); }

void ScannerScratch::give_back(PreparedTraversal&& traversal) {
  if (auto* full = std::get_if<PreparedTraversal::Full>(&traversal.value)) {
    give_back(std::move(full->path));
    give_back(std::move(full->analysis));
    doubles.push_back(std::move(full->speeds));
    dwell_lists.push_back(std::move(full->dwells));
  }
  traversal.value = PreparedTraversal::Empty{};
}

PreparedTraversal single_point_traversal(PreparedPath&& path, ScannerScratch& scratch) {
  PreparedTraversal t{PreparedTraversal::Single{path.points.front()}};
  scratch.give_back(std::move(path));
  return t;
}

// Flattened: the per-sample helpers of the preparation (resampling,
// curvature, corner look-ups) are inlined into its loops.
[[gnu::flatten]] PreparedTraversal prepare_traversal(const Stroke& stroke, const TraversalParams& params,
                                                     ScannerScratch& scratch) {
  const auto& input = stroke.points;
  if (input.empty()) return PreparedTraversal{};
  const bool closed =
      input.size() >= 3 && !stroke.trimmed && gap_sq(input.back(), input.front()) < kLoopGapSq;

  PreparedPath path = scratch.take_path();
  path.points.assign(input.begin(), closed ? input.end() - 1 : input.end());
  path.closed = closed;
  path.arc_lengths.push_back(0.0);
  for (std::size_t i = 1; i < path.points.size(); ++i) {
    path.arc_lengths.push_back(path.arc_lengths.back() + segment_length(path.points[i - 1], path.points[i]));
  }
  path.total_length = path.arc_lengths.back();
  if (closed) path.total_length += segment_length(path.points.back(), path.points.front());
  if (path.points.size() == 1 || !(path.total_length >= 1e-9)) {
    return single_point_traversal(std::move(path), scratch);
  }

  PreparedPath analysis = scratch.take_path();
  resample(path, analysis);
  if (analysis.points.size() < 2) {
    scratch.give_back(std::move(analysis));
    return single_point_traversal(std::move(path), scratch);
  }

  const double vmax = params.scan_speed;
  const double accel = params.acceleration_limit();
  curvature(analysis, scratch.curvature, scratch.smoothed);
  std::vector<double> speeds = scratch.take_doubles();
  speeds.resize(analysis.points.size());
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    const double k = scratch.smoothed[i];
    speeds[i] = k <= kStraight ? vmax : fmin_inline(std::sqrt(accel / k), vmax);
  }
  cap_corners(path, analysis, vmax, speeds);
  if (closed) {
    limit_acceleration_closed(analysis.arc_lengths, analysis.total_length, speeds, accel);
  } else {
    limit_acceleration_open(analysis.arc_lengths, speeds, accel, scratch.forward, scratch.backward);
  }

  const double start_s =
      closed ? preferred_closed_start_s(path, analysis, speeds, scratch.corner_positions, scratch.steady_runs)
             : 0.0;
  std::vector<CornerDwell> dwells = scratch.take_dwells();
  corner_dwells(path, input.size(), params, start_s, dwells);

  return PreparedTraversal{PreparedTraversal::Full{std::move(path), std::move(analysis), std::move(speeds),
                                                   std::move(dwells), start_s}};
}

}  // namespace quorvexia::engine::pipeline
