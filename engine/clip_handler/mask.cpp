// Mask application: the cut of strokes at the outline, the rejoin of a
// closed outline at its start, the feathered dimming and the split at dark
// points.
#include "engine/clip_handler/mask.hpp"

#include <algorithm>
#include <cmath>

#include "engine/graph/ops/duplicator.hpp"
#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/pipeline/scanner_traversal/geometry.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

// A point this far outside the outline still counts as kept.
constexpr float kKeptTolerance = 1e-4f;
// A mask layer at or below this opacity does nothing.
constexpr float kMinOpacity = 1e-4f;
// Stroke ends this close (in x and in y) are the same point.
constexpr float kSamePoint = 1e-5f;
// Edges and pieces shorter than this are neither sampled nor kept.
constexpr float kMinLength = 0.001f;
// The feather is sampled about every eighth of its width, at most 64 steps
// per edge.
constexpr float kFeatherStep = 0.125f;
constexpr float kMaxFeatherSteps = 64.0f;
// A dimmed colour below this in every channel is dark.
constexpr std::uint8_t kDarkBelow = 3;

const log::Logger& mask_logger() {
  static const log::Logger& logger = log::get("quorvexia_engine::clip_handler::mask");
  return logger;
}

bool is_dark(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return r < kDarkBelow && g < kDarkBelow && b < kDarkBelow;
}

bool leaves_frame_untouched(const MaskEntry& mask) {
  if (mask.opacity <= kMinOpacity) return true;
  return std::visit(
      [](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, clip::MaskCircle>) {
          return s.r <= 0.0f;
        } else if constexpr (std::is_same_v<S, clip::MaskEllipse>) {
          return s.rx <= 0.0f || s.ry <= 0.0f;
        } else {
          return s.hw <= 0.0f || s.hh <= 0.0f;
        }
      },
      mask.shape.shape);
}

// What one call needs of the mask, with the oriented distance (negative on
// the kept side) and the strength a point is drawn at.
struct Cutter {
  const MaskEntry& mask;
  MaskScratch& scratch;
  std::size_t feather_allowance;  // points the feather may still add

  float depth(float x, float y) const {
    const float d = mask.shape.signed_distance(x, y);
    return mask.mode == clip::MaskMode::KeepInside ? d : -d;
  }
  static bool kept(float d) { return d <= kKeptTolerance; }  // NaN: not kept

  float strength(float d) const {
    float w = 0.0f;
    if (std::isnan(d)) {
      w = 0.0f;
    } else if (mask.feather <= 0.0f) {
      w = kept(d) ? 1.0f : 0.0f;
    } else {
      const float t = std::clamp(-d / mask.feather, 0.0f, 1.0f);
      w = t * t * (3.0f - 2.0f * t);
    }
    const float k = w * mask.opacity;
    return std::isnan(k) ? 0.0f : std::clamp(k, 0.0f, 1.0f);
  }

  MaskScratch::WeightedPoint dimmed(const PathPoint& p, float d) const {
    const float k = strength(d);
    PathPoint out = p;
    out.r = graph::dim_channel(p.r, k);
    out.g = graph::dim_channel(p.g, k);
    out.b = graph::dim_channel(p.b, k);
    const bool dark = is_dark(out.r, out.g, out.b);
    if (dark) out.r = out.g = out.b = 0;
    return {out, dark};
  }

  // ---- A: kept runs ----

  void close_run(std::size_t& run_begin) {
    if (scratch.run_points.size() > run_begin)
      scratch.runs.emplace_back(run_begin, scratch.run_points.size());
    run_begin = scratch.run_points.size();
  }

  static PathPoint point_at(const PathPoint& a, const PathPoint& b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return pipeline::interpolate_between_points(a, b, t);
  }

  void collect_runs(const std::vector<PathPoint>& pts) {
    scratch.run_points.clear();
    scratch.runs.clear();
    std::size_t run_begin = 0;
    bool kept_prev = kept(depth(pts[0].x, pts[0].y));
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const PathPoint& a = pts[i];
      const PathPoint& b = pts[i + 1];
      const bool kept_next = kept(depth(b.x, b.y));
      mask.shape.boundary_crossings_into(a.x, a.y, b.x, b.y, scratch.crossings);
      if (scratch.crossings.empty()) {
        if (kept_prev && kept_next) {
          if (scratch.run_points.size() == run_begin) scratch.run_points.push_back(a);
          scratch.run_points.push_back(b);
        } else {
          close_run(run_begin);
        }
      } else {
        float s = 0.0f;
        for (std::size_t c = 0; c <= scratch.crossings.size(); ++c) {
          const float e = c < scratch.crossings.size() ? scratch.crossings[c] : 1.0f;
          const float m = (s + e) * 0.5f;
          if (kept(depth(a.x + m * (b.x - a.x), a.y + m * (b.y - a.y)))) {
            if (scratch.run_points.size() == run_begin) scratch.run_points.push_back(point_at(a, b, s));
            scratch.run_points.push_back(point_at(a, b, e));
          } else {
            close_run(run_begin);
          }
          s = e;
        }
      }
      kept_prev = kept_next;
    }
    close_run(run_begin);
  }

  // ---- B: a closed outline is not split at its start ----

  static bool same_point(const PathPoint& a, const PathPoint& b) {
    return std::fabs(a.x - b.x) < kSamePoint && std::fabs(a.y - b.y) < kSamePoint;
  }

  void rejoin_closed(const Stroke& stroke) {
    auto& runs = scratch.runs;
    auto& pts = scratch.run_points;
    if (stroke.trimmed || runs.size() < 2) return;
    const PathPoint& first = stroke.points.front();
    const PathPoint& last = stroke.points.back();
    if (!same_point(first, last)) return;
    if (!kept(depth(first.x, first.y)) || !kept(depth(last.x, last.y))) return;
    const auto [first_begin, first_end] = runs.front();
    const auto [last_begin, last_end] = runs.back();
    if (!same_point(pts[first_begin], first) || !same_point(pts[last_end - 1], first)) return;
    const std::size_t begin = pts.size();
    pts.reserve(begin + (last_end - last_begin) + (first_end - first_begin - 1));
    for (std::size_t i = last_begin; i < last_end; ++i) pts.push_back(pts[i]);
    for (std::size_t i = first_begin + 1; i < first_end; ++i) pts.push_back(pts[i]);
    runs.pop_back();
    runs.erase(runs.begin());
    runs.emplace_back(begin, pts.size());
  }

  // ---- C: dimming and feather sampling ----

  bool feather_reaches(float dp, float dq, float length) const {
    const float band = -mask.feather;
    return std::max(dp, dq) > band || (dp + dq) * 0.5f + length * 0.5f > band;
  }

  // Feather points between p and q: n - 1 of them, or none.
  std::size_t feather_steps(const PathPoint& p, const PathPoint& q, float dp, float dq) const {
    const float length = std::hypot(q.x - p.x, q.y - p.y);
    if (!(length >= kMinLength) || !feather_reaches(dp, dq, length)) return 0;
    float n = std::ceil(length / (mask.feather * kFeatherStep));
    if (!(n >= 0.0f)) n = 0.0f;
    n = std::min(n, kMaxFeatherSteps);
    if (n == 0.0f) n = 1.0f;
    return static_cast<std::size_t>(n);
  }

  void weigh_run(std::size_t begin, std::size_t end) {
    auto& out = scratch.weighted;
    out.clear();
    auto& depths = scratch.run_depths;
    depths.clear();
    for (std::size_t i = begin; i < end; ++i) {
      const PathPoint& p = scratch.run_points[i];
      depths.push_back(depth(p.x, p.y));
    }
    for (std::size_t i = begin; i < end; ++i) {
      const PathPoint& p = scratch.run_points[i];
      const float dp = depths[i - begin];
      out.push_back(dimmed(p, dp));
      if (mask.feather <= 0.0f || i + 1 == end) continue;
      const PathPoint& q = scratch.run_points[i + 1];
      const std::size_t n = feather_steps(p, q, dp, depths[i + 1 - begin]);
      if (n < 2) continue;
      if (n - 1 > feather_allowance) {
        warn_budget();
        continue;
      }
      feather_allowance -= n - 1;
      const float step = 1.0f / static_cast<float>(n);
      for (std::size_t s = 1; s < n; ++s) {
        const PathPoint m = pipeline::interpolate_between_points(p, q, static_cast<float>(s) * step);
        out.push_back(dimmed(m, depth(m.x, m.y)));
      }
    }
  }

  void warn_budget() {
    if (scratch.budget_warned) return;
    scratch.budget_warned = true;
    mask_logger().warn("mask feather stopped adding points at the frame's budget; edges beyond it stay hard");
  }

  // ---- D: split at dark points ----

  void emit_pieces(const Stroke& source, FrameGraph& out, std::size_t& n_out) {
    const auto& w = scratch.weighted;
    std::size_t i = 0;
    while (i < w.size()) {
      while (i < w.size() && w[i].dark) ++i;
      std::size_t j = i;
      float length = 0.0f;
      while (j < w.size() && !w[j].dark) {
        if (j > i) length += std::hypot(w[j].point.x - w[j - 1].point.x, w[j].point.y - w[j - 1].point.y);
        ++j;
      }
      if (j - i >= 2 && length >= kMinLength) {
        Stroke& piece = graph::reuse_stroke(out, n_out++);
        piece.trimmed = source.trimmed;
        piece.points.reserve(j - i);
        for (std::size_t k = i; k < j; ++k) piece.points.push_back(w[k].point);
      }
      i = j;
    }
  }

  void cut_stroke(const Stroke& stroke, FrameGraph& out, std::size_t& n_out) {
    collect_runs(stroke.points);
    rejoin_closed(stroke);
    for (const auto& [begin, end] : scratch.runs) {
      if (end - begin < 2) continue;
      weigh_run(begin, end);
      emit_pieces(stroke, out, n_out);
    }
  }

  // ---- authored runs and single points ----

  void dim_authored(FrameSegment::Authored& run) const {
    for (AuthoredPoint& p : run.points) {
      if (p.blanked) continue;
      const auto w = dimmed(PathPoint{p.x, p.y, 0.0f, p.r, p.g, p.b}, depth(p.x, p.y));
      p.r = w.point.r;
      p.g = w.point.g;
      p.b = w.point.b;
      if (w.dark) p.blanked = true;
    }
  }

  // False when the point goes dark and is dropped.
  bool dim_point(FrameSegment::Point& p) const {
    const auto w = dimmed(PathPoint{p.x, p.y, 0.0f, p.r, p.g, p.b}, depth(p.x, p.y));
    p.r = w.point.r;
    p.g = w.point.g;
    p.b = w.point.b;
    return !w.dark;
  }
};

// Segment n of `out` becomes `segment`, moved in.
void place(FrameGraph& out, std::size_t& n_out, FrameSegment&& segment) {
  if (n_out < out.size()) {
    out[n_out] = std::move(segment);
  } else {
    out.push_back(std::move(segment));
  }
  ++n_out;
}

}  // namespace

void apply_mask(FrameGraph& frame, const MaskEntry& mask, MaskScratch& scratch, std::size_t point_budget) {
  if (leaves_frame_untouched(mask)) return;
  const std::size_t stored = graph::stored_point_count(frame);
  Cutter cutter{mask, scratch, stored < point_budget ? point_budget - stored : 0};
  FrameGraph& out = scratch.out;
  out.reserve(frame.size());
  std::size_t n_out = 0;
  for (FrameSegment& segment : frame) {
    if (auto* stroke = std::get_if<Stroke>(&segment.value)) {
      if (stroke->points.size() >= 2) cutter.cut_stroke(*stroke, out, n_out);
    } else if (auto* run = std::get_if<FrameSegment::Authored>(&segment.value)) {
      cutter.dim_authored(*run);
      place(out, n_out, std::move(segment));
    } else if (auto* point = std::get_if<FrameSegment::Point>(&segment.value)) {
      if (cutter.dim_point(*point)) place(out, n_out, std::move(segment));
    }
  }
  graph::truncate_frame(out, n_out);
  std::swap(frame, out);
}

void apply_mask(FrameGraph& frame, const MaskEntry& mask, MaskScratch& scratch) {
  apply_mask(frame, mask, scratch, graph::kFramePointBudget);
}

void apply_mask(FrameGraph& frame, const MaskEntry& mask) {
  MaskScratch scratch;
  apply_mask(frame, mask, scratch);
}

}  // namespace quorvexia::engine::clip_handler
