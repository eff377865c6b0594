#include "engine/graph/ops/camera.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

constexpr float kNear = 0.05f;
constexpr float kNearScale = 40.0f;

using Mat3 = std::array<std::array<float, 3>, 3>;

Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
  }
  return r;
}

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// A point in camera space: its position with the translation applied, its
// depth and colour.
struct CamPoint {
  float x = 0.0f;
  float y = 0.0f;
  float depth = 0.0f;
  std::uint8_t r = 0, g = 0, b = 0;

  bool visible() const { return depth > kNear; }
  float scale() const { return 2.0f / depth; }
};

// The rotation for a point's angles; rebuilt only when the angles change
// from one point to the next (always the same matrix for the same angles).
// The matrix is the product (roll * pan) * tilt, each entry summed left to
// right. When only the tilt changes, everything of that product that does
// not read the tilt is reused: the roll-and-pan matrix, the whole first
// column and each row's first term (times the tilt matrix's zero, kept as
// computed: it is -0 or NaN for some entries). The remaining terms are the
// same operations in the same order, so the matrix comes out bit for bit as
// if rebuilt whole.
class Rotation {
 public:
  const Mat3& get(float tilt_deg, float pan_deg, float roll_deg) {
    if (valid_ && tilt_deg == tilt_ && pan_deg == pan_ && roll_deg == roll_) return m_;
    tilt_ = tilt_deg;
    pan_ = pan_deg;
    roll_ = roll_deg;
    valid_ = true;
    // Reused only for the very same bits (an equal angle of the other zero
    // sign gives other zero signs in the matrix).
    const std::uint64_t pan_roll =
        (std::uint64_t{std::bit_cast<std::uint32_t>(pan_deg)} << 32) | std::bit_cast<std::uint32_t>(roll_deg);
    if (!pan_roll_valid_ || pan_roll != pan_roll_bits_) {
      pan_roll_bits_ = pan_roll;
      pan_roll_valid_ = true;
      const float pan = radians(pan_deg);
      const float roll = radians(roll_deg);
      const float cy = std::cos(pan), sy = std::sin(pan);
      const float cz = std::cos(roll), sz = std::sin(roll);
      const Mat3 ry{{{cy, 0.0f, sy}, {0.0f, 1.0f, 0.0f}, {-sy, 0.0f, cy}}};
      const Mat3 rz{{{cz, -sz, 0.0f}, {sz, cz, 0.0f}, {0.0f, 0.0f, 1.0f}}};
      rz_ry_ = mul(rz, ry);
      for (int i = 0; i < 3; ++i) {
        const auto& a = rz_ry_[i];
        // The tilt matrix's first column and first row are both (1, 0, 0).
        m_[i][0] = a[0] * 1.0f + a[1] * 0.0f + a[2] * 0.0f;
        first_term_[i] = a[0] * 0.0f;
      }
    }
    const float tilt = radians(tilt_deg);
    const float cx = std::cos(tilt), sx = std::sin(tilt);
    const float minus_sx = -sx;
    for (int i = 0; i < 3; ++i) {
      const auto& a = rz_ry_[i];
      m_[i][1] = first_term_[i] + a[1] * cx + a[2] * sx;
      m_[i][2] = first_term_[i] + a[1] * minus_sx + a[2] * cx;
    }
    return m_;
  }

 private:
  bool valid_ = false;
  float tilt_ = 0.0f, pan_ = 0.0f, roll_ = 0.0f;
  Mat3 m_{};
  bool pan_roll_valid_ = false;
  std::uint64_t pan_roll_bits_ = 0;
  Mat3 rz_ry_{};
  std::array<float, 3> first_term_{};
};

CamPoint to_camera(const CameraParams& params, Rotation& rotation, std::size_t index, float x, float y,
                   float z, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const Mat3& m = rotation.get(params.tilt.at(index), params.pan.at(index), params.roll.at(index));
  const float px = m[0][0] * x + m[0][1] * y + m[0][2] * z;
  const float py = m[1][0] * x + m[1][1] * y + m[1][2] * z;
  const float pz = m[2][0] * x + m[2][1] * y + m[2][2] * z;
  CamPoint c;
  c.x = px + params.translate_x.at(index);
  c.y = py + params.translate_y.at(index);
  c.depth = pz + 2.0f - params.translate_z.at(index);
  c.r = r;
  c.g = g;
  c.b = b;
  return c;
}

PathPoint projected(const CamPoint& c) {
  const float s = c.scale();
  return PathPoint{c.x * s, -(c.y * s), 0.0f, c.r, c.g, c.b};
}

// The point where the segment from `prev` to `cur` crosses the near plane.
PathPoint crossing(const CamPoint& prev, const CamPoint& cur) {
  float u = (kNear - prev.depth) / (cur.depth - prev.depth);
  u = std::isnan(u) ? 0.0f : std::clamp(u, 0.0f, 1.0f);
  const float x = prev.x + (cur.x - prev.x) * u;
  const float y = prev.y + (cur.y - prev.y) * u;
  return PathPoint{kNearScale * x,
                   -(kNearScale * y),
                   0.0f,
                   lerp_channel(prev.r, cur.r, u),
                   lerp_channel(prev.g, cur.g, u),
                   lerp_channel(prev.b, cur.b, u)};
}

// Writes the visible pieces of `stroke` as segments n, n+1, ... of `out`,
// advancing n past them. A piece's segment is taken only once it gets its
// first point, and a piece of fewer than two points is dropped.
void project_stroke(const Stroke& stroke, const CameraParams& params, Rotation& rotation, std::size_t& index,
                    FrameGraph& out, std::size_t& n) {
  Stroke* buffer = nullptr;
  auto push = [&](const PathPoint& p) {
    if (buffer == nullptr) buffer = &reuse_stroke(out, n);
    buffer->points.push_back(p);
  };
  auto flush = [&] {
    if (buffer == nullptr) return;
    if (buffer->points.size() >= 2) {
      buffer->trimmed = stroke.trimmed;
      buffer->preordered = false;
      ++n;
    } else {
      buffer->points.clear();  // segment n is taken again by the next piece
    }
    buffer = nullptr;
  };
  CamPoint prev;
  bool first = true;
  for (const PathPoint& p : stroke.points) {
    const CamPoint cur = to_camera(params, rotation, index++, p.x, p.y, p.z, p.r, p.g, p.b);
    if (first) {
      if (cur.visible()) push(projected(cur));
      first = false;
    } else if (prev.visible() && cur.visible()) {
      push(projected(cur));
    } else if (prev.visible()) {
      push(crossing(prev, cur));
      flush();
    } else if (cur.visible()) {
      push(crossing(prev, cur));
      push(projected(cur));
    }
    prev = cur;
  }
  flush();
}

}  // namespace

FrameGraph apply_camera_to_frame_per_point(const FrameGraph& frame, const CameraParams& params) {
  FrameGraph out;
  apply_camera_to_frame_per_point_into(frame, params, out);
  return out;
}

void apply_camera_to_frame_per_point_into(const FrameGraph& frame, const CameraParams& params,
                                          FrameGraph& out) {
  std::size_t n = 0;
  std::size_t index = 0;
  Rotation rotation;
  for (const FrameSegment& seg : frame) {
    if (const auto* stroke = std::get_if<Stroke>(&seg.value)) {
      if (stroke->points.size() < 2) {
        // A lone point never makes a piece; it is only counted.
        index += stroke->points.size();
        continue;
      }
      project_stroke(*stroke, params, rotation, index, out, n);
    } else if (const auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
      FrameSegment::Authored& result = reuse_authored(out, n++);
      result.points.reserve(run->points.size());
      for (const AuthoredPoint& p : run->points) {
        const CamPoint c = to_camera(params, rotation, index, p.x, p.y, 0.0f, p.r, p.g, p.b);
        if (!p.blanked) ++index;
        const bool visible = c.visible();
        const float s = visible ? c.scale() : kNearScale;
        result.points.push_back(AuthoredPoint{c.x * s, -(c.y * s), p.r, p.g, p.b, p.blanked || !visible});
      }
    } else if (const auto* pt = std::get_if<FrameSegment::Point>(&seg.value)) {
      const CamPoint c = to_camera(params, rotation, index++, pt->x, pt->y, 0.0f, pt->r, pt->g, pt->b);
      if (c.visible()) {
        const float s = c.scale();
        assign_segment(out, n++, FrameSegment{FrameSegment::Point{c.x * s, -(c.y * s), pt->r, pt->g, pt->b}});
      }
    }
  }
  truncate_frame(out, n);
}

}  // namespace quorvexia::engine::graph
