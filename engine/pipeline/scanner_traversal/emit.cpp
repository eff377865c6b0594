// Walking a prepared traversal into samples: steps of the planned speed
// times 1/pps, corner dwells, the ends of open paths, and the dark run-in
// and run-out that let a closed loop repeat without a seam.
#include <algorithm>
#include <cmath>

#include "engine/pipeline/scanner_traversal/speed_profile.hpp"
#include "engine/pipeline/scanner_traversal/traversal.hpp"

namespace quorvexia::engine::pipeline {

namespace {

constexpr std::size_t kMaxPileUp = 9;  // samples at one place from dwells
constexpr double kEndReach = 1e-10;
constexpr std::size_t kMaxGapFill = 3;

bool same_place(const PathPoint& a, const PathPoint& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  return dx * dx + dy * dy < 1e-8f;
}

PathPoint dark(PathPoint p) {
  p.r = p.g = p.b = 0;
  return p;
}

std::size_t trailing_at(const std::vector<PathPoint>& out, const PathPoint& p) {
  std::size_t r = 0;
  for (auto it = out.rbegin(); it != out.rend() && same_place(*it, p); ++it) ++r;
  return r;
}

class Walk {
 public:
  Walk(const PreparedTraversal::Full& t, const TraversalParams& params, std::vector<PathPoint>& points,
       std::vector<float>& speeds)
      : t_(t),
        params_(params),
        points_(points),
        speeds_(speeds),
        length_(t.path.total_length),
        period_(std::max(t.path.total_length, 1e-9)),
        dt_(1.0 / static_cast<double>(params.pps)),
        vmin_(fmax_inline(0.05 * fmax_inline(static_cast<double>(params.scan_speed), 0.0), 0.001)),
        accel_(params.acceleration_limit()) {}

  bool run(const SeamSettings& seam_settings);

 private:
  void push(const PathPoint& p, double speed) {
    points_.push_back(p);
    speeds_.push_back(static_cast<float>(speed));
  }
  bool full() const { return points_.size() >= params_.max_points; }

  double planned_speed(std::size_t& cursor, double s) const {
    return interpolate_profile_from_cursor(t_.analysis.arc_lengths, t_.speeds, t_.path.closed, cursor,
                                           length_, s);
  }
  // Loop speed at arc offset x from the start (seam only).
  double speed_at(double x) {
    const double pos = wrap_arc_position(x + t_.start_s, period_);
    std::size_t cursor = sample_at_or_before(pos);
    return fmax_inline(planned_speed(cursor, pos), vmin_) * scale_;
  }
  // The last analysis sample at or before pos (the first when none is).
  // The seam's look-ups move a step at a time, forwards or backwards, so
  // the sample of the previous look-up or one near it is usually the one;
  // otherwise a binary search finds it.
  std::size_t sample_at_or_before(double pos) {
    const auto& arcs = t_.analysis.arc_lengths;
    const std::size_t n = arcs.size();
    std::size_t c = seam_cursor_;
    if (c < n && arcs[c] <= pos) {
      for (int k = 0; k < 4 && c + 1 < n && arcs[c + 1] <= pos; ++k) ++c;
      if (c + 1 == n || pos < arcs[c + 1]) return seam_cursor_ = c;
    } else if (c < n && c > 0 && pos < arcs[c]) {
      for (int k = 0; k < 4 && c > 0 && pos < arcs[c]; ++k) --c;
      if (arcs[c] <= pos) return seam_cursor_ = c;
    }
    const auto it = std::upper_bound(arcs.begin(), arcs.end(), pos);
    c = it == arcs.begin() ? 0 : static_cast<std::size_t>(it - arcs.begin()) - 1;
    return seam_cursor_ = c;
  }
  void fix_scale();
  void push_dwells(double from, double to);
  void run_in(double run_in_time);
  void run_out(double run_out_time);

  const PreparedTraversal::Full& t_;
  const TraversalParams& params_;
  std::vector<PathPoint>& points_;
  std::vector<float>& speeds_;
  double length_;
  double period_;
  double dt_;
  double vmin_;
  double accel_;
  double scale_ = 1.0;
  std::size_t seam_cursor_ = 0;
};

void Walk::fix_scale() {
  double x = 0.0;
  std::uint64_t k = 0;
  while (k < params_.max_points) {
    const double step = speed_at(x) * dt_;
    if (x + step >= period_) {
      const double n = static_cast<double>(k) + (period_ - x) / step;
      scale_ = n / std::max(std::ceil(n - 1e-6), 1.0);
      return;
    }
    x += step;
    ++k;
  }
}

void Walk::push_dwells(double from, double to) {
  if (t_.dwells.empty()) return;
  const double lower = std::min(from, to);
  const double upper = std::max(from, to);
  const std::size_t first = points_.size();
  const double k_lo = std::floor(lower / period_);
  const double k_hi = std::floor(upper / period_);
  for (double k = k_lo; k <= k_hi; k += 1.0) {
    for (const CornerDwell& d : t_.dwells) {
      const double pos = k * period_ + d.s;
      if (!(pos > lower && pos <= upper)) continue;
      const std::size_t r = trailing_at(points_, d.point);
      if (r >= kMaxPileUp) continue;
      const std::size_t n = std::min<std::size_t>(kMaxPileUp - r, d.dwell_count);
      for (std::size_t i = 0; i < n; ++i) push(dark(d.point), d.speed);
    }
  }
  if (to < from) {
    std::reverse(points_.begin() + static_cast<std::ptrdiff_t>(first), points_.end());
    std::reverse(speeds_.begin() + static_cast<std::ptrdiff_t>(first), speeds_.end());
  }
}

void Walk::run_in(double run_in_time) {
  double d = 0.0;
  double v = speed_at(period_);
  while (true) {
    if (static_cast<double>(points_.size()) * dt_ < run_in_time) {
      v = speed_at(period_ - d);
      if (v <= 0.0) break;
      push_dwells(-(d + v * dt_), -d);
      d += v * dt_;
    } else {
      const double v_new = std::min(speed_at(period_ - d), v - accel_ * dt_);
      if (!(v_new > 0.0)) break;
      d += (v + v_new) / 2.0 * dt_;
      v = v_new;
    }
    push(dark(interpolate_at_arc_length(t_.path, t_.start_s - d)), v);
  }
  push(dark(interpolate_at_arc_length(t_.path, t_.start_s - (d + v * v / (2.0 * accel_)))), 0.0);
  std::reverse(points_.begin(), points_.end());
  std::reverse(speeds_.begin(), speeds_.end());
}

void Walk::run_out(double run_out_time) {
  const std::size_t begin = points_.size();
  double g = 0.0;
  double v = speed_at(0.0);
  while (true) {
    if (static_cast<double>(points_.size() - begin) * dt_ < run_out_time) {
      v = speed_at(g);
      if (v <= 0.0) break;
      push_dwells(g, g + v * dt_);
      g += v * dt_;
    } else {
      const double v_new = std::min(speed_at(g), v - accel_ * dt_);
      if (!(v_new > 0.0)) break;
      g += (v + v_new) / 2.0 * dt_;
      v = v_new;
    }
    push(dark(interpolate_at_arc_length(t_.path, t_.start_s + g)), v);
  }
  push(dark(interpolate_at_arc_length(t_.path, t_.start_s + g + v * v / (2.0 * accel_))), 0.0);
}

// Flattened: the walk's per-sample helpers (speed look-up, interpolation,
// pushes) are inlined into its loop.
[[gnu::flatten]] bool Walk::run(const SeamSettings& seam_settings) {
  const PreparedPath& path = t_.path;
  const bool closed = path.closed;
  const bool seam = closed && seam_settings.enabled;
  if (seam) {
    fix_scale();
    run_in(seam_settings.blank_after_travel_us * 1e-6);
  }

  const std::size_t start_index = points_.size();
  push(interpolate_at_arc_length(path, t_.start_s), 0.0);

  const double second_sample = t_.analysis.arc_lengths.size() > 1 ? t_.analysis.arc_lengths[1] : 0.0;
  std::size_t profile_cursor = 0;
  std::size_t point_cursor = 0;
  std::size_t next_dwell = 0;
  double d = 0.0;
  double v = 0.0;
  bool stepped = false;
  double first_step_speed = 0.0;
  bool truncated = false;
  bool open_end = false;

  while (true) {
    if (full()) {
      truncated = true;
      break;
    }
    const double lookup =
        closed ? wrap_arc_position(t_.start_s + d, period_) : (d > kEndReach ? d : second_sample);
    v = fmax_inline(vmin_, planned_speed(profile_cursor, lookup)) * scale_;
    const double step = v * dt_;
    if (!(step > 0.0)) break;
    if (!stepped) {
      stepped = true;
      first_step_speed = v;
    }
    d += step;
    if (!closed && d >= length_ - kEndReach) {
      d = length_;
      open_end = true;
    } else if (seam && d > length_ - step / 2.0) {
      d = length_;
    }

    bool dwelled = false;
    while (next_dwell < t_.dwells.size() && t_.dwells[next_dwell].s <= d) {
      const CornerDwell& dw = t_.dwells[next_dwell++];
      std::size_t r = trailing_at(points_, dw.point);
      if (open_end && same_place(path.points.back(), dw.point) && !(path.points.back() == dw.point)) ++r;
      if (r >= kMaxPileUp) continue;
      const std::size_t n = std::min<std::size_t>(kMaxPileUp - r, dw.dwell_count);
      for (std::size_t i = 0; i < n; ++i) {
        if (full()) {
          truncated = true;
          break;
        }
        push(dw.point, dw.speed);
        dwelled = true;
      }
      if (truncated) break;
    }
    if (truncated) break;

    if (open_end) {
      if (!(points_.back() == path.points.back())) {
        if (full()) {
          truncated = true;
        } else {
          push(path.points.back(), v);
        }
      }
      break;
    }
    const double at = closed ? wrap_arc_position(t_.start_s + d, period_) : d;
    const PathPoint p = interpolate_at_arc_length_from_cursor(path, point_cursor, at);
    if (!(dwelled && same_place(p, points_.back()))) push(p, v);
    if (closed && d >= length_ - kEndReach) break;
  }

  if (closed && !seam && points_.size() >= 2 && points_.size() < params_.max_points &&
      !(points_.back() == points_[start_index])) {
    push(points_[start_index], speeds_.back());
  }
  if (seam && !truncated) run_out(std::max(dt_, seam_settings.color_shift_us * 1e-6));
  if (stepped) speeds_[start_index] = static_cast<float>(first_step_speed);
  fill_dark_gaps(points_);
  return truncated;
}

}  // namespace

void fill_dark_gaps(std::vector<PathPoint>& samples) {
  const std::size_t n = samples.size();
  std::size_t i = 1;
  while (i + 1 < n) {
    if (!samples[i].is_dark()) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && samples[j].is_dark()) ++j;
    const bool between_lit = j < n && !samples[i - 1].is_dark();
    if (between_lit && j - i <= kMaxGapFill) {
      for (std::size_t k = i; k < j; ++k) {
        samples[k].r = samples[i - 1].r;
        samples[k].g = samples[i - 1].g;
        samples[k].b = samples[i - 1].b;
      }
    }
    i = j;
  }
}

bool traverse_prepared_into(const PreparedTraversal& traversal, const TraversalParams& params,
                            const SeamSettings& seam, std::vector<PathPoint>& points,
                            std::vector<float>& speeds) {
  points.clear();
  speeds.clear();
  if (std::holds_alternative<PreparedTraversal::Empty>(traversal.value)) return false;
  if (params.max_points == 0) return true;
  if (const auto* single = std::get_if<PreparedTraversal::Single>(&traversal.value)) {
    points.push_back(single->point);
    speeds.push_back(params.scan_speed);
    return false;
  }
  const auto& full = std::get<PreparedTraversal::Full>(traversal.value);
  const std::size_t reserve = std::min<std::uint64_t>(8 * full.path.points.size(), params.max_points);
  points.reserve(reserve);
  speeds.reserve(reserve);
  return Walk(full, params, points, speeds).run(seam);
}

}  // namespace quorvexia::engine::pipeline
