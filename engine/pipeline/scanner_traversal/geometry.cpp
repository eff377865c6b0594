#include "engine/pipeline/scanner_traversal/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::pipeline {

namespace {

constexpr double kMinSegment = 1e-9;

std::uint8_t lerp_channel(std::uint8_t a, std::uint8_t b, float t) {
  const float fa = static_cast<float>(a);
  return color_channel_u8(fa + (static_cast<float>(b) - fa) * t);
}

void copy_color(PathPoint& to, const PathPoint& from) {
  to.r = from.r;
  to.g = from.g;
  to.b = from.b;
}

// The segment holding s: the last arc entry at or before it, found from the
// cursor (restarted at 0 when s lies before the cursor's entry).
std::size_t advance_cursor(const std::vector<double>& arcs, std::size_t& cursor, double s) {
  if (cursor >= arcs.size() || s < arcs[cursor]) cursor = 0;
  while (cursor + 1 < arcs.size() && arcs[cursor + 1] <= s) ++cursor;
  return cursor;
}

std::size_t search_segment(const std::vector<double>& arcs, double s) {
  const auto it = std::upper_bound(arcs.begin(), arcs.end(), s);
  return it == arcs.begin() ? 0 : static_cast<std::size_t>(it - arcs.begin()) - 1;
}

double clamp_position(const PreparedPath& path, double s) {
  if (path.closed) return wrap_arc_position(s, path.total_length);
  return std::clamp(s, 0.0, path.total_length);
}

PathPoint point_in_segment(const PreparedPath& path, std::size_t i, double s) {
  const auto& arcs = path.arc_lengths;
  if (arcs[i] == s) return point_at_exact_arc_index(path.points, i);
  const std::size_t last = path.points.size() - 1;
  if (i >= last) {
    if (!path.closed) return point_at_exact_arc_index(path.points, last);
    const double len = std::max(path.total_length, arcs[last] + kMinSegment) - arcs[last];
    const double t = std::clamp((s - arcs[last]) / len, 0.0, 1.0);
    return interpolate_between_points(path.points[last], path.points[0], static_cast<float>(t));
  }
  const double t = std::clamp((s - arcs[i]) / std::max(arcs[i + 1] - arcs[i], kMinSegment), 0.0, 1.0);
  return interpolate_between_points(path.points[i], path.points[i + 1], static_cast<float>(t));
}

bool degenerate(const PreparedPath& path) {
  return path.points.size() == 1 || path.total_length < kMinSegment;
}

}  // namespace

PathPoint interpolate_between_points(const PathPoint& a, const PathPoint& b, float t) {
  PathPoint out{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.r, a.g, a.b};
  if (a.r == b.r && a.g == b.g && a.b == b.b) return out;
  out.r = lerp_channel(a.r, b.r, t);
  out.g = lerp_channel(a.g, b.g, t);
  out.b = lerp_channel(a.b, b.b, t);
  if (!out.is_dark()) return out;
  const bool a_lit = !a.is_dark();
  const bool b_lit = !b.is_dark();
  if (a_lit && b_lit) {
    copy_color(out, t <= 0.5f ? a : b);
  } else if (a_lit) {
    if (t < 1.0f) copy_color(out, a);
  } else if (b_lit && t > 0.0f) {
    copy_color(out, b);
  }
  return out;
}

PathPoint point_at_exact_arc_index(std::span<const PathPoint> points, std::size_t i) {
  PathPoint p = points[i];
  if (!p.is_dark()) return p;
  if (i > 0 && !points[i - 1].is_dark()) {
    copy_color(p, points[i - 1]);
  } else if (i + 1 < points.size() && !points[i + 1].is_dark()) {
    copy_color(p, points[i + 1]);
  }
  return p;
}

double wrap_arc_position(double s, double period) {
  const double l = std::max(period, kMinSegment);
  if (s >= 0.0 && s <= l) return s;
  if (s > l && s < 2.0 * l) return s - l;
  double r = std::fmod(s, l);
  if (r < 0.0) r += l;
  return r;
}

PathPoint interpolate_at_arc_length(const PreparedPath& path, double s) {
  if (degenerate(path)) return path.points.front();
  const double p = clamp_position(path, s);
  return point_in_segment(path, search_segment(path.arc_lengths, p), p);
}

PathPoint interpolate_at_arc_length_from_cursor(const PreparedPath& path, std::size_t& cursor, double s) {
  if (degenerate(path)) return path.points.front();
  const double p = clamp_position(path, s);
  return point_in_segment(path, advance_cursor(path.arc_lengths, cursor, p), p);
}

double turn_cosine(const PathPoint& prev, const PathPoint& p, const PathPoint& next) {
  const double ax = prev.x - p.x;
  const double ay = prev.y - p.y;
  const double bx = next.x - p.x;
  const double by = next.y - p.y;
  const double lengths = std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
  if (lengths < 1e-9) return -1.0;
  return std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0);
}

double turning_angle_fast(double c) {
  const double x = std::fabs(c);
  const double r = std::sqrt(1.0 - x) * (1.5707288 + x * (-0.2121144 + x * (0.0742610 + x * -0.0187293)));
  const double angle_between = c < 0.0 ? std::numbers::pi - r : r;
  return std::max(std::numbers::pi - angle_between, 0.0);
}

double turning_angle_exact(double c) { return std::max(std::numbers::pi - std::acos(c), 0.0); }

}  // namespace quorvexia::engine::pipeline
