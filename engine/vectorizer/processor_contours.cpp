// Contour mode: tracing the prepared image, sharing the point budget among
// the outlines, shaping, ordering and colouring the paths, building strokes
// and stabilising them against the previous frame.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/util/numeric.hpp"
#include "engine/vectorizer/processor.hpp"

namespace quorvexia::engine::vectorizer {

namespace {

using ContourClock = std::chrono::steady_clock;

constexpr float kTinyLength = 1.1920929e-7f;
constexpr std::size_t kMaxStabilizedStrokes = 128;
constexpr std::size_t kMaxStabilizedPoints = 8192;

std::vector<Point> take_buffer(std::vector<std::vector<Point>>& pool) {
  if (pool.empty()) {
    return {};
  }
  std::vector<Point> b = std::move(pool.back());
  pool.pop_back();
  b.clear();
  return b;
}

void give_back(std::vector<std::vector<Point>>& pool, std::vector<Point>&& b) {
  b.clear();
  pool.push_back(std::move(b));
}

float dist(const Point& a, const Point& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The byte at `index`, clamped into the buffer: a packed 4:2:2 picture of odd
// width has no complete pair for its last pixel.
std::uint8_t byte_at(std::span<const std::uint8_t> bytes, std::size_t index) {
  return bytes[std::min(index, bytes.size() - 1)];
}

void color_from_picture(const Picture& picture, std::span<const std::uint8_t> pixels, std::size_t col,
                        std::size_t row, Point& p) {
  const std::size_t w = picture.width;
  std::uint8_t r = 0, g = 0, b = 0;
  if (picture.format == PixelFormat::Rgba || picture.format == PixelFormat::Bgra) {
    const std::uint8_t* px = pixels.data() + (row * w + col) * 4;
    const bool rgba = picture.format == PixelFormat::Rgba;
    r = px[rgba ? 0 : 2];
    g = px[1];
    b = px[rgba ? 2 : 0];
  } else {
    const std::size_t pair = row * w * 2 + (col / 2) * 4;
    const float y = static_cast<float>(byte_at(pixels, pair + ((col % 2) == 0 ? 1 : 3))) - 16.0f;
    const float u = static_cast<float>(byte_at(pixels, pair)) - 128.0f;
    const float v = static_cast<float>(byte_at(pixels, pair + 2)) - 128.0f;
    r = truncated_channel(1.164f * y + 1.596f * v);
    g = truncated_channel(1.164f * y - 0.813f * v - 0.392f * u);
    b = truncated_channel(1.164f * y + 2.017f * u);
  }
  p.has_color = 1;
  p.r = r;
  p.g = g;
  p.b = b;
}

}  // namespace

std::size_t contour_point_budget(std::size_t length, std::size_t total, std::uint64_t target_points) {
  if (total == 0) {
    return static_cast<std::size_t>(target_points);
  }
  const float share =
      static_cast<float>(length) / static_cast<float>(total) * static_cast<float>(target_points);
  std::size_t budget = 0;
  if (share >= static_cast<float>(std::numeric_limits<std::size_t>::max())) {
    budget = std::numeric_limits<std::size_t>::max();
  } else if (share > 0.0f) {
    budget = static_cast<std::size_t>(share);
  }
  return std::max<std::size_t>(budget, 2);
}

void resample_path_into(std::span<const Point> points, bool closed, std::size_t budget,
                        std::vector<Point>& out) {
  out.clear();
  const std::size_t m = points.size();
  if (budget <= 1 || m == 0) {
    out.assign(points.begin(), points.end());
    return;
  }
  const std::size_t segments = closed ? m : m - 1;
  const auto seg_len = [&](std::size_t j) { return dist(points[j], points[(j + 1) % m]); };
  float total = 0.0f;
  for (std::size_t j = 0; j < segments; ++j) {
    total += seg_len(j);
  }
  if (total <= kTinyLength) {
    out.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(std::min(budget, m)));
    return;
  }
  const float step = closed ? total / static_cast<float>(budget) : total / static_cast<float>(budget - 1);
  std::size_t j = 0;
  float before = 0.0f;
  for (std::size_t k = 0; k < budget; ++k) {
    float d = static_cast<float>(k) * step;
    if (std::isnan(d) || d > total) {
      d = total;
    }
    while (j + 1 < segments && before + seg_len(j) < d) {
      before += seg_len(j);
      ++j;
    }
    const float len = seg_len(j);
    const float t = len > kTinyLength ? (d - before) / len : 0.0f;
    const Point& a = points[j];
    const Point& b = points[(j + 1) % m];
    out.push_back(Point::at(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
  }
}

void sample_path_colors(std::vector<OrderedPath>& paths, std::span<const std::uint8_t> image,
                        const Picture& picture, float sx, float sy) {
  const std::size_t w = picture.width;
  const std::size_t h = picture.height;
  const std::span<const std::uint8_t> pixels =
      picture.pixels ? std::span<const std::uint8_t>(*picture.pixels) : std::span<const std::uint8_t>();
  if (w == 0 || h == 0 || image.size() < w * h || pixels.size() < w * h * bytes_per_pixel(picture.format)) {
    return;
  }
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  const auto clamp_px = [](float v, std::size_t limit) {
    const float r = std::round(v);
    if (!(r > 0.0f)) {
      return std::size_t{0};
    }
    return std::min(static_cast<std::size_t>(r), limit - 1);
  };
  for (OrderedPath& path : paths) {
    auto& pts = path.points;
    const std::size_t len = pts.size();
    if (len < 2) {
      continue;
    }
    const auto px_of = [&](const Point& p) {
      return std::pair<float, float>{(p.x / sx + 1.0f) * 0.5f * fw, (p.y / sy + 1.0f) * 0.5f * fh};
    };
    const bool wraps = path.closed && len > 2;
    std::size_t n = len;
    if (wraps) {
      const auto [ax, ay] = px_of(pts.front());
      const auto [bx, by] = px_of(pts.back());
      if ((ax - bx) * (ax - bx) + (ay - by) * (ay - by) < 1e-8f) {
        n = len - 1;
      }
    }
    for (std::size_t j = 0; j < len; ++j) {
      std::size_t prev = 0;
      std::size_t next = 0;
      if (wraps) {
        if (j >= n) {
          prev = n - 1;
          next = 0;
        } else {
          prev = j == 0 ? n - 1 : j - 1;
          next = j + 1 == n ? 0 : j + 1;
        }
      } else if (j == 0) {
        prev = 0;
        next = 1;
      } else {
        prev = j - 1;
        next = j + 1 < len ? j + 1 : j;
      }
      const auto [px, py] = px_of(pts[j]);
      const auto [ax, ay] = px_of(pts[prev]);
      const auto [bx, by] = px_of(pts[next]);
      const float tx = bx - ax;
      const float ty = by - ay;
      const float tl = std::hypot(tx, ty);
      if (!(tl > kTinyLength)) {
        pts[j].has_color = 0;
        continue;
      }
      const float nx = -ty / tl;
      const float ny = tx / tl;
      std::size_t best_c = clamp_px(px, w);
      std::size_t best_r = clamp_px(py, h);
      std::uint8_t best_v = image[best_r * w + best_c];
      for (int k = 1; k <= 4; ++k) {
        for (const float sign : {-1.0f, 1.0f}) {
          const std::size_t c = clamp_px(px + sign * static_cast<float>(k) * nx, w);
          const std::size_t r = clamp_px(py + sign * static_cast<float>(k) * ny, h);
          const std::uint8_t v = image[r * w + c];
          if (v > best_v) {
            best_v = v;
            best_c = c;
            best_r = r;
          }
        }
      }
      color_from_picture(picture, pixels, best_c, best_r, pts[j]);
    }
  }
}

void smooth_path_colors(std::vector<Point>& path, bool closed, std::uint8_t passes) {
  const std::size_t len = path.size();
  if (passes == 0 || len < 3) {
    return;
  }
  std::size_t n = len;
  bool repeat_last = false;
  if (closed && len > 3) {
    const float dx = path.front().x - path.back().x;
    const float dy = path.front().y - path.back().y;
    if (dx * dx + dy * dy < 1e-8f) {
      n = len - 1;
      repeat_last = true;
    }
  }
  std::vector<Point> before;
  for (std::uint8_t pass = 0; pass < passes; ++pass) {
    before.assign(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
    const std::size_t first = closed ? 0 : 1;
    const std::size_t last = closed ? n : n - 1;
    for (std::size_t i = first; i < last; ++i) {
      const Point& a = before[(i + n - 1) % n];
      const Point& b = before[i];
      const Point& c = before[(i + 1) % n];
      if (a.has_color == 0 || b.has_color == 0 || c.has_color == 0) {
        continue;
      }
      path[i].r = static_cast<std::uint8_t>((a.r + b.r + c.r) / 3);
      path[i].g = static_cast<std::uint8_t>((a.g + b.g + c.g) / 3);
      path[i].b = static_cast<std::uint8_t>((a.b + b.b + c.b) / 3);
    }
    if (repeat_last) {
      path[len - 1].has_color = path[0].has_color;
      path[len - 1].r = path[0].r;
      path[len - 1].g = path[0].g;
      path[len - 1].b = path[0].b;
    }
  }
}

PathFrame process_contour_mode_to_path_frame(std::span<const std::uint8_t> image, const Picture& picture,
                                             const VectorizationParams& params, std::uint64_t target_points,
                                             ProcessorState& state, StageTimings& timings) {
  const std::uint32_t width = picture.width;
  const std::uint32_t height = picture.height;
  const std::uint8_t threshold = truncated_channel(params.threshold);

  auto t0 = ContourClock::now();
  extract_contours_into(image, width, height, threshold, state.tracer, state.contours);
  timings.contours = ContourClock::now() - t0;

  float sx = 1.0f;
  float sy = 1.0f;
  if (params.aspect_ratio == AspectRatio::Contain && height > 0) {
    const float a = static_cast<float>(width) / static_cast<float>(height);
    if (a > 1.0f) {
      sy = 1.0f / a;
    } else {
      sx = a;
    }
  }
  const bool scaled = sx != 1.0f || sy != 1.0f;
  const std::uint64_t min_points = params.min_path_points;

  std::size_t total = 0;
  for (const Contour& c : state.contours) {
    if (c.points.size() >= min_points) {
      total += c.points.size();
    }
  }

  t0 = ContourClock::now();
  auto& paths = state.paths;
  for (OrderedPath& p : paths) {
    give_back(state.pool, std::move(p.points));
  }
  paths.clear();
  for (Contour& contour : state.contours) {
    if (scaled) {
      for (Point& p : contour.points) {
        p.x *= sx;
        p.y *= sy;
      }
    }
    if (contour.points.size() < min_points) {
      continue;
    }
    const std::size_t budget = contour_point_budget(contour.points.size(), total, target_points);
    std::vector<Point> simplified = take_buffer(state.pool);
    simplify_to_count_into(contour.points, budget, state.simplifier, simplified);
    if (params.smooth_iterations > 0) {
      smooth_path_inplace(simplified, params.smooth_iterations, contour.closed, state.smoother);
    }
    if (simplified.size() < min_points) {
      give_back(state.pool, std::move(simplified));
      continue;
    }
    std::vector<Point> fitted = take_buffer(state.pool);
    smooth_path_curves_into(simplified, contour.closed, state.curve_fit, fitted);
    if (fitted.size() > budget) {
      std::vector<Point> resampled = take_buffer(state.pool);
      resample_path_into(fitted, contour.closed, budget, resampled);
      std::swap(fitted, resampled);
      give_back(state.pool, std::move(resampled));
    }
    if (fitted.size() >= min_points) {
      paths.push_back(OrderedPath{std::move(fitted), contour.closed});
      give_back(state.pool, std::move(simplified));
    } else {
      paths.push_back(OrderedPath{std::move(simplified), contour.closed});
      give_back(state.pool, std::move(fitted));
    }
  }
  timings.simplify_smooth = ContourClock::now() - t0;

  t0 = ContourClock::now();
  if (paths.size() >= 2) {
    Point cursor = Point::at(0.5f, 0.5f);
    order_paths_nearest_neighbor(paths, cursor);
  }
  timings.order = ContourClock::now() - t0;

  sample_path_colors(paths, image, picture, sx, sy);
  for (OrderedPath& p : paths) {
    smooth_path_colors(p.points, p.closed, params.color_smoothing);
  }

  PathFrame strokes;
  strokes.reserve(paths.size());
  std::size_t point_total = 0;
  for (OrderedPath& p : paths) {
    Stroke s;
    s.points.reserve(p.points.size() + 1);
    for (const Point& q : p.points) {
      PathPoint pp{q.x, q.y, 0.0f, 255, 255, 255};
      if (q.has_color != 0) {
        pp.r = q.r;
        pp.g = q.g;
        pp.b = q.b;
      }
      s.points.push_back(pp);
    }
    if (p.closed && !s.points.empty()) {
      s.points.push_back(s.points.front());
    }
    point_total += s.points.size();
    strokes.push_back(std::move(s));
    give_back(state.pool, std::move(p.points));
  }
  paths.clear();

  t0 = ContourClock::now();
  if (!strokes.empty() && strokes.size() <= kMaxStabilizedStrokes && point_total <= kMaxStabilizedPoints) {
    strokes = stabilize_strokes(std::move(strokes), state.temporal);
  } else {
    state.temporal.clear();
  }
  timings.order += ContourClock::now() - t0;
  return strokes;
}

}  // namespace quorvexia::engine::vectorizer
