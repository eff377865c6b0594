#include "engine/clip/mask.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::engine::clip {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
// Crossings at or within these margins of a segment's ends are not reported.
constexpr float kLowMargin = 1e-6f;
constexpr float kHighMargin = 0.999999f;

bool inside_margins(float t) { return t > kLowMargin && t < kHighMargin; }

// A point moved into a shape's own frame: centre subtracted, turned by
// -rotation.
struct Local {
  float x;
  float y;
};
Local to_local(float x, float y, float cx, float cy, float rotation) {
  const float dx = x - cx;
  const float dy = y - cy;
  const float c = std::cos(rotation);
  const float s = std::sin(rotation);
  return Local{dx * c + dy * s, -dx * s + dy * c};
}

float ellipse_axis(float v) { return std::max(v, kEpsilon); }

// A rectangle ready for many distance evaluations: its rotation's cosine and
// sine and its clamped corner radius worked out once.
struct RectFrame {
  float cx, cy, c, s, hw, hh, rr;

  explicit RectFrame(const MaskRect& r)
      : cx(r.cx),
        cy(r.cy),
        c(std::cos(r.rotation)),
        s(std::sin(r.rotation)),
        hw(r.hw),
        hh(r.hh),
        rr(MaskShape::clamped_corner_radius(r.hw, r.hh, r.corner_radius)) {}

  float distance(float x, float y) const {
    const float dx = x - cx;
    const float dy = y - cy;
    const float lx = dx * c + dy * s;
    const float ly = -dx * s + dy * c;
    const float qx = std::fabs(lx) - hw + rr;
    const float qy = std::fabs(ly) - hh + rr;
    // The larger of qx and qy; qy when qx is NaN.
    const float qmax = qx > qy ? qx : qy;
    return outer_length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(qmax, 0.0f) - rr;
  }

  // hypot(x, y) for x, y not negative; hypot of a zero and a value is that
  // value exactly, and away from the corners one of the two is always zero.
  static float outer_length(float x, float y) {
    if (x == 0.0f) return y;
    if (y == 0.0f) return x;
    return std::hypot(x, y);
  }
};

// ---- the rectangle's sampled search ----------------------------------------

constexpr int kSampleIntervals = 32;
constexpr std::uint32_t kRefineBudget = 8192;
constexpr int kMaxDepth = 27;
constexpr int kBisections = 40;
constexpr float kAlongOutline = 1e-4f;

struct RectSearch {
  RectFrame rect;
  float ax, ay, dx, dy;
  float length;
  std::uint32_t budget = kRefineBudget;
  std::vector<float>& out;

  float distance_at(float t) const { return rect.distance(ax + t * dx, ay + t * dy); }

  void refine(float t0, float t1, float d0, float d1, int depth) {
    if (budget == 0) return;
    --budget;
    // A crossing is a change between inside (negative) and not inside, so
    // that a crossing falling exactly on a sample point (distance 0 there)
    // is still bracketed by one of its two intervals and reported once.
    const bool lo_negative = d0 < 0.0f;
    if (lo_negative != (d1 < 0.0f)) {
      float lo = t0;
      float hi = t1;
      for (int i = 0; i < kBisections; ++i) {
        const float m = 0.5f * (lo + hi);
        // Once the bracket is two neighbouring floats it no longer moves,
        // and the remaining rounds would leave the same midpoint.
        if (m == lo || m == hi) break;
        if ((distance_at(m) < 0.0f) == lo_negative)
          lo = m;
        else
          hi = m;
      }
      out.push_back(0.5f * (lo + hi));
      return;
    }
    if (std::fabs(d0) < kAlongOutline && std::fabs(d1) < kAlongOutline) return;
    if (depth > kMaxDepth) return;
    // The distance changes at most as fast as the position: no crossing can
    // hide in an interval shorter than twice its nearest end's distance.
    if ((t1 - t0) * length * 0.5f <= std::min(std::fabs(d0), std::fabs(d1))) return;
    const float m = 0.5f * (t0 + t1);
    const float dm = distance_at(m);
    refine(t0, m, d0, dm, depth + 1);
    refine(m, t1, dm, d1, depth + 1);
  }
};

void rect_crossings(const MaskRect& rect, float ax, float ay, float bx, float by, std::vector<float>& out) {
  const float dx = bx - ax;
  const float dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  if (len2 < 1e-12f) return;
  RectSearch search{RectFrame(rect), ax, ay, dx, dy, std::sqrt(len2), kRefineBudget, out};
  float t0 = 0.0f;
  float d0 = search.distance_at(t0);
  // The distance changes at most as fast as the position, so along the
  // segment it stays above (d(a) + d(b) - L) / 2. Well above zero, every
  // sample the search would take is outside and it would find nothing.
  if ((d0 + search.distance_at(1.0f) - search.length) * 0.5f > kAlongOutline) return;
  for (int i = 0; i < kSampleIntervals; ++i) {
    const float t1 = static_cast<float>(i + 1) / static_cast<float>(kSampleIntervals);
    const float d1 = search.distance_at(t1);
    search.refine(t0, t1, d0, d1, 0);
    t0 = t1;
    d0 = d1;
  }
  std::erase_if(out, [](float t) { return !inside_margins(t); });
  std::sort(out.begin(), out.end());
  // Near-duplicates: a value within 1e-6 of the last one kept goes.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (kept == 0 || !(out[i] - out[kept - 1] < kLowMargin)) out[kept++] = out[i];
  out.resize(kept);
}

}  // namespace

float MaskShape::clamped_corner_radius(float hw, float hh, float c) {
  // min(hw, hh) taking the other value when one is NaN.
  const float smaller = std::isnan(hw) ? hh : (std::isnan(hh) ? hw : std::min(hw, hh));
  const float hi = smaller > 0.0f ? smaller : 0.0f;
  if (std::isnan(c)) return c;
  return std::clamp(c, 0.0f, hi);
}

float MaskShape::signed_distance(float x, float y) const {
  if (const auto* c = std::get_if<MaskCircle>(&shape)) return std::hypot(x - c->cx, y - c->cy) - c->r;
  if (const auto* e = std::get_if<MaskEllipse>(&shape)) {
    const Local l = to_local(x, y, e->cx, e->cy, e->rotation);
    const float sx = ellipse_axis(e->rx);
    const float sy = ellipse_axis(e->ry);
    return (std::hypot(l.x / sx, l.y / sy) - 1.0f) * std::min(sx, sy);
  }
  return RectFrame(std::get<MaskRect>(shape)).distance(x, y);
}

void circle_unit_crossings(std::array<float, 2> a, std::array<float, 2> b, float radius,
                           std::vector<float>& out) {
  if (radius <= 0.0f) return;
  const float dx = b[0] - a[0];
  const float dy = b[1] - a[1];
  const float qa = dx * dx + dy * dy;
  if (qa < 1e-12f) return;
  const float qb = 2.0f * (a[0] * dx + a[1] * dy);
  const float qc = a[0] * a[0] + a[1] * a[1] - radius * radius;
  const float disc = qb * qb - 4.0f * qa * qc;
  if (!(disc > 0.0f)) return;
  const float s = std::sqrt(disc);
  const float t1 = (-qb - s) / (2.0f * qa);
  const float t2 = (s - qb) / (2.0f * qa);
  if (inside_margins(t1)) out.push_back(t1);
  if (inside_margins(t2)) out.push_back(t2);
}

void MaskShape::boundary_crossings_into(float ax, float ay, float bx, float by,
                                        std::vector<float>& out) const {
  out.clear();
  if (const auto* c = std::get_if<MaskCircle>(&shape)) {
    circle_unit_crossings({ax - c->cx, ay - c->cy}, {bx - c->cx, by - c->cy}, c->r, out);
    return;
  }
  if (const auto* e = std::get_if<MaskEllipse>(&shape)) {
    const float sx = ellipse_axis(e->rx);
    const float sy = ellipse_axis(e->ry);
    const Local la = to_local(ax, ay, e->cx, e->cy, e->rotation);
    const Local lb = to_local(bx, by, e->cx, e->cy, e->rotation);
    circle_unit_crossings({la.x / sx, la.y / sy}, {lb.x / sx, lb.y / sy}, 1.0f, out);
    return;
  }
  rect_crossings(std::get<MaskRect>(shape), ax, ay, bx, by, out);
}

std::vector<float> MaskShape::boundary_crossings(float ax, float ay, float bx, float by) const {
  std::vector<float> out;
  boundary_crossings_into(ax, ay, bx, by, out);
  return out;
}

}  // namespace quorvexia::engine::clip
