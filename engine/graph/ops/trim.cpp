#include "engine/graph/ops/trim.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

constexpr float kOneMinusEps = 0.99999988f;
constexpr float kZeroLength = 1e-6f;
constexpr float kMinPiece = 0.001f;

float dist2(const AuthoredPoint& p, const AuthoredPoint& q) {
  const float dx = q.x - p.x;
  const float dy = q.y - p.y;
  return std::sqrt(dx * dx + dy * dy);
}

AuthoredPoint lerp(const AuthoredPoint& p, const AuthoredPoint& q, float u) {
  return AuthoredPoint{p.x + (q.x - p.x) * u,     p.y + (q.y - p.y) * u,     lerp_channel(p.r, q.r, u),
                       lerp_channel(p.g, q.g, u), lerp_channel(p.b, q.b, u), false};
}

// The two kinds of path point: a stroke point is always lit and steps in
// 3-D; an authored point may be blanked and steps in x-y, and only a step
// between two lit points counts towards the length.
bool lit(const PathPoint&) { return true; }
bool lit(const AuthoredPoint& p) { return !p.blanked; }
float step_length(const PathPoint& p, const PathPoint& q) { return point_distance(p, q); }
float step_length(const AuthoredPoint& p, const AuthoredPoint& q) { return dist2(p, q); }

template <class P>
float path_length(const std::vector<P>& pts) {
  float len = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    if (lit(pts[i - 1]) && lit(pts[i])) len += step_length(pts[i - 1], pts[i]);
  }
  return len;
}

float segment_length(const FrameSegment& seg) {
  if (const auto* s = std::get_if<Stroke>(&seg.value)) return path_length(s->points);
  if (const auto* a = std::get_if<FrameSegment::Authored>(&seg.value)) return path_length(a->points);
  return 0.0f;
}

// Appends the length of each step of a stroke to `steps` (computed in a
// vectorised loop) and returns their sum, added in path order like
// path_length.
float stroke_steps(const std::vector<PathPoint>& pts, std::vector<float>& steps) {
  if (pts.size() < 2) return 0.0f;
  const std::size_t first = steps.size();
  steps.resize(first + pts.size() - 1);
  float* d = steps.data() + first;
  const PathPoint* p = pts.data();
#pragma omp simd
  for (std::size_t i = 1; i < pts.size(); ++i) d[i - 1] = point_distance(p[i - 1], p[i]);
  float len = 0.0f;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) len += d[i];
  return len;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Where a step of length d that starts at position k of a path lies against
// the kept range [lo, hi] of that path.
enum class StepCut {
  Ignore,  // too short to count: the position stays
  Before,  // nothing of it is kept: the position moves past it
  Past,    // at or past the range end: the walk stops
  Inside,  // the fractions u0 < u1 of it are kept
};

StepCut classify_step(float d, float k, float lo, float hi, float& u0, float& u1) {
  if (d <= kEps) return StepCut::Ignore;
  if (lo >= k + d) return StepCut::Before;
  if (k >= hi) return StepCut::Past;
  u0 = clamp01((lo - k) / d);
  u1 = clamp01((hi - k) / d);
  return u0 >= u1 ? StepCut::Before : StepCut::Inside;
}

// The points of the stroke between lo and hi of its length, into `piece`;
// whether they make a piece worth keeping.
bool cut_stroke(const Stroke& stroke, const float* steps, float lo, float hi, std::vector<PathPoint>& piece) {
  piece.clear();
  float kept = 0.0f;
  float k = 0.0f;
  auto push = [&](const PathPoint& pt) {
    if (piece.empty() || !(piece.back() == pt)) piece.push_back(pt);
  };
  const auto& pts = stroke.points;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const PathPoint& p = pts[i - 1];
    const PathPoint& q = pts[i];
    const float d = steps[i - 1];
    float u0 = 0.0f;
    float u1 = 0.0f;
    const StepCut cut = classify_step(d, k, lo, hi, u0, u1);
    if (cut == StepCut::Ignore) continue;
    if (cut == StepCut::Past) break;
    if (cut == StepCut::Inside) {
      push(u0 <= kEps ? p : lerp_point(p, q, u0));
      push(u1 >= kOneMinusEps ? q : lerp_point(p, q, u1));
      kept += d * (u1 - u0);
    }
    k += d;
  }
  return piece.size() >= 2 && kept >= kMinPiece;
}

bool same_authored(const AuthoredPoint& a, const AuthoredPoint& b) {
  return a.x == b.x && a.y == b.y && a.blanked == b.blanked && a.r == b.r && a.g == b.g && a.b == b.b;
}

// The points of the run between lo and hi of its length, into `pts`; whether
// a lit piece of them was kept.
bool cut_authored(const FrameSegment::Authored& run, float lo, float hi, std::vector<AuthoredPoint>& pts) {
  pts.clear();
  auto push = [&](const AuthoredPoint& pt) {
    if (pts.empty() || !same_authored(pts.back(), pt)) pts.push_back(pt);
  };

  // The lit piece being built: where it starts in `pts`, its kept length
  // and whether it began at a cut inside a step.
  bool in_piece = false;
  std::size_t piece_start = 0;
  float piece_kept = 0.0f;
  bool began_at_cut = false;
  std::size_t pieces_kept = 0;
  auto end_piece = [&](bool ends_at_cut) {
    if (!in_piece) return;
    in_piece = false;
    if ((ends_at_cut || began_at_cut) && piece_kept < kMinPiece) {
      pts.resize(piece_start);
    } else {
      ++pieces_kept;
    }
  };

  float k = 0.0f;
  const auto& src = run.points;
  for (std::size_t i = 1; i < src.size(); ++i) {
    const AuthoredPoint& p = src[i - 1];
    const AuthoredPoint& q = src[i];
    if (p.blanked || q.blanked) {
      end_piece(false);
      if (k >= hi) break;
      if (k < lo) continue;
      if (pts.empty() && q.blanked) continue;
      const std::size_t before = pts.size();
      push(q);
      if (!q.blanked) {
        in_piece = true;
        piece_start = before;
        piece_kept = 0.0f;
        began_at_cut = false;
      }
      continue;
    }
    const float d = dist2(p, q);
    float u0 = 0.0f;
    float u1 = 0.0f;
    const StepCut cut = classify_step(d, k, lo, hi, u0, u1);
    if (cut == StepCut::Ignore) continue;
    if (cut == StepCut::Past) break;
    if (cut == StepCut::Before) {
      k += d;
      continue;
    }
    if (!in_piece) {
      in_piece = true;
      piece_start = pts.size();
      piece_kept = 0.0f;
      began_at_cut = u0 > kEps;
    }
    AuthoredPoint a = u0 <= kEps ? p : lerp(p, q, u0);
    AuthoredPoint b = u1 >= kOneMinusEps ? q : lerp(p, q, u1);
    a.blanked = false;
    b.blanked = false;
    push(a);
    push(b);
    piece_kept += d * (u1 - u0);
    k += d;
    if (u1 < kOneMinusEps) {
      end_piece(true);
      break;
    }
    if (k >= hi) break;
  }
  end_piece(false);
  return pieces_kept > 0;
}

// Per-thread working storage of the trim: segment lengths and the piece
// being cut, kept between calls so that a steady frame allocates nothing.
struct TrimScratch {
  std::vector<float> lengths;
  std::vector<float> steps;               // step lengths of every stroke, one after another
  std::vector<std::size_t> step_offsets;  // where each segment's steps start in `steps`
  std::vector<PathPoint> stroke_piece;
  std::vector<AuthoredPoint> run_piece;
};

TrimScratch& trim_scratch() {
  thread_local TrimScratch scratch;
  return scratch;
}

// The static trim written over the front of `out`; returns how many
// segments it wrote.
std::size_t trim_into(const FrameGraph& frame, float start, float end, FrameGraph& out) {
  if (!std::isfinite(start) || !std::isfinite(end)) return 0;
  const float s = clamp01(start);
  const float e = clamp01(end);
  if (s >= e) return 0;
  std::size_t n = 0;
  if (s <= 0.0f && e >= 1.0f) {
    for (const FrameSegment& seg : frame) assign_segment(out, n++, seg);
    return n;
  }

  TrimScratch& scratch = trim_scratch();
  std::vector<float>& lengths = scratch.lengths;
  lengths.clear();
  scratch.steps.clear();
  scratch.step_offsets.clear();
  float total = 0.0f;
  for (const FrameSegment& seg : frame) {
    scratch.step_offsets.push_back(scratch.steps.size());
    // A stroke's steps are measured once, for its length and for its cut.
    if (const auto* st = std::get_if<Stroke>(&seg.value)) {
      lengths.push_back(stroke_steps(st->points, scratch.steps));
    } else {
      lengths.push_back(segment_length(seg));
    }
    total += lengths.back();
  }
  if (!std::isfinite(total)) return 0;
  if (total < kZeroLength) {
    if (s != 0.0f) return 0;
    for (const FrameSegment& seg : frame) {
      if (std::holds_alternative<FrameSegment::Point>(seg.value)) assign_segment(out, n++, seg);
    }
    return n;
  }

  const float S = s * total;
  const float E = e * total;
  out.reserve(frame.size());
  float c = 0.0f;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const FrameSegment& seg = frame[i];
    const float len = lengths[i];
    if (len < kZeroLength) {
      if (std::holds_alternative<FrameSegment::Point>(seg.value) && S <= c && c < E) {
        assign_segment(out, n++, seg);
      }
      continue;
    }
    if (S >= c + len) {
      c += len;
      continue;
    }
    if (c >= E) break;
    const float lo = std::clamp(S - c, 0.0f, len);
    const float hi = std::clamp(E - c, 0.0f, len);
    if (lo < hi) {
      if (lo <= kEps && hi >= len - kEps) {
        assign_segment(out, n++, seg);
      } else if (const auto* st = std::get_if<Stroke>(&seg.value)) {
        if (cut_stroke(*st, scratch.steps.data() + scratch.step_offsets[i], lo, hi, scratch.stroke_piece)) {
          Stroke& piece = reuse_stroke(out, n++);
          piece.points.assign(scratch.stroke_piece.begin(), scratch.stroke_piece.end());
          piece.trimmed = true;
        }
      } else if (const auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
        if (cut_authored(*run, lo, hi, scratch.run_piece)) {
          reuse_authored(out, n++).points.assign(scratch.run_piece.begin(), scratch.run_piece.end());
        }
      }
    }
    c += len;
  }
  return n;
}

// Dims a point at position p along the kept path; never brightens a channel
// and keeps the brightest channel of a lit point at 32 or above.
template <class P>
void fade_point(P& pt, float p, float total, float f) {
  const float w = 1.0f - f * (1.0f - clamp01(p / total));
  const std::uint8_t m = std::max({pt.r, pt.g, pt.b});
  if (m == 0) return;
  const float mf = static_cast<float>(m);
  const float factor = std::max(w, std::min(mf, 32.0f) / mf);
  auto dim = [&](std::uint8_t& c) {
    const std::uint8_t v = color_channel_u8(static_cast<float>(c) * factor);
    c = std::min(c, v);
  };
  dim(pt.r);
  dim(pt.g);
  dim(pt.b);
}

// Fades the lit points of one path, p running on from where the previous
// path left it.
template <class P>
void fade_path(std::vector<P>& pts, float& p, float total, float f) {
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i > 0 && lit(pts[i - 1]) && lit(pts[i])) p += step_length(pts[i - 1], pts[i]);
    if (lit(pts[i])) fade_point(pts[i], p, total, f);
  }
}

}  // namespace

FrameGraph apply_trim_path(const FrameGraph& frame, float start, float end) {
  FrameGraph out;
  apply_trim_path_into(frame, start, end, out);
  return out;
}

void apply_trim_path_into(const FrameGraph& frame, float start, float end, FrameGraph& out) {
  truncate_frame(out, trim_into(frame, start, end, out));
}

FrameGraph apply_animated_trim_path(const FrameGraph& frame, float start, float end, float tail_fade) {
  FrameGraph out;
  apply_animated_trim_path_into(frame, start, end, tail_fade, out);
  return out;
}

void apply_animated_trim_path_into(const FrameGraph& frame, float start, float end, float tail_fade,
                                   FrameGraph& out) {
  if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(tail_fade))
    return truncate_frame(out, 0);
  const float f = clamp01(tail_fade);
  if (f <= kEps) return apply_trim_path_into(frame, start, end, out);
  for (const FrameSegment& seg : frame) {
    if (!std::isfinite(segment_length(seg))) return truncate_frame(out, 0);
  }
  apply_trim_path_into(frame, start, end, out);
  if (out.empty()) return;
  float total = 0.0f;
  for (const FrameSegment& seg : out) total += segment_length(seg);
  if (!std::isfinite(total) || total < kZeroLength) return;

  float p = 0.0f;
  for (FrameSegment& seg : out) {
    if (auto* st = std::get_if<Stroke>(&seg.value)) {
      fade_path(st->points, p, total, f);
    } else if (auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
      fade_path(run->points, p, total, f);
    } else if (auto* pt = std::get_if<FrameSegment::Point>(&seg.value)) {
      fade_point(*pt, p, total, f);
    }
  }
}

}  // namespace quorvexia::engine::graph
