// Simplification, smoothing and ordering of vectorizer paths.
#include "engine/vectorizer/simplify.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::engine::vectorizer {

namespace {

float squared_to_segment(const Point& p, const Point& a, const Point& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  if (len2 < 1e-10f) {
    const float ex = p.x - a.x;
    const float ey = p.y - a.y;
    return ex * ex + ey * ey;
  }
  const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f);
  const float ex = p.x - (a.x + t * dx);
  const float ey = p.y - (a.y + t * dy);
  return ex * ex + ey * ey;
}

Point averaged(const Point& a, const Point& b, const Point& c) {
  return Point::at(0.25f * a.x + 0.5f * b.x + 0.25f * c.x, 0.25f * a.y + 0.5f * b.y + 0.25f * c.y);
}

}  // namespace

void rdp_simplify_into(std::span<const Point> points, SimplifyScratch& scratch, std::vector<Point>& out,
                       float tolerance) {
  out.clear();
  const std::size_t n = points.size();
  if (n < 3) {
    out.assign(points.begin(), points.end());
    return;
  }
  scratch.keep.assign(n, false);
  scratch.keep[0] = true;
  scratch.keep[n - 1] = true;
  scratch.ranges.clear();
  scratch.ranges.emplace_back(0, n - 1);
  const float tol2 = tolerance * tolerance;
  while (!scratch.ranges.empty()) {
    auto& [a, b] = scratch.ranges.back();
    if (b <= a + 1) {
      scratch.ranges.pop_back();
      continue;
    }
    float best = -1.0f;
    std::size_t k = a + 1;
    for (std::size_t i = a + 1; i < b; ++i) {
      const float d = squared_to_segment(points[i], points[a], points[b]);
      if (d > best) {
        best = d;
        k = i;
      }
    }
    if (best > tol2) {
      scratch.keep[k] = true;
      const std::size_t end = b;
      b = k;
      scratch.ranges.emplace_back(k, end);
    } else {
      scratch.ranges.pop_back();
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (scratch.keep[i]) {
      out.push_back(points[i]);
    }
  }
}

void simplify_to_count_into(std::span<const Point> points, std::size_t target, SimplifyScratch& scratch,
                            std::vector<Point>& out) {
  if (points.size() <= target) {
    out.assign(points.begin(), points.end());
    return;
  }
  rdp_simplify_into(points, scratch, out, 1.0f);
  float lo = 0.0f;
  float hi = 1.0f;
  for (int step = 0; step < 20; ++step) {
    const float mid = (lo + hi) * 0.5f;
    std::vector<Point> trial = std::move(scratch.spare);
    rdp_simplify_into(points, scratch, trial, mid);
    const std::size_t got = trial.size();
    if (got <= target) {
      std::swap(out, trial);
      hi = mid;
    } else {
      lo = mid;
    }
    scratch.spare = std::move(trial);
    if (got == target) {
      break;
    }
  }
}

void smooth_path_inplace(std::vector<Point>& path, std::uint8_t passes, bool closed,
                         std::vector<Point>& scratch) {
  const std::size_t n = path.size();
  if (passes == 0 || n < 3) {
    return;
  }
  for (std::uint8_t pass = 0; pass < passes; ++pass) {
    scratch.resize(n);
    if (closed) {
      for (std::size_t i = 0; i < n; ++i) {
        scratch[i] = averaged(path[(i + n - 1) % n], path[i], path[(i + 1) % n]);
      }
    } else {
      scratch[0] = path[0];
      scratch[n - 1] = path[n - 1];
      for (std::size_t i = 1; i + 1 < n; ++i) {
        scratch[i] = averaged(path[i - 1], path[i], path[i + 1]);
      }
    }
    std::swap(path, scratch);
  }
}

void order_paths_nearest_neighbor(std::vector<OrderedPath>& paths, Point& cursor) {
  if (paths.size() < 2) {
    return;
  }
  std::vector<OrderedPath> remaining = std::move(paths);
  paths.clear();
  paths.reserve(remaining.size());
  while (!remaining.empty()) {
    std::size_t best = 0;
    bool best_is_last = false;
    float best_d = INFINITY;
    bool found = false;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
      const auto& pts = remaining[i].points;
      if (pts.empty()) {
        continue;
      }
      const auto dist = [&](const Point& p) {
        const float dx = p.x - cursor.x;
        const float dy = p.y - cursor.y;
        return dx * dx + dy * dy;
      };
      const float df = dist(pts.front());
      if (!found || df < best_d) {
        best = i;
        best_d = df;
        best_is_last = false;
        found = true;
      }
      const float dl = dist(pts.back());
      if (dl < best_d) {
        best = i;
        best_d = dl;
        best_is_last = true;
      }
    }
    OrderedPath chosen = std::move(remaining[best]);
    if (best != remaining.size() - 1) {
      remaining[best] = std::move(remaining.back());
    }
    remaining.pop_back();
    if (found) {
      if (best_is_last) {
        std::reverse(chosen.points.begin(), chosen.points.end());
      }
      cursor = chosen.points.back();
    }
    paths.push_back(std::move(chosen));
  }
}

PointFrame PointFrame::with_scaled_colors(float factor) const {
  if (!(factor < 1.0f)) {
    return *this;
  }
  factor = std::max(factor, 0.0f);
  auto scaled = std::make_shared<std::vector<Point>>(*points_);
  for (Point& p : *scaled) {
    if (p.has_color != 0) {
      const auto scale = [factor](std::uint8_t c) {
        return static_cast<std::uint8_t>(
            std::clamp(std::round(static_cast<float>(c) * factor), 0.0f, 255.0f));
      };
      p.r = scale(p.r);
      p.g = scale(p.g);
      p.b = scale(p.b);
    }
  }
  return PointFrame(std::move(scaled));
}

}  // namespace quorvexia::engine::vectorizer
