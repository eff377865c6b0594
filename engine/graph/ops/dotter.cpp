#include "engine/graph/ops/dotter.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

// A working path: one stroke of the input, read in place, or one lit stretch
// of an authored run, copied into the scratch pool.
struct WorkPath {
  const Stroke* stroke = nullptr;  // null: points [begin, end) of the pool
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct PathInfo {
  std::vector<float> arc_lengths;
  float length = 0.0f;
  bool closed = false;
  bool degenerate = false;
};

struct Interval {
  float start, length;
};

// Per-thread working lists of the dotter, cleared but never freed between
// calls, so that a steady frame allocates nothing.
struct DotterScratch {
  std::vector<WorkPath> paths;
  std::vector<PathPoint> pool;  // points of the paths cut out of authored runs
  std::vector<PathInfo> infos;  // grows only; the first paths.size() are this call's
  std::vector<std::size_t> dots;
  std::vector<float> remainder;
  std::vector<std::size_t> order;
  std::vector<Corner> corners;
  std::vector<float> anchors;
  std::vector<float> kept;
  std::vector<Interval> intervals;
  std::vector<float> positions;
};

DotterScratch& dotter_scratch() {
  thread_local DotterScratch scratch;
  return scratch;
}

// A stable sort (equal elements keep their order, as std::stable_sort) that
// takes its merge buffer from `buffer` instead of allocating one: insertion
// sort of short runs, then bottom-up merges.
template <class T, class Less>
void stable_sort_buffered(std::vector<T>& v, std::vector<T>& buffer, Less less) {
  constexpr std::size_t kRun = 16;
  const std::size_t n = v.size();
  for (std::size_t lo = 0; lo < n; lo += kRun) {
    const std::size_t hi = std::min(lo + kRun, n);
    for (std::size_t i = lo + 1; i < hi; ++i) {
      const T x = v[i];
      std::size_t j = i;
      for (; j > lo && less(x, v[j - 1]); --j) v[j] = v[j - 1];
      v[j] = x;
    }
  }
  if (n <= kRun) return;
  buffer.resize(n);
  T* src = v.data();
  T* dst = buffer.data();
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::merge(src + lo, src + mid, src + mid, src + hi, dst + lo, less);
    }
    std::swap(src, dst);
  }
  if (src != v.data()) std::copy(src, src + n, v.data());
}

void sort_ascending(std::vector<float>& v) {
  thread_local std::vector<float> buffer;
  stable_sort_buffered(v, buffer, [](float a, float b) { return a < b; });
}

// Path indices by decreasing remainder, equal remainders in path order.
void sort_by_remainder(std::vector<std::size_t>& order, const std::vector<float>& remainder) {
  thread_local std::vector<std::size_t> buffer;
  stable_sort_buffered(order, buffer,
                       [&](std::size_t a, std::size_t b) { return remainder[a] > remainder[b]; });
}

std::span<const PathPoint> points_of(const WorkPath& path, const std::vector<PathPoint>& pool) {
  if (path.stroke != nullptr) return path.stroke->points;
  return std::span<const PathPoint>(pool).subspan(path.begin, path.end - path.begin);
}

void corner_positions(std::span<const PathPoint> pts, const PathInfo& info, std::size_t c, float phase,
                      float angle_limit, DotterScratch& scratch, std::vector<float>& positions) {
  detect_corners_with_angles_into(pts, info.closed, angle_limit, scratch.corners);
  std::vector<float>& anchors = scratch.anchors;
  anchors.clear();
  for (const Corner& corner : scratch.corners) anchors.push_back(info.arc_lengths[corner.index]);
  if (info.closed && anchors.empty()) {
    compute_uniform_dot_positions_into(c, true, info.length, phase, positions);
    return;
  }
  if (!info.closed) {
    if (std::find(anchors.begin(), anchors.end(), 0.0f) == anchors.end()) anchors.push_back(0.0f);
    if (std::find(anchors.begin(), anchors.end(), info.length) == anchors.end())
      anchors.push_back(info.length);
  }
  sort_ascending(anchors);
  std::vector<float>& kept = scratch.kept;
  kept.clear();
  for (float a : anchors) {
    if (kept.empty() || !(std::fabs(a - kept.back()) < kEps)) kept.push_back(a);
  }
  positions.assign(kept.begin(), kept.end());
  const std::size_t k = kept.size();
  if (k >= c) return;

  std::vector<Interval>& intervals = scratch.intervals;
  intervals.clear();
  for (std::size_t i = 0; i + 1 < k; ++i) intervals.push_back({kept[i], kept[i + 1] - kept[i]});
  if (info.closed && k > 0) intervals.push_back({kept[k - 1], kept[0] + info.length - kept[k - 1]});
  std::erase_if(intervals, [](const Interval& iv) { return iv.length <= kEps; });
  float total = 0.0f;
  for (const Interval& iv : intervals) total += iv.length;
  if (total < kEps) return;

  const float spare = static_cast<float>(c - k);
  for (const Interval& iv : intervals) {
    const float j = round_half_away(iv.length / total * spare);
    if (!(j > 0.0f)) continue;
    const float step = iv.length / (j + 1.0f);
    const auto count = static_cast<std::size_t>(j);
    for (std::size_t q = 0; q <= count; ++q) {
      const float v = (static_cast<float>(q) + phase) * step;
      if (!(v > 0.0f && v < iv.length)) continue;
      float pos = iv.start + v;
      if (info.closed) {
        pos = std::fmod(pos, info.length);
        if (pos < 0.0f) pos += info.length;
      }
      positions.push_back(pos);
    }
  }
  sort_ascending(positions);
}

struct Placed {
  float x, y;
  std::uint8_t r, g, b;
};

std::uint8_t lerp_truncated(std::uint8_t a, std::uint8_t b, float t) {
  const float fa = static_cast<float>(a);
  return truncated_channel(fa + (static_cast<float>(b) - fa) * t);
}

Placed place(std::span<const PathPoint> P, const PathInfo& info, float pos) {
  const auto& A = info.arc_lengths;
  auto at = [&](std::size_t i) { return Placed{P[i].x, P[i].y, P[i].r, P[i].g, P[i].b}; };
  if (!std::isfinite(pos) || !std::isfinite(info.length)) return at(0);
  pos = std::clamp(pos, 0.0f, info.length);
  const std::size_t i = static_cast<std::size_t>(std::lower_bound(A.begin(), A.end(), pos) - A.begin());
  const std::size_t n = P.size();
  if (i < n && A[i] == pos) return at(i);
  if (i == 0) return at(0);
  if (i >= n) return at(n - 1);
  const float span = A[i] - A[i - 1];
  const float t = span > kEps ? (pos - A[i - 1]) / span : 0.0f;
  const PathPoint& p = P[i - 1];
  const PathPoint& q = P[i];
  return Placed{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, lerp_truncated(p.r, q.r, t),
                lerp_truncated(p.g, q.g, t), lerp_truncated(p.b, q.b, t)};
}

Rgb8 given_color(const ColorArg& color, std::size_t k) {
  RgbF c{1.0f, 1.0f, 1.0f};
  if (const auto* u = std::get_if<ColorArg::Uniform>(&color.value)) {
    c = u->rgb;
  } else {
    const auto& list = std::get<std::span<const RgbF>>(color.value);
    if (!list.empty()) c = list[std::min(k, list.size() - 1)];
  }
  auto channel = [](float v) { return color_channel_u8(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  return Rgb8{channel(c.r), channel(c.g), channel(c.b)};
}

std::uint8_t dim_truncated(std::uint8_t c, float k) { return truncated_channel(static_cast<float>(c) * k); }

}  // namespace

std::vector<float> compute_uniform_dot_positions(std::size_t n, bool closed, float length, float phase) {
  std::vector<float> out;
  compute_uniform_dot_positions_into(n, closed, length, phase, out);
  return out;
}

void compute_uniform_dot_positions_into(std::size_t n, bool closed, float length, float phase,
                                        std::vector<float>& out) {
  out.clear();
  if (n == 0) return;
  out.reserve(n);
  const float spacing = length / static_cast<float>(n);
  const float offset = phase * spacing;
  if (closed) {
    for (std::size_t i = 0; i < n; ++i)
      out.push_back(std::fmod(static_cast<float>(i) * spacing + offset, length));
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const float v = static_cast<float>(i) * spacing + offset;
      if (v >= 0.0f && v <= length) out.push_back(v);
    }
    for (std::size_t i = 0; i < n && out.size() < n; ++i) {
      const float v = static_cast<float>(i) * spacing + offset - length;
      if (v >= 0.0f && v <= length) out.push_back(v);
    }
  }
  sort_ascending(out);
}

FrameGraph apply_dotter(const FrameGraph& frame, const DotterParams& params) {
  FrameGraph out;
  apply_dotter_into(frame, params, out);
  return out;
}

void apply_dotter_into(const FrameGraph& frame, const DotterParams& params, FrameGraph& out) {
  const std::size_t dots_total =
      std::isnan(params.count)
          ? 0
          : static_cast<std::size_t>(std::clamp(round_half_away(params.count), 1.0f, 200.0f));
  float phase = std::fmod(params.phase, 1.0f);
  if (phase < 0.0f) phase += 1.0f;
  const float mix = std::clamp(params.path_mix, 0.0f, 1.0f);
  const float path_brightness = std::min(2.0f * mix, 1.0f);
  const float dot_brightness = std::min(2.0f * (1.0f - mix), 1.0f);
  const float angle_limit = 180.0f - std::clamp(params.corner_threshold, 5.0f, 170.0f);

  DotterScratch& scratch = dotter_scratch();
  std::vector<WorkPath>& paths = scratch.paths;
  std::vector<PathPoint>& pool = scratch.pool;
  paths.clear();
  pool.clear();
  std::size_t written = 0;

  // 1. Working paths; single points set aside.
  for (const FrameSegment& seg : frame) {
    if (const auto* s = std::get_if<Stroke>(&seg.value)) {
      paths.push_back(WorkPath{s, 0, 0});
    } else if (const auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
      bool any_lit = false;
      std::size_t begin = pool.size();
      for (const AuthoredPoint& p : run->points) {
        if (p.blanked) {
          if (pool.size() > begin) paths.push_back(WorkPath{nullptr, begin, pool.size()});
          begin = pool.size();
          continue;
        }
        any_lit = true;
        pool.push_back(PathPoint{p.x, p.y, 0.0f, p.r, p.g, p.b});
      }
      if (pool.size() > begin) paths.push_back(WorkPath{nullptr, begin, pool.size()});
      if (!any_lit) {
        pool.push_back(PathPoint{});
        paths.push_back(WorkPath{nullptr, pool.size() - 1, pool.size()});
      }
    } else {
      assign_segment(out, written++, seg);
    }
  }
  const std::size_t count = paths.size();
  if (count == 0) {
    truncate_frame(out, written);
    return;
  }

  // 2. Path data.
  std::vector<PathInfo>& infos = scratch.infos;
  if (infos.size() < count) infos.resize(count);
  float total_length = 0.0f;
  std::size_t usable = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const PathPoint> pts = points_of(paths[i], pool);
    const bool trimmed = paths[i].stroke != nullptr && paths[i].stroke->trimmed;
    PathInfo& info = infos[i];
    compute_arc_lengths_into(pts, info.arc_lengths);
    info.length = info.arc_lengths.back();
    info.closed = is_closed_path(pts, trimmed);
    info.degenerate = pts.size() < 2 || info.length < kEps;
    if (info.degenerate) {
      info.length = 0.0f;
      info.closed = false;
    } else {
      total_length += info.length;
      ++usable;
    }
  }

  // 3. Dots per path.
  std::vector<std::size_t>& dots = scratch.dots;
  dots.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (infos[i].degenerate) dots[i] = 1;
  }
  if (!(total_length < kEps) && usable > 0) {
    const float d = static_cast<float>(dots_total);
    // A path never gets more than the whole total (or its one dot). Only
    // a share spoilt by a path length that is not finite (huge, infinite
    // or NaN coordinates) reaches this limit; it would otherwise be cast
    // to a count without bound.
    const float most = std::max(d, 1.0f);
    std::vector<float>& remainder = scratch.remainder;
    std::vector<std::size_t>& order = scratch.order;
    remainder.assign(count, 0.0f);
    order.clear();
    std::size_t assigned = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (infos[i].degenerate) continue;
      const float share = d * infos[i].length / total_length;
      float base = std::max(std::floor(share), 1.0f);
      if (!(base <= most)) base = most;
      dots[i] = static_cast<std::size_t>(base);
      remainder[i] = share - base;
      assigned += dots[i];
      order.push_back(i);
    }
    sort_by_remainder(order, remainder);
    for (std::size_t i = 0; i < order.size() && assigned < dots_total; ++i) {
      ++dots[order[i]];
      ++assigned;
    }
  }

  // 4 - 8. Dots, path by path.
  std::vector<float>& positions = scratch.positions;
  std::size_t dot_index = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const PathPoint> pts = points_of(paths[i], pool);
    const PathInfo& info = infos[i];
    if (info.degenerate) {
      if (pts.empty()) continue;
      const PathPoint& p = pts.front();
      Rgb8 c{p.r, p.g, p.b};
      if (params.color) c = given_color(*params.color, dot_index);
      ++dot_index;
      assign_segment(out, written++, FrameSegment{FrameSegment::Point{p.x, p.y, c.r, c.g, c.b}});
      continue;
    }
    if (dot_brightness <= 0.0f) continue;
    if (params.corner_mode) {
      corner_positions(pts, info, dots[i], phase, angle_limit, scratch, positions);
    } else {
      compute_uniform_dot_positions_into(dots[i], info.closed, info.length, phase, positions);
    }
    for (float pos : positions) {
      const std::size_t k = dot_index++;
      const Placed at = place(pts, info, pos);
      if (at.r == 0 && at.g == 0 && at.b == 0) continue;
      const Rgb8 chosen = params.color ? given_color(*params.color, k) : Rgb8{at.r, at.g, at.b};
      const Rgb8 lit{dim_truncated(chosen.r, dot_brightness), dim_truncated(chosen.g, dot_brightness),
                     dim_truncated(chosen.b, dot_brightness)};
      const bool chosen_black = chosen.r == 0 && chosen.g == 0 && chosen.b == 0;
      const bool lit_black = lit.r == 0 && lit.g == 0 && lit.b == 0;
      if (lit_black && !chosen_black) continue;
      assign_segment(out, written++, FrameSegment{FrameSegment::Point{at.x, at.y, lit.r, lit.g, lit.b}});
    }
  }

  // 9. The dimmed paths.
  if (path_brightness > 0.0f) {
    for (std::size_t i = 0; i < count; ++i) {
      if (infos[i].degenerate) continue;
      const std::span<const PathPoint> pts = points_of(paths[i], pool);
      Stroke& copy = reuse_stroke(out, written++);
      if (const Stroke* s = paths[i].stroke) {
        copy.trimmed = s->trimmed;
        copy.preordered = s->preordered;
      }
      copy.points.assign(pts.begin(), pts.end());
      for (PathPoint& p : copy.points) {
        p.r = dim_truncated(p.r, path_brightness);
        p.g = dim_truncated(p.g, path_brightness);
        p.b = dim_truncated(p.b, path_brightness);
      }
    }
  }
  truncate_frame(out, written);
}

}  // namespace quorvexia::engine::graph
