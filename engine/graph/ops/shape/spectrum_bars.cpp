#include "engine/graph/ops/shape/spectrum_bars.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/graph/ops/shape/shape_math.hpp"

namespace quorvexia::engine::graph {

using namespace shape_math;

namespace {

// Gap in frame units that keeps two bars apart, and the smallest drawn bar.
constexpr float kGap = 0.02f;
// Longest arc step of a ring bar top: 1/96 of a turn.
constexpr float kArcStep = 0.06544985f;
constexpr float kMinStep = 1e-5f;

float limited_or(float v, float lo, float hi, float fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::clamp(v, lo, hi);
}

float level_of(float v) { return std::isfinite(v) ? clamp01(v) : 0.0f; }

struct Outline {
  std::vector<RowPoint> points;
  bool closed = false;
};

struct Point2 {
  float x = 0.0f;
  float y = 0.0f;
};

// An outline placed in the frame.
struct Placed {
  std::vector<Point2> points;
  bool closed = false;
};

// The working lists of one drawing, kept per thread so that their storage
// outlives the call: at most two outlines.
struct BarsScratch {
  Skyline sky;
  std::array<Outline, 2> outlines;
  std::array<Placed, 2> placed;
  std::vector<RowPoint> under;
};

BarsScratch& bars_scratch() {
  thread_local BarsScratch scratch;
  return scratch;
}

float distance(Point2 a, Point2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

std::span<const RowPoint> Skyline::boundary_into(float l, float r, float u, float sign,
                                                 std::array<RowPoint, 6>& room) const {
  const float lo = std::min(l, r);
  const float bottom = std::max(lo - params.notch_depth, 0.0f);
  const auto step = [&] {
    room[0] = {u, sign * l};
    room[1] = {u, sign * r};
    return std::span<const RowPoint>(room.data(), 2);
  };
  if (bottom >= lo) return step();
  float c;
  if (params.circular) {
    const float base = params.inner_radius;
    c = kTwoPi * std::min(params.scale_x, params.scale_y) *
        std::min(base + sign * bottom * ring_span, base + sign * std::max(l, r) * ring_span);
  } else {
    c = 2.0f * params.scale_x;
  }
  if (c == 0.0f) return step();
  const float bars = static_cast<float>(levels.size());
  const float a = (1.0f / bars - kGap / c) / 2.0f;
  const float h = std::min(a, half_notch);
  float top_half, bottom_half, b;
  if (kGap / c <= 2.0f * h) {
    top_half = h;
    bottom_half = h;
    b = bottom;
  } else {
    const float g = 2.0f * a * c;
    if (g < kGap) return step();
    const float e = std::min(g, (lo - bottom) * height_scale);
    b = lo - e / height_scale;
    top_half = std::max(e, kGap) * 0.5f / c;
    bottom_half = 0.0f;
  }
  room = {{{u - top_half, sign * l},
           {u - top_half, sign * lo},
           {u - bottom_half, sign * b},
           {u + bottom_half, sign * b},
           {u + top_half, sign * lo},
           {u + top_half, sign * r}}};
  return std::span<const RowPoint>(room.data(), 6);
}

std::vector<RowPoint> Skyline::boundary(float l, float r, float u, float sign) const {
  std::array<RowPoint, 6> room;
  const auto pts = boundary_into(l, r, u, sign, room);
  return {pts.begin(), pts.end()};
}

void Skyline::side_into(bool ring, float sign, std::vector<RowPoint>& out) const {
  const std::size_t bars = levels.size();
  if (bars == 0) return;
  out.reserve(out.size() + 6 * bars + 2);
  const float width = 1.0f / static_cast<float>(bars);
  std::array<RowPoint, 6> room;
  auto passages = [&] {
    for (std::size_t i = 1; i < bars; ++i) {
      const auto pts = boundary_into(levels[i - 1], levels[i], static_cast<float>(i) * width, sign, room);
      out.insert(out.end(), pts.begin(), pts.end());
    }
  };
  if (!ring) {
    out.push_back({0.0f, sign * levels.front()});
    passages();
    out.push_back({1.0f, sign * levels.back()});
    return;
  }
  std::array<RowPoint, 6> wrap_room;
  const auto wrap = boundary_into(levels.back(), levels.front(), 1.0f, sign, wrap_room);
  out.push_back({wrap.back().u - 1.0f, sign * levels.front()});
  passages();
  out.insert(out.end(), wrap.begin(), wrap.end());
}

void generate_spectrum_bars_into(std::span<const float> input, const SpectrumBarsParams& raw,
                                 clip::ResolutionSetting resolution, FrameGraph& out) {
  if (input.empty()) {
    truncate_frame(out, 0);
    return;
  }

  BarsScratch& scratch = bars_scratch();
  Skyline& sky = scratch.sky;
  SpectrumBarsParams& p = sky.params;
  p.scale_x = limited_or(raw.scale_x, 0.0f, 1.0f, 0.0f);
  p.scale_y = limited_or(raw.scale_y, 0.0f, 1.0f, 0.0f);
  p.notch_depth = limited_or(raw.notch_depth, 0.0f, 1.0f, 0.0f);
  p.notch_width = limited_or(raw.notch_width, 0.0f, 0.9f, 0.0f);
  p.inner_radius = limited_or(raw.inner_radius, 0.2f, 0.95f, 0.35f);
  p.mirror = raw.mirror;
  p.circular = raw.circular;

  const float ir = p.inner_radius;
  sky.ring_span = (p.circular && p.mirror) ? std::min(1.0f - ir, 0.8f * ir) : 1.0f - ir;
  if (p.circular)
    sky.height_scale = std::min(p.scale_x, p.scale_y) * sky.ring_span;
  else
    sky.height_scale = p.mirror ? p.scale_y : 2.0f * p.scale_y;
  const float min_level =
      sky.height_scale > 0.0f ? kGap / sky.height_scale : std::numeric_limits<float>::infinity();
  const float bars = static_cast<float>(input.size());
  sky.half_notch = p.notch_width * 0.5f / bars;

  sky.levels.resize(input.size());
  bool any = false;
  for (std::size_t i = 0; i < input.size(); ++i) {
    float v = level_of(input[i]);
    if (v < min_level) v = 0.0f;
    if (p.mirror && min_level > 0.5f) v = 0.0f;
    sky.levels[i] = v;
    any = any || v > 0.0f;
  }
  if (p.mirror && any)
    for (float& v : sky.levels) v = std::max(v, min_level);

  // Outlines in row units.
  std::size_t outline_count = 0;
  auto next_outline = [&](bool closed) -> std::vector<RowPoint>& {
    Outline& o = scratch.outlines[outline_count++];
    o.points.clear();
    o.closed = closed;
    return o.points;
  };
  if (p.circular) {
    sky.side_into(true, 1.0f, next_outline(true));
    if (p.mirror && any) sky.side_into(true, -1.0f, next_outline(true));
  } else if (!p.mirror) {
    std::vector<RowPoint>& o = next_outline(false);
    o.push_back({0.0f, 0.0f});
    sky.side_into(false, 1.0f, o);
    o.push_back({1.0f, 0.0f});
  } else if (!any) {
    std::vector<RowPoint>& o = next_outline(false);
    o.push_back({0.0f, 0.0f});
    o.push_back({1.0f, 0.0f});
  } else {
    std::vector<RowPoint>& o = next_outline(true);
    o.push_back({0.0f, 0.0f});
    sky.side_into(false, 1.0f, o);
    std::vector<RowPoint>& under = scratch.under;
    under.clear();
    sky.side_into(false, -1.0f, under);
    o.insert(o.end(), under.rbegin(), under.rend());
    o.push_back({0.0f, 0.0f});
  }
  const bool two = outline_count == 2;

  // Placing in the frame.
  const float span = sky.ring_span;
  auto place = [&](RowPoint q) -> Point2 {
    if (p.circular) {
      const float rho = ir + q.v * span;
      const float alpha = kHalfPi - kTwoPi * q.u;
      return {rho * std::cos(alpha) * p.scale_x, -rho * std::sin(alpha) * p.scale_y};
    }
    const float x = (2.0f * q.u - 1.0f) * p.scale_x;
    const float y = p.mirror ? -q.v * p.scale_y : p.scale_y - 2.0f * q.v * p.scale_y;
    return {x, y};
  };

  float total = 0.0f;
  for (std::size_t n = 0; n < outline_count; ++n) {
    const Outline& o = scratch.outlines[n];
    Placed& pl = scratch.placed[n];
    pl.points.clear();
    pl.closed = o.closed;
    pl.points.reserve(o.points.size());
    auto keep = [&](Point2 pt) {
      if (!pl.points.empty() && distance(pl.points.back(), pt) < kMinStep) return;
      pl.points.push_back(pt);
    };
    for (std::size_t i = 0; i < o.points.size(); ++i) {
      const RowPoint q = o.points[i];
      if (p.circular && i > 0) {
        const RowPoint prev = o.points[i - 1];
        if (q.v == prev.v && q.u != prev.u) {
          const float k = std::ceil(std::fabs(q.u - prev.u) * kTwoPi / kArcStep);
          if (k >= 2.0f) {
            const auto steps = static_cast<std::uint32_t>(k);
            for (std::uint32_t j = 1; j < steps; ++j)
              keep(place({prev.u + static_cast<float>(j) * (q.u - prev.u) / k, q.v}));
          }
        }
      }
      keep(place(q));
    }
    if (pl.closed && pl.points.size() >= 2) {
      if (distance(pl.points.back(), pl.points.front()) < kMinStep) pl.points.pop_back();
      pl.points.push_back(pl.points.front());
    }
    for (std::size_t i = 1; i < pl.points.size(); ++i) total += distance(pl.points[i - 1], pl.points[i]);
  }

  // Resampling evenly by length.
  if (!(total > kMinStep)) {
    truncate_frame(out, 0);
    return;
  }
  const std::uint64_t count = clip::point_count(resolution, total);
  const float step = total / static_cast<float>(count);
  std::size_t strokes = 0;
  for (std::size_t n = 0; n < outline_count; ++n) {
    const Placed& o = scratch.placed[n];
    if (o.points.size() < 2) continue;
    Stroke& s = reuse_stroke(out, strokes++);
    s.trimmed = !o.closed;
    s.preordered = two;
    for (std::size_t i = 1; i < o.points.size(); ++i) {
      const Point2 a = o.points[i - 1];
      const Point2 b = o.points[i];
      const float k = std::max(std::ceil(distance(a, b) / step), 1.0f);
      const auto parts = static_cast<std::uint32_t>(k);
      for (std::uint32_t j = 0; j < parts; ++j) {
        const float t = static_cast<float>(j) / k;
        s.points.push_back(white(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
      }
    }
    s.points.push_back(white(o.points.back().x, o.points.back().y));
  }
  truncate_frame(out, strokes);
}

std::vector<Stroke> generate_spectrum_bars(std::span<const float> levels, const SpectrumBarsParams& params,
                                           clip::ResolutionSetting resolution) {
  FrameGraph frame;
  generate_spectrum_bars_into(levels, params, resolution, frame);
  return strokes_of(std::move(frame));
}

}  // namespace quorvexia::engine::graph
