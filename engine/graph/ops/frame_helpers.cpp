#include "engine/graph/ops/frame_helpers.hpp"

#include <array>
#include <cmath>
#include <cstdint>

namespace quorvexia::engine::graph {
namespace {

// The transform's values are copied in: read through a reference they
// could alias the points written, which keeps the loops from being
// vectorised.
struct Placement {
  float c, s;
  float scale_x, scale_y, shift_x, shift_y;
  Placement(float cosine, float sine, const OutputTransform& t)
      : c(cosine), s(sine), scale_x(t.scale_x), scale_y(t.scale_y), shift_x(t.shift_x), shift_y(t.shift_y) {}
  void apply(float& x, float& y) const {
    const float rx = x * c - y * s;
    const float ry = x * s + y * c;
    x = rx * scale_x + shift_x;
    y = ry * scale_y + shift_y;
  }
  template <class P>
  void apply_all(std::vector<P>& points) const {
    P* p = points.data();
#pragma omp simd
    for (std::size_t i = 0; i < points.size(); ++i) apply(p[i].x, p[i].y);
  }
};

float turn_angle(const PathPoint& prev, const PathPoint& at, const PathPoint& next) {
  const float ux = prev.x - at.x, uy = prev.y - at.y;
  const float vx = next.x - at.x, vy = next.y - at.y;
  return std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy)) * 57.29578f;
}

}  // namespace

Stroke& reuse_stroke(FrameGraph& out, std::size_t i) {
  if (i >= out.size()) return std::get<Stroke>(out.emplace_back(FrameSegment{Stroke{}}).value);
  auto& value = out[i].value;
  if (auto* stroke = std::get_if<Stroke>(&value)) {
    stroke->points.clear();
    stroke->trimmed = false;
    stroke->preordered = false;
    return *stroke;
  }
  return value.emplace<Stroke>();
}

FrameSegment::Authored& reuse_authored(FrameGraph& out, std::size_t i) {
  if (i >= out.size()) {
    return std::get<FrameSegment::Authored>(out.emplace_back(FrameSegment{FrameSegment::Authored{}}).value);
  }
  auto& value = out[i].value;
  if (auto* run = std::get_if<FrameSegment::Authored>(&value)) {
    run->points.clear();
    return *run;
  }
  return value.emplace<FrameSegment::Authored>();
}

void assign_segment(FrameGraph& out, std::size_t i, const FrameSegment& segment) {
  if (i >= out.size()) {
    out.push_back(segment);
  } else {
    out[i] = segment;  // same alternative: the point vector is assigned in place
  }
}

void truncate_frame(FrameGraph& out, std::size_t n) {
  if (out.size() > n) out.erase(out.begin() + static_cast<std::ptrdiff_t>(n), out.end());
}

FrameGraph apply_output_transform(const FrameGraph& frame, const OutputTransform& transform) {
  FrameGraph out;
  apply_output_transform_into(frame, transform, out);
  return out;
}

void apply_output_transform_into(const FrameGraph& frame, const OutputTransform& transform, FrameGraph& out) {
  const float theta = (transform.rotation * 3.1415927f) / -180.0f;
  const Placement place{std::cos(theta), std::sin(theta), transform};
  std::size_t n = 0;
  for (const FrameSegment& seg : frame) {
    if (const auto* stroke = std::get_if<Stroke>(&seg.value)) {
      if (stroke->points.empty()) continue;
      assign_segment(out, n, seg);
      place.apply_all(std::get<Stroke>(out[n].value).points);
    } else if (std::holds_alternative<FrameSegment::Authored>(seg.value)) {
      assign_segment(out, n, seg);
      place.apply_all(std::get<FrameSegment::Authored>(out[n].value).points);
    } else {
      FrameSegment::Point p = std::get<FrameSegment::Point>(seg.value);
      place.apply(p.x, p.y);
      assign_segment(out, n, FrameSegment{p});
    }
    ++n;
  }
  truncate_frame(out, n);
}

namespace {

// Dimming by one brightness for every channel value at once: a stroke's
// channels are looked up rather than each multiplied and rounded.
class DimTable {
 public:
  explicit DimTable(float brightness) : brightness_(brightness) {}
  const std::array<std::uint8_t, 256>& get() {
    if (!filled_) {
      for (std::size_t c = 0; c < 256; ++c)
        table_[c] = dim_channel(static_cast<std::uint8_t>(c), brightness_);
      filled_ = true;
    }
    return table_;
  }
  float brightness() const { return brightness_; }

 private:
  float brightness_;
  bool filled_ = false;
  std::array<std::uint8_t, 256> table_{};
};

// Below this many points a segment's channels are dimmed one by one.
constexpr std::size_t kDimTableMinPoints = 64;

void dim_segment(FrameSegment& segment, DimTable& dimming) {
  const float brightness = dimming.brightness();
  const auto dim_rgb = [&](auto& p) {
    p.r = dim_channel(p.r, brightness);
    p.g = dim_channel(p.g, brightness);
    p.b = dim_channel(p.b, brightness);
  };
  const auto dim_all = [&](auto& points) {
    if (points.size() < kDimTableMinPoints) {
      for (auto& p : points) dim_rgb(p);
      return;
    }
    const std::array<std::uint8_t, 256>& table = dimming.get();
    for (auto& p : points) {
      p.r = table[p.r];
      p.g = table[p.g];
      p.b = table[p.b];
    }
  };
  if (auto* stroke = std::get_if<Stroke>(&segment.value)) {
    dim_all(stroke->points);
  } else if (auto* run = std::get_if<FrameSegment::Authored>(&segment.value)) {
    dim_all(run->points);
  } else {
    dim_rgb(std::get<FrameSegment::Point>(segment.value));
  }
}

}  // namespace

FrameSegment segment_with_brightness(const FrameSegment& segment, float brightness) {
  FrameSegment out = segment;
  DimTable dimming(brightness);
  dim_segment(out, dimming);
  return out;
}

FrameGraph apply_brightness(const FrameGraph& frame, float brightness) {
  FrameGraph out;
  apply_brightness_into(frame, brightness, out);
  return out;
}

void apply_brightness_into(const FrameGraph& frame, float brightness, FrameGraph& out) {
  DimTable dimming(brightness);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    assign_segment(out, i, frame[i]);
    dim_segment(out[i], dimming);
  }
  truncate_frame(out, frame.size());
}

bool is_closed_path(std::span<const PathPoint> points, bool trimmed) {
  if (trimmed || points.size() <= 2) return false;
  const float dx = points.front().x - points.back().x;
  const float dy = points.front().y - points.back().y;
  return dx * dx + dy * dy < 1e-6f;
}

std::size_t count_frame_points(const FrameGraph& frame) {
  std::size_t n = 0;
  for (const FrameSegment& seg : frame) {
    if (const auto* stroke = std::get_if<Stroke>(&seg.value)) {
      n += stroke->points.size();
    } else if (const auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
      for (const AuthoredPoint& p : run->points) n += p.blanked ? 0 : 1;
    } else {
      n += 1;
    }
  }
  return n;
}

std::vector<float> compute_arc_lengths(std::span<const PathPoint> points) {
  std::vector<float> out;
  compute_arc_lengths_into(points, out);
  return out;
}

void compute_arc_lengths_into(std::span<const PathPoint> points, std::vector<float>& out) {
  out.clear();
  if (points.empty()) {
    out.push_back(0.0f);
    return;
  }
  out.resize(points.size());
  out[0] = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i)
    out[i] = out[i - 1] + point_distance(points[i - 1], points[i]);
}

std::vector<Corner> detect_corners_with_angles(std::span<const PathPoint> points, bool closed,
                                               float threshold) {
  std::vector<Corner> out;
  detect_corners_with_angles_into(points, closed, threshold, out);
  return out;
}

void detect_corners_with_angles_into(std::span<const PathPoint> points, bool closed, float threshold,
                                     std::vector<Corner>& out) {
  out.clear();
  const std::size_t n = points.size();
  if (n < 3) return;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const float angle = turn_angle(points[i - 1], points[i], points[i + 1]);
    if (threshold > angle) out.push_back(Corner{i, angle});
  }
  if (closed) {
    const float angle = turn_angle(points[n - 2], points[0], points[1]);
    if (threshold > angle) out.push_back(Corner{0, angle});
  }
}

}  // namespace quorvexia::engine::graph
