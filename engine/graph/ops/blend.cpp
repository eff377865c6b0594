#include "engine/graph/ops/blend.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/graph/ops/trim.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

constexpr std::size_t kShifts = 64;

float length_of(std::span<const PathPoint> pts) {
  float len = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) len += point_distance(pts[i - 1], pts[i]);
  return len;
}

// At least 2 points, all coordinates finite, length finite and not zero.
bool morphable(std::span<const PathPoint> pts) {
  if (pts.size() < 2) return false;
  for (const PathPoint& p : pts) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  }
  const float len = length_of(pts);
  return std::isfinite(len) && len >= 1e-6f;
}

// Segment i of `out` as a single point (appended when i == out.size()).
FrameSegment::Point& reuse_point(FrameGraph& out, std::size_t i) {
  if (i >= out.size())
    return std::get<FrameSegment::Point>(out.emplace_back(FrameSegment{FrameSegment::Point{}}).value);
  return out[i].value.emplace<FrameSegment::Point>();
}

// Segment i of `out` set to `seg` with every colour channel times k; a
// stroke's flags are kept, its order mark set when `preorder` is.
void write_dimmed(FrameGraph& out, std::size_t i, const FrameSegment& seg, float k, bool preorder) {
  if (const auto* s = std::get_if<Stroke>(&seg.value)) {
    Stroke& o = reuse_stroke(out, i);
    o.points.assign(s->points.begin(), s->points.end());
    for (PathPoint& p : o.points)
      p.r = dim_channel(p.r, k), p.g = dim_channel(p.g, k), p.b = dim_channel(p.b, k);
    o.trimmed = s->trimmed;
    o.preordered = preorder || s->preordered;
  } else if (const auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
    FrameSegment::Authored& o = reuse_authored(out, i);
    o.points.assign(run->points.begin(), run->points.end());
    for (AuthoredPoint& p : o.points)
      p.r = dim_channel(p.r, k), p.g = dim_channel(p.g, k), p.b = dim_channel(p.b, k);
  } else if (const auto* pt = std::get_if<FrameSegment::Point>(&seg.value)) {
    FrameSegment::Point& o = reuse_point(out, i);
    o = *pt;
    o.r = dim_channel(o.r, k), o.g = dim_channel(o.g, k), o.b = dim_channel(o.b, k);
  }
}

// The dimmed pair that stands in for segments that cannot be morphed,
// written from out[w] on; returns the next free index.
std::size_t fallback(const FrameSegment* a, const FrameSegment* b, float t, FrameGraph& out, std::size_t w) {
  for (auto [seg, k] : {std::pair{a, 1.0f - t}, std::pair{b, t}}) {
    if (!seg) continue;
    write_dimmed(out, w++, *seg, k, true);
  }
  return w;
}

using Costs = std::array<float, kShifts>;

std::size_t best_shift(const Costs& c, std::size_t n, float tol) {
  std::size_t g = 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (c[k] < c[g]) g = k;
  }
  return c[0] <= c[g] + tol ? 0 : g;
}

// Shifted signature costs: the samples of `fixed` against those of `moved`
// read from position k on.
void fill_costs(const Samples& fixed, const Samples& moved, float energy, std::size_t n, Costs& out) {
  for (std::size_t k = 0; k < n; ++k) {
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (std::size_t i = 0; i < kShifts; ++i) {
      sx += fixed.xs[i] * moved.xs[i + k];
      sy += fixed.ys[i] * moved.ys[i + k];
      sz += fixed.zs[i] * moved.zs[i + k];
    }
    out[k] = std::max(energy - 2.0f * (sx + sy + sz), 0.0f);
  }
}

class Side {
 public:
  explicit Side(std::span<const PathPoint> pts) {
    cursor_.points = pts;
    cursor_.inv_length = 1.0f / length_of(pts);
  }

  float fraction() const {
    return cursor_.index < cursor_.points.size() ? cursor_.end_fraction
                                                 : std::numeric_limits<float>::infinity();
  }
  const PathPoint& next() const { return cursor_.points[cursor_.index]; }
  PathPoint sample(float s) const { return cursor_.sample(s); }

  void advance() {
    const std::size_t i = cursor_.index;
    cursor_.start_fraction = cursor_.end_fraction;
    cursor_.index = i + 1;
    if (i + 1 < cursor_.points.size()) {
      cursor_.travelled += point_distance(cursor_.points[i], cursor_.points[i + 1]);
      const float f =
          i + 2 == cursor_.points.size() ? 1.0f : std::min(cursor_.travelled * cursor_.inv_length, 1.0f);
      cursor_.end_fraction = f;
    }
  }

 private:
  ArcCursor cursor_;
};

// Morphs one stroke pair into out[w]; false when it must fall back to the
// dimmed pair (out[w] may then hold a partial result to be overwritten).
bool morph_strokes(const Stroke& a, const Stroke& b, float t, float seam, bool reverse,
                   MorphTrackEntry& entry, FrameGraph& out, std::size_t w) {
  if (!morphable(a.points) || !morphable(b.points)) return false;
  const bool a_closed = is_closed_path(a);
  const bool b_closed = is_closed_path(b);
  const std::size_t n = (a_closed || b_closed) ? kShifts : 1;

  const Samples sa = Samples::along(a.points, false);
  const Samples sb = Samples::along(b.points, false);
  const Samples sr = Samples::along(b.points, true);
  Costs fwd{}, bwd{};
  if (b_closed) {
    fill_costs(sa, sb, sa.energy + sb.energy, n, fwd);
    fill_costs(sa, sr, sa.energy + sr.energy, n, bwd);
  } else {
    fill_costs(sb, sa, sa.energy + sb.energy, n, fwd);
    fill_costs(sr, sa, sa.energy + sr.energy, n, bwd);
  }
  const float tol = 0.001f * (sa.energy + sb.energy);
  const float best_f = fwd[best_shift(fwd, n, tol)];
  const float best_r = bwd[best_shift(bwd, n, tol)];

  bool backward = false;
  if (entry.orientation == MorphOrientation::Unset) {
    backward = best_f > best_r + tol;
  } else {
    const bool was_backward = entry.orientation == MorphOrientation::Backward;
    const float current = was_backward ? best_r : best_f;
    const float other = was_backward ? best_f : best_r;
    backward = was_backward != (current > 1.25f * other + tol);
  }
  const bool d = backward != reverse;
  const Costs& c = d ? bwd : fwd;

  std::size_t k = best_shift(c, n, tol);
  if (entry.orientation != MorphOrientation::Unset && entry.applied_reverse == d) {
    std::size_t j =
        saturating_cast<std::size_t>(round_half_away(static_cast<float>(n) * entry.phase)) & (n - 1);
    for (;;) {
      const std::size_t p = (j + n - 1) % n;
      const std::size_t q = (j + 1) % n;
      const std::size_t cand = c[p] > c[q] ? q : p;
      if (c[cand] < c[j]) {
        j = cand;
      } else {
        break;
      }
    }
    const std::size_t g = best_shift(c, n, tol);
    k = c[j] > 1.25f * c[g] + tol ? g : j;
  }

  float phase = 0.0f;
  if (a_closed || b_closed) {
    const float cp = c[(k + kShifts - 1) % kShifts];
    const float cc = c[k];
    const float cn = c[(k + 1) % kShifts];
    const float den = cp - 2.0f * cc + cn;
    float offset = den > 0.0f ? std::clamp(0.5f * (cp - cn) / den, -0.5f, 0.5f) : 0.0f;
    if (std::fabs(offset) < 0.001f) offset = 0.0f;
    phase = std::fmod((static_cast<float>(k) + offset) / 64.0f, 1.0f);
    if (phase < 0.0f) phase += 1.0f;
  }
  entry.phase = phase;
  entry.applied_reverse = d;
  entry.orientation = backward ? MorphOrientation::Backward : MorphOrientation::Forward;

  const float sum = phase + seam;
  const float f = sum - std::trunc(sum);
  const bool rotate = f > 0.0f && f < 1.0f;
  thread_local std::vector<PathPoint> a_arranged;
  thread_local std::vector<PathPoint> b_arranged;
  std::span<const PathPoint> pa = a.points;
  std::span<const PathPoint> pb = b.points;
  if (rotate && a_closed && !b_closed) {
    arrange_into(a.points, false, true, f, a_arranged);
    pa = a_arranged;
  }
  if (d || (rotate && b_closed)) {
    arrange_into(b.points, d, rotate && b_closed, f, b_arranged);
    pb = b_arranged;
  }
  if (!morphable(pa) || !morphable(pb)) return false;
  const float la = length_of(pa);
  const float lb = length_of(pb);

  Stroke& result = reuse_stroke(out, w);
  result.points.reserve(pa.size() + pb.size());
  Side side_a(pa);
  Side side_b(pb);
  for (;;) {
    const float fa = side_a.fraction();
    const float fb = side_b.fraction();
    if (std::isinf(fa) && std::isinf(fb)) break;
    PathPoint p, q;
    if (std::fabs(fa - fb) <= 1e-6f) {
      p = side_a.next();
      q = side_b.next();
      side_a.advance();
      side_b.advance();
    } else if (fb <= fa) {
      q = side_b.next();
      p = side_a.sample(fb);
      side_b.advance();
    } else {
      p = side_a.next();
      q = side_b.sample(fa);
      side_a.advance();
    }
    const PathPoint m = lerp_point(p, q, t);
    if (result.points.empty() || !(result.points.back() == m)) result.points.push_back(m);
  }
  if (a_closed && b_closed && !result.points.empty()) {
    PathPoint& last = result.points.back();
    const PathPoint& first = result.points.front();
    last.x = first.x;
    last.y = first.y;
    last.z = first.z;
  }
  const float len = length_of(result.points);
  if (result.points.size() < 2 || !(len >= 0.1f * (la + (lb - la) * t)) || !(len >= 0.001f)) return false;
  result.trimmed = !(a_closed && b_closed);
  result.preordered = true;
  return true;
}

void morph_frames(const FrameGraph& a, const FrameGraph& b, float t, float seam_param, bool reverse,
                  MorphTrack& track, FrameGraph& out) {
  const float seam = std::isfinite(seam_param) ? std::clamp(seam_param, 0.0f, 1.0f) : 0.0f;
  const std::size_t n = std::max(a.size(), b.size());
  track.entries.resize(n);
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const FrameSegment* sa = i < a.size() ? &a[i] : nullptr;
    const FrameSegment* sb = i < b.size() ? &b[i] : nullptr;
    if (sa && sb) {
      const auto* pa = std::get_if<FrameSegment::Point>(&sa->value);
      const auto* pb = std::get_if<FrameSegment::Point>(&sb->value);
      if (pa && pb) {
        reuse_point(out, w++) = FrameSegment::Point{
            pa->x + (pb->x - pa->x) * t, pa->y + (pb->y - pa->y) * t, lerp_channel(pa->r, pb->r, t),
            lerp_channel(pa->g, pb->g, t), lerp_channel(pa->b, pb->b, t)};
        continue;
      }
      const auto* strokeA = std::get_if<Stroke>(&sa->value);
      const auto* strokeB = std::get_if<Stroke>(&sb->value);
      if (strokeA && strokeB &&
          morph_strokes(*strokeA, *strokeB, t, seam, reverse, track.entries[i], out, w)) {
        ++w;
        continue;
      }
    }
    w = fallback(sa, sb, t, out, w);
  }
  truncate_frame(out, w);
}

}  // namespace

Samples Samples::along(std::span<const PathPoint> points, bool reversed) {
  Samples s;
  const std::size_t count = points.size();
  auto at = [&](std::size_t i) -> const PathPoint& { return reversed ? points[count - 1 - i] : points[i]; };
  const std::size_t segments = count - 1;
  float total = 0.0f;
  for (std::size_t j = 0; j < segments; ++j) total += point_distance(at(j), at(j + 1));

  std::size_t seg = 0;
  float before = 0.0f;
  float seg_len = point_distance(at(0), at(1));
  for (std::size_t i = 0; i < kShifts; ++i) {
    const float target = (static_cast<float>(i) * total) * (1.0f / 64.0f);
    while (before + seg_len < target && seg + 1 < segments) {
      before += seg_len;
      ++seg;
      seg_len = point_distance(at(seg), at(seg + 1));
    }
    const float u = seg_len > 0.0f ? std::clamp((target - before) / seg_len, 0.0f, 1.0f) : 0.0f;
    const PathPoint& p = at(seg);
    const PathPoint& q = at(seg + 1);
    s.xs[i] = p.x + (q.x - p.x) * u;
    s.ys[i] = p.y + (q.y - p.y) * u;
    s.zs[i] = p.z + (q.z - p.z) * u;
  }
  for (auto* axis : {&s.xs, &s.ys, &s.zs}) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kShifts; ++i) sum += (*axis)[i];
    const float mean = sum * (1.0f / 64.0f);
    for (std::size_t i = 0; i < kShifts; ++i) {
      (*axis)[i] -= mean;
      (*axis)[i + kShifts] = (*axis)[i];
    }
  }
  float energy = 0.0f;
  for (std::size_t i = 0; i < kShifts; ++i)
    energy += s.xs[i] * s.xs[i] + s.ys[i] * s.ys[i] + s.zs[i] * s.zs[i];
  s.energy = energy;
  return s;
}

std::vector<PathPoint> arrange(std::span<const PathPoint> points, bool reverse, bool closed, float phase) {
  std::vector<PathPoint> out;
  arrange_into(points, reverse, closed, phase, out);
  return out;
}

void arrange_into(std::span<const PathPoint> points, bool reverse, bool closed, float phase,
                  std::vector<PathPoint>& out) {
  const std::size_t n = points.size();
  out.clear();
  out.reserve(n + 1);
  auto at = [&](std::size_t i) -> const PathPoint& { return reverse ? points[n - 1 - i] : points[i]; };
  auto in_order = [&] {
    for (std::size_t i = 0; i < n; ++i) out.push_back(at(i));
  };
  if (!closed || n < 2) return in_order();

  float total = 0.0f;
  for (std::size_t i = 0; i + 1 < n; ++i) total += point_distance(at(i), at(i + 1));
  const float target = phase * total;
  float before = 0.0f;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const PathPoint& p = at(k);
    const PathPoint& q = at(k + 1);
    const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    const float sq = dx * dx + dy * dy + dz * dz;
    const float h = std::sqrt(sq);
    if (sq > 0.0f && before + h >= target) {
      const PathPoint cut = lerp_point(p, q, (target - before) / h);
      auto push = [&](const PathPoint& pt) {
        if (out.empty() || !(out.back() == pt)) out.push_back(pt);
      };
      push(cut);
      for (std::size_t i = k + 1; i < n; ++i) push(at(i));
      for (std::size_t i = 1; i <= k; ++i) push(at(i));
      push(cut);
      return;
    }
    before += h;
  }
  return in_order();
}

PathPoint ArcCursor::sample(float s) const {
  if (index >= points.size()) return points.back();
  if (index == 0) return points.front();
  const float span = end_fraction - start_fraction;
  const float u = span > 0.0f ? std::clamp((s - start_fraction) / span, 0.0f, 1.0f) : 0.0f;
  return lerp_point(points[index - 1], points[index], u);
}

FrameGraph apply_blend(const FrameGraph& a, const FrameGraph& b, const BlendParams& params) {
  FrameGraph out;
  apply_blend_into(a, b, params, out);
  return out;
}

void apply_blend_into(const FrameGraph& a, const FrameGraph& b, const BlendParams& params, FrameGraph& out) {
  // A fresh track each call; its entry list keeps its storage.
  thread_local MorphTrack track;
  track.entries.clear();
  apply_blend_tracked_into(a, b, params, track, out);
}

FrameGraph apply_blend_tracked(const FrameGraph& a, const FrameGraph& b, const BlendParams& params,
                               MorphTrack& track) {
  FrameGraph out;
  apply_blend_tracked_into(a, b, params, track, out);
  return out;
}

void apply_blend_tracked_into(const FrameGraph& a, const FrameGraph& b, const BlendParams& params,
                              MorphTrack& track, FrameGraph& out) {
  if (!std::isfinite(params.amount)) return truncate_frame(out, 0);
  const float t = std::clamp(params.amount, 0.0f, 1.0f);
  switch (params.mode) {
    case BlendMode::Cut: {
      const FrameGraph& chosen = t < 0.5f ? a : b;
      for (std::size_t i = 0; i < chosen.size(); ++i) assign_segment(out, i, chosen[i]);
      return truncate_frame(out, chosen.size());
    }
    case BlendMode::Fade: {
      std::size_t w = 0;
      for (const FrameSegment& s : a) write_dimmed(out, w++, s, 1.0f - t, false);
      for (const FrameSegment& s : b) write_dimmed(out, w++, s, t, false);
      return truncate_frame(out, w);
    }
    case BlendMode::Wipe: {
      thread_local FrameGraph head;
      thread_local FrameGraph tail;
      apply_trim_path_into(a, 0.0f, 1.0f - t, head);
      apply_trim_path_into(b, 0.0f, t, tail);
      std::size_t w = 0;
      for (const FrameSegment& s : head) assign_segment(out, w++, s);
      for (const FrameSegment& s : tail) assign_segment(out, w++, s);
      return truncate_frame(out, w);
    }
    case BlendMode::Morph:
      return morph_frames(a, b, t, params.seam, params.reverse, track, out);
  }
  truncate_frame(out, 0);
}

}  // namespace quorvexia::engine::graph
