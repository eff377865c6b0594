// Cubic Bézier fitting: least-squares control points with fixed end
// tangents, Newton-Raphson reparameterisation, and splitting at the worst
// point until every piece lies within the error bound.
#include "engine/clip/draw_fit.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::engine::clip {

namespace {

Point2 fit_add(Point2 a, Point2 b) { return {a[0] + b[0], a[1] + b[1]}; }
Point2 fit_sub(Point2 a, Point2 b) { return {a[0] - b[0], a[1] - b[1]}; }
Point2 fit_scale(Point2 a, float s) { return {a[0] * s, a[1] * s}; }
float fit_dot(Point2 a, Point2 b) { return a[0] * b[0] + a[1] * b[1]; }
float fit_dist(Point2 a, Point2 b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// The unit vector of `v`, or zero when shorter than 1e-12.
Point2 fit_unit(Point2 v) {
  const float len = std::hypot(v[0], v[1]);
  if (!(len >= 1e-12f)) {
    return {0.0f, 0.0f};
  }
  return {v[0] / len, v[1] / len};
}

Point2 bezier_at(const CubicSegment& s, float u) {
  const float m = 1.0f - u;
  const float b0 = m * m * m;
  const float b1 = 3.0f * u * m * m;
  const float b2 = 3.0f * u * u * m;
  const float b3 = u * u * u;
  return {s.p0[0] * b0 + s.c1[0] * b1 + s.c2[0] * b2 + s.p3[0] * b3,
          s.p0[1] * b0 + s.c1[1] * b1 + s.c2[1] * b2 + s.p3[1] * b3};
}

float error_bound_of(float tolerance) { return tolerance >= 1e-6f ? tolerance : 1e-6f; }

std::vector<Point2> without_repeats(std::span<const Point2> points) {
  std::vector<Point2> kept;
  kept.reserve(points.size());
  for (const Point2& p : points) {
    if (kept.empty() || fit_dist(p, kept.back()) > 1e-9f) {
      kept.push_back(p);
    }
  }
  return kept;
}

// One Newton-Raphson step for the parameter of `p` on `q`.
float newton_step(const CubicSegment& q, Point2 p, float u) {
  const Point2 d0 = fit_scale(fit_sub(q.c1, q.p0), 3.0f);
  const Point2 d1 = fit_scale(fit_sub(q.c2, q.c1), 3.0f);
  const Point2 d2 = fit_scale(fit_sub(q.p3, q.c2), 3.0f);
  const Point2 e0 = fit_scale(fit_sub(d1, d0), 2.0f);
  const Point2 e1 = fit_scale(fit_sub(d2, d1), 2.0f);
  const float m = 1.0f - u;
  const Point2 q1 = fit_add(fit_add(fit_scale(d0, m * m), fit_scale(d1, 2.0f * u * m)), fit_scale(d2, u * u));
  const Point2 q2 = fit_add(fit_scale(e0, m), fit_scale(e1, u));
  const Point2 diff = fit_sub(bezier_at(q, u), p);
  const float numerator = fit_dot(diff, q1);
  const float denominator = fit_dot(q1, q1) + fit_dot(diff, q2);
  if (std::fabs(denominator) < 1e-12f) {
    return u;
  }
  return std::clamp(u - numerator / denominator, 0.0f, 1.0f);
}

}  // namespace

CubicSegment generate_bezier(std::span<const Point2> points, std::span<const float> params, Point2 t1,
                             Point2 t2) {
  const Point2 first = points.front();
  const Point2 last = points.back();
  float c00 = 0.0f, c01 = 0.0f, c11 = 0.0f, x0 = 0.0f, x1 = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float u = params[i];
    const float m = 1.0f - u;
    const float b0 = m * m * m;
    const float b1 = 3.0f * u * m * m;
    const float b2 = 3.0f * u * u * m;
    const float b3 = u * u * u;
    const Point2 a0 = fit_scale(t1, b1);
    const Point2 a1 = fit_scale(t2, b2);
    c00 += fit_dot(a0, a0);
    c01 += fit_dot(a0, a1);
    c11 += fit_dot(a1, a1);
    const Point2 tmp = fit_sub(points[i], fit_add(fit_scale(first, b0 + b1), fit_scale(last, b2 + b3)));
    x0 += fit_dot(a0, tmp);
    x1 += fit_dot(a1, tmp);
  }
  const float det = c00 * c11 - c01 * c01;
  const float chord = fit_dist(first, last);
  float al = chord / 3.0f;
  float ar = chord / 3.0f;
  if (std::fabs(det) >= 1e-12f) {
    al = (c11 * x0 - c01 * x1) / det;
    ar = (c00 * x1 - c01 * x0) / det;
  }
  float reach = 0.0f;
  for (const Point2& p : points) {
    reach = std::max(reach, fit_dist(first, p));
  }
  if (al < 1e-6f * chord || ar < 1e-6f * chord || al > 4.0f * reach || ar > 4.0f * reach) {
    al = ar = chord / 3.0f;
  }
  return {first, fit_add(first, fit_scale(t1, al)), fit_add(last, fit_scale(t2, ar)), last};
}

MaxError compute_max_error(std::span<const Point2> points, const CubicSegment& segment,
                           std::span<const float> params) {
  const std::size_t n = points.size();
  MaxError result{n / 2, 0.0f};
  if (n <= 2) {
    return result;
  }
  float largest = 0.0f;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Point2 d = fit_sub(bezier_at(segment, params[i]), points[i]);
    const float sq = fit_dot(d, d);
    if (sq >= largest) {
      largest = sq;
      result.split = i;
    }
  }
  result.distance = std::sqrt(largest);
  return result;
}

void fit_cubic(std::span<const Point2> points, Point2 t1, Point2 t2, std::vector<CubicSegment>& out,
               float error_bound) {
  const std::size_t n = points.size();
  if (n < 2) {
    return;
  }
  if (n == 2) {
    const float d = fit_dist(points[0], points[1]) / 3.0f;
    out.push_back(
        {points[0], fit_add(points[0], fit_scale(t1, d)), fit_add(points[1], fit_scale(t2, d)), points[1]});
    return;
  }
  std::vector<float> u(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i) {
    u[i] = u[i - 1] + fit_dist(points[i - 1], points[i]);
  }
  if (u.back() > 0.0f) {
    const float total = u.back();
    for (float& v : u) {
      v /= total;
    }
  }
  CubicSegment segment = generate_bezier(points, u, t1, t2);
  MaxError err = compute_max_error(points, segment, u);
  if (err.distance < error_bound) {
    out.push_back(segment);
    return;
  }
  if (err.distance < 4.0f * error_bound) {
    for (int pass = 0; pass < 4; ++pass) {
      for (std::size_t i = 0; i < n; ++i) {
        u[i] = newton_step(segment, points[i], u[i]);
      }
      segment = generate_bezier(points, u, t1, t2);
      err = compute_max_error(points, segment, u);
      if (err.distance < error_bound) {
        out.push_back(segment);
        return;
      }
    }
  }
  const std::size_t split = std::clamp<std::size_t>(err.split, 1, n - 2);
  const Point2 centre = fit_unit(fit_sub(points[split - 1], points[split + 1]));
  fit_cubic(points.subspan(0, split + 1), t1, centre, out, error_bound);
  fit_cubic(points.subspan(split), fit_scale(centre, -1.0f), t2, out, error_bound);
}

std::vector<Anchor> beziers_to_anchors(std::span<const CubicSegment> segments) {
  std::vector<Anchor> anchors;
  if (segments.empty()) {
    return anchors;
  }
  anchors.reserve(segments.size() + 1);
  anchors.push_back({segments[0].p0, segments[0].p0, segments[0].c1});
  for (std::size_t i = 1; i <= segments.size(); ++i) {
    const CubicSegment& prev = segments[i - 1];
    const Point2 out = i < segments.size() ? segments[i].c1 : prev.p3;
    anchors.push_back({prev.p3, prev.c2, out});
  }
  return anchors;
}

std::vector<Anchor> fit_cubic_beziers(std::span<const Point2> points, float tolerance) {
  if (points.empty()) {
    return {};
  }
  const std::vector<Point2> kept = without_repeats(points);
  if (kept.size() < 2) {
    return {Anchor{points[0], points[0], points[0]}};
  }
  const Point2 t1 = fit_unit(fit_sub(kept[1], kept[0]));
  const Point2 t2 = fit_unit(fit_sub(kept[kept.size() - 2], kept.back()));
  std::vector<CubicSegment> segments;
  fit_cubic(kept, t1, t2, segments, error_bound_of(tolerance));
  return beziers_to_anchors(segments);
}

std::vector<Anchor> fit_cubic_beziers_closed(std::span<const Point2> points, float tolerance) {
  std::vector<Point2> kept = without_repeats(points);
  if (kept.size() < 2) {
    return fit_cubic_beziers(kept, tolerance);
  }
  while (kept.size() > 2 && fit_dist(kept.back(), kept.front()) <= 1e-9f) {
    kept.pop_back();
  }
  if (kept.size() == 2 && fit_dist(kept[1], kept[0]) <= 1e-9f) {
    return fit_cubic_beziers(std::span<const Point2>(kept).first(1), tolerance);
  }
  if (kept.size() == 2) {
    return fit_cubic_beziers(kept, tolerance);
  }
  const Point2 t = fit_unit(fit_sub(kept[1], kept.back()));
  kept.push_back(kept.front());
  std::vector<CubicSegment> segments;
  fit_cubic(kept, t, fit_scale(t, -1.0f), segments, error_bound_of(tolerance));
  return beziers_to_anchors(segments);
}

DrawObject fit_freehand(std::uint64_t id, std::span<const Point2> points, std::array<std::uint8_t, 3> color,
                        float tolerance) {
  return DrawObject{id, fit_cubic_beziers(points, tolerance), false, color};
}

DrawObjectList objects_at_eps(std::span<const PointRun> runs, float tolerance) {
  DrawObjectList objects;
  for (const PointRun& run : runs) {
    if (run.points.empty()) {
      continue;
    }
    std::span<const Point2> pts = run.points;
    bool closed = false;
    if (pts.size() >= 3 && fit_dist(pts.front(), pts.back()) < 0.002f) {
      pts = pts.first(pts.size() - 1);
      closed = true;
    }
    std::vector<Anchor> anchors = fit_cubic_beziers(pts, tolerance);
    if (anchors.empty()) {
      continue;
    }
    objects.push_back(DrawObject{objects.size() + 1, std::move(anchors), closed, run.color});
  }
  return objects;
}

BakedDrawing bake_points_to_objects(std::span<const vectorizer::Point> points, std::uint64_t anchor_budget,
                                    float tolerance) {
  std::vector<PointRun> runs;
  PointRun current;
  bool has_color = false;
  const auto end_run = [&] {
    if (!current.points.empty()) {
      runs.push_back(std::move(current));
    }
    current = PointRun{};
    has_color = false;
  };
  for (const vectorizer::Point& p : points) {
    if (p.blank != 0) {
      end_run();
      continue;
    }
    if (!has_color && p.has_color != 0) {
      current.color = {p.r, p.g, p.b};
      has_color = true;
    }
    current.points.push_back({p.x, p.y});
  }
  end_run();
  const auto count_anchors = [](const DrawObjectList& objects) {
    std::uint64_t n = 0;
    for (const DrawObject& o : objects) {
      n += o.anchors.size();
    }
    return n;
  };
  BakedDrawing baked;
  baked.objects = objects_at_eps(runs, tolerance);
  baked.anchor_count = count_anchors(baked.objects);
  if (anchor_budget > 0 && !baked.objects.empty()) {
    for (int refits = 0; baked.anchor_count > anchor_budget && refits < 6; ++refits) {
      tolerance *= 2.0f;
      DrawObjectList refit = objects_at_eps(runs, tolerance);
      baked.coarsened = true;
      if (refit.empty()) {
        break;
      }
      baked.objects = std::move(refit);
      baked.anchor_count = count_anchors(baked.objects);
    }
  }
  return baked;
}

}  // namespace quorvexia::engine::clip
