// Curve smoothing of vectorizer paths through the drawing curve fitter.
#include "engine/vectorizer/curve_fit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/clip/draw_fit.hpp"
#include "engine/input/bezier.hpp"

namespace quorvexia::engine::vectorizer {

namespace {

constexpr float kFitTolerance = 0.005f;
constexpr float kFlattenTolerance = 0.001f;
constexpr float kSharpTurn = 1.0471976f;  // 60°

}  // namespace

bool has_sharp_corner(std::span<const Point> points, bool closed) {
  const std::size_t n = points.size();
  const auto turns_sharply = [&](std::size_t prev, std::size_t at, std::size_t next) {
    const float d1x = points[at].x - points[prev].x;
    const float d1y = points[at].y - points[prev].y;
    const float d2x = points[next].x - points[at].x;
    const float d2y = points[next].y - points[at].y;
    const float l1 = d1x * d1x + d1y * d1y;
    const float l2 = d2x * d2x + d2y * d2y;
    if (!(l1 > 1e-12f) || !(l2 > 1e-12f)) {
      return false;
    }
    const double c = (static_cast<double>(d1x) * d2x + static_cast<double>(d1y) * d2y) /
                     (std::sqrt(static_cast<double>(l1)) * std::sqrt(static_cast<double>(l2)));
    return std::acos(std::clamp(c, -1.0, 1.0)) >= kSharpTurn;
  };
  if (closed) {
    for (std::size_t i = 0; i < n; ++i) {
      if (turns_sharply((i + n - 1) % n, i, (i + 1) % n)) {
        return true;
      }
    }
    return false;
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (turns_sharply(i - 1, i, i + 1)) {
      return true;
    }
  }
  return false;
}

void smooth_path_curves_into(std::span<const Point> points, bool closed, CurveFitScratch& scratch,
                             std::vector<Point>& out) {
  out.clear();
  if (points.size() <= 2 || has_sharp_corner(points, closed)) {
    out.assign(points.begin(), points.end());
    return;
  }
  auto& in = scratch.input;
  in.clear();
  for (const Point& p : points) {
    in.push_back({p.x, p.y});
  }
  if (closed) {
    while (in.size() > 3 && std::hypot(in.back()[0] - in[0][0], in.back()[1] - in[0][1]) < 0.002f) {
      in.pop_back();
    }
  }
  const std::vector<clip::Anchor> anchors =
      closed ? clip::fit_cubic_beziers_closed(in, kFitTolerance) : clip::fit_cubic_beziers(in, kFitTolerance);
  if (anchors.size() < 2) {
    out.assign(points.begin(), points.end());
    return;
  }
  auto& flat = scratch.flattened;
  flat.clear();
  const auto v = [](clip::Point2 p) { return input::Vec2{p[0], p[1]}; };
  flat.push_back(v(anchors[0].point));
  for (std::size_t i = 0; i + 1 < anchors.size(); ++i) {
    const clip::Anchor& a = anchors[i];
    const clip::Anchor& b = anchors[i + 1];
    input::flatten_cubic(flat, v(a.point), v(a.out_handle), v(b.in_handle), v(b.point), kFlattenTolerance);
  }
  if (closed && flat.size() > 1) {
    const input::Vec2 d = flat.back() - flat.front();
    if (d.x * d.x + d.y * d.y < 1e-10f) {
      flat.pop_back();
    }
  }
  for (const input::Vec2& p : flat) {
    out.push_back(Point::at(p.x, p.y));
  }
}

}  // namespace quorvexia::engine::vectorizer
