#include "engine/graph/ops/duplicator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/util/log.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

// Warns unless `warned` says this was said already (and then records it).
void warn_budget(std::size_t wanted, std::size_t budget, bool* warned) {
  if (warned != nullptr) {
    if (*warned) return;
    *warned = true;
  }
  static const auto& logger = log::get("quorvexia_engine::graph");
  logger.warn("frame of {} points exceeds the budget of {} points; excess copies dropped (logged once)",
              wanted, budget);
}

std::size_t segment_points(const FrameSegment& seg) {
  if (const auto* s = std::get_if<Stroke>(&seg.value)) return s->points.size();
  if (const auto* a = std::get_if<FrameSegment::Authored>(&seg.value)) return a->points.size();
  return 1;
}

struct CopyTransform {
  float cos_a = 1.0f;
  float sin_a = 0.0f;
  float scale = 1.0f;
  float dx = 0.0f;
  float dy = 0.0f;
  bool mirror_x = false;
  bool mirror_y = false;

  void apply(float& x, float& y) const {
    const float nx = scale * (x * cos_a - y * sin_a) + dx;
    const float ny = scale * (x * sin_a + y * cos_a) + dy;
    x = select_bits(mirror_x, -nx, nx);
    y = select_bits(mirror_y, -ny, ny);
  }
};

}  // namespace

std::size_t stored_point_count(const FrameGraph& frame) {
  std::size_t n = 0;
  for (const FrameSegment& seg : frame) n += segment_points(seg);
  return n;
}

bool enforce_frame_point_budget(FrameGraph& frame, std::size_t budget, bool* warned) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const std::size_t pts = segment_points(frame[i]);
    if (pts > budget - total) {
      warn_budget(stored_point_count(frame), budget, warned);
      frame.resize(i);
      return true;
    }
    total += pts;
  }
  return false;
}

FrameGraph apply_duplicator(const FrameGraph& frame, clip::MirrorMode mirror, float amount, float rotation,
                            float scale, float shift_x, float shift_y, std::size_t budget, bool* warned) {
  FrameGraph out;
  apply_duplicator_into(frame, mirror, amount, rotation, scale, shift_x, shift_y, budget, out, warned);
  return out;
}

void apply_duplicator_into(const FrameGraph& frame, clip::MirrorMode mirror, float amount, float rotation,
                           float scale, float shift_x, float shift_y, std::size_t budget, FrameGraph& out,
                           bool* warned) {
  std::size_t written = 0;
  const int rounded = saturating_cast<int>(round_half_away(amount));
  const int n = std::clamp(rounded, 1, 100);
  if (n < 2) {
    out = frame;  // element-wise: each segment's storage is reused
    return;
  }

  // Points that are copied n times, and points that pass through once.
  std::size_t copied = 0;
  std::size_t once = 0;
  for (const FrameSegment& seg : frame) {
    if (std::holds_alternative<FrameSegment::Authored>(seg.value)) {
      once += segment_points(seg);
    } else {
      copied += segment_points(seg);
    }
  }
  std::size_t copies = static_cast<std::size_t>(n);
  if (copied > 0) {
    const std::size_t room = budget > once ? budget - once : 0;
    const std::size_t fit = std::max<std::size_t>(room / copied, 1);
    if (fit < copies) {
      warn_budget(once + copied * copies, budget, warned);
      copies = fit;
    }
  }

  const float step = rotation * std::numbers::pi_v<float> / 180.0f / static_cast<float>(n);
  thread_local std::vector<CopyTransform> transforms;
  transforms.clear();
  transforms.resize(copies);
  float power = 1.0f;
  for (std::size_t k = 0; k < copies; ++k) {
    const float kf = static_cast<float>(k);
    const float angle = -(kf * step);
    CopyTransform& t = transforms[k];
    t.cos_a = std::cos(angle);
    t.sin_a = std::sin(angle);
    t.scale = power;
    t.dx = kf * shift_x;
    t.dy = kf * shift_y;
    const bool odd = (k % 2) == 1;
    t.mirror_x = odd && mirror == clip::MirrorMode::Horizontal;
    t.mirror_y = odd && mirror == clip::MirrorMode::Vertical;
    power *= scale;
  }

  out.reserve(frame.size() * copies);
  for (const FrameSegment& seg : frame) {
    if (const auto* s = std::get_if<Stroke>(&seg.value)) {
      for (std::size_t k = 0; k < copies; ++k) {
        Stroke& copy = reuse_stroke(out, written++);
        copy.points.assign(s->points.begin(), s->points.end());
        copy.trimmed = s->trimmed;
        copy.preordered = s->preordered;
        if (k > 0) {
          // A copy of the transform: read from the table, its values could
          // alias the points written, which keeps the loop from being
          // vectorised.
          const CopyTransform t = transforms[k];
          PathPoint* points = copy.points.data();
#pragma omp simd
          for (std::size_t i = 0; i < copy.points.size(); ++i) t.apply(points[i].x, points[i].y);
        }
      }
    } else if (const auto* p = std::get_if<FrameSegment::Point>(&seg.value)) {
      for (std::size_t k = 0; k < copies; ++k) {
        FrameSegment::Point copy = *p;
        if (k > 0) transforms[k].apply(copy.x, copy.y);
        assign_segment(out, written++, FrameSegment{copy});
      }
    } else {
      assign_segment(out, written++, seg);
    }
  }
  truncate_frame(out, written);
}

}  // namespace quorvexia::engine::graph
