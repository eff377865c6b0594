// Temporal stabilisation: signatures, matching, alignment and the order check.
#include "engine/vectorizer/temporal.hpp"

#include <algorithm>
#include <cmath>

#include "engine/frame/path_order.hpp"

namespace quorvexia::engine::vectorizer {

namespace {

struct Candidate {
  std::size_t previous = 0;
  float score = 0.0f;
  std::size_t current = 0;
};

bool candidate_less(const Candidate& a, const Candidate& b) {
  if (a.score != b.score) {
    return a.score < b.score;
  }
  if (a.previous != b.previous) {
    return a.previous < b.previous;
  }
  return a.current < b.current;
}

float best_closed_rms(const StrokeSignature& p, const StrokeSignature& c, bool reversed) {
  float best = INFINITY;
  for (std::size_t shift = 0; shift < kLandmarks; ++shift) {
    best = std::min(best, landmark_rms(p, c, reversed, shift));
  }
  return best;
}

float gap(const PathPoint& a, const PathPoint& b) {
  return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

std::optional<Candidate> score_pair(const StrokeSignature& p, std::size_t pi, const StrokeSignature& c,
                                    std::size_t ci) {
  if (p.closed != c.closed) {
    return std::nullopt;
  }
  const float h = std::max(p.diagonal, c.diagonal);
  const float g = std::hypot(c.centroid[0] - p.centroid[0], c.centroid[1] - p.centroid[1]);
  const float centroid_gate = std::clamp(0.35f * h, 0.04f, 0.25f);
  if (g > centroid_gate) {
    return std::nullopt;
  }
  const float m = c.length / p.length;
  if (!(m >= 0.5f && m <= 2.0f)) {
    return std::nullopt;
  }
  if (c.diagonal > 1e-6f && p.diagonal > 1e-6f) {
    const float r = c.diagonal / p.diagonal;
    if (!(r >= 0.5f && r <= 2.0f)) {
      return std::nullopt;
    }
  }
  if (c.closed && std::fabs(c.area) > 1e-4f && std::fabs(p.area) > 1e-4f) {
    const float r = std::fabs(c.area) / std::fabs(p.area);
    if (!(r >= 0.4f && r <= 2.5f)) {
      return std::nullopt;
    }
  }
  float a = 0.0f;
  if (c.closed) {
    a = std::min(best_closed_rms(p, c, false), best_closed_rms(p, c, true));
  } else {
    a = std::min(landmark_rms(p, c, false, 0), landmark_rms(p, c, true, 0));
  }
  const float shape_gate = std::max(0.15f * h, 0.02f);
  if (a > shape_gate) {
    return std::nullopt;
  }
  const float ix = std::max(0.0f, std::min(p.max_x, c.max_x) - std::max(p.min_x, c.min_x));
  const float iy = std::max(0.0f, std::min(p.max_y, c.max_y) - std::max(p.min_y, c.min_y));
  const float inter = ix * iy;
  const float uni =
      (p.max_x - p.min_x) * (p.max_y - p.min_y) + (c.max_x - c.min_x) * (c.max_y - c.min_y) - inter;
  const float iou_term = uni > 1e-6f ? 0.15f * (1.0f - inter / uni) : 0.15f;
  const float score = 0.25f * g / centroid_gate + 0.4f * a / shape_gate +
                      0.2f * std::fabs(std::log(m)) / std::log(2.0f) + iou_term;
  if (score > 0.65f) {
    return std::nullopt;
  }
  return Candidate{pi, score, ci};
}

void align_to(Stroke& stroke, const StrokeSignature& p, const StrokeSignature& c) {
  auto& pts = stroke.points;
  if (!c.closed) {
    const float f = landmark_rms(p, c, false, 0);
    const float r = landmark_rms(p, c, true, 0);
    bool reverse = f > r + 1e-6f;
    if (std::fabs(r - f) <= 1e-6f) {
      const float df = std::hypot(pts.front().x - p.first_point[0], pts.front().y - p.first_point[1]);
      const float dl = std::hypot(pts.back().x - p.first_point[0], pts.back().y - p.first_point[1]);
      reverse = df > dl;
    }
    if (reverse) {
      std::reverse(pts.begin(), pts.end());
    }
    return;
  }
  pts.pop_back();
  bool reverse = false;
  if (std::fabs(p.area) > 1e-4f && std::fabs(c.area) > 1e-4f) {
    reverse = (p.area < 0.0f) != (c.area < 0.0f);
  } else {
    reverse = best_closed_rms(p, c, true) < best_closed_rms(p, c, false);
  }
  if (reverse) {
    std::reverse(pts.begin(), pts.end());
  }
  std::size_t nearest = 0;
  float best = INFINITY;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const float d = std::hypot(pts[i].x - p.first_point[0], pts[i].y - p.first_point[1]);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  std::rotate(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(nearest), pts.end());
  pts.push_back(pts.front());
}

void insert_at_cheapest_gap(PathFrame& frame, Stroke stroke) {
  if (frame.empty()) {
    frame.push_back(std::move(stroke));
    return;
  }
  const std::size_t count = frame.size();
  std::size_t best_k = 0;
  float best_cost = INFINITY;
  for (std::size_t k = 0; k < count; ++k) {
    const PathPoint& prev_end = frame[(k + count - 1) % count].points.back();
    const PathPoint& next_start = frame[k].points.front();
    const float cost = gap(prev_end, stroke.points.front()) + gap(stroke.points.back(), next_start) -
                       gap(prev_end, next_start);
    if (cost < best_cost) {
      best_cost = cost;
      best_k = k;
    }
  }
  frame.insert(frame.begin() + static_cast<std::ptrdiff_t>(best_k), std::move(stroke));
}

bool build_all(const PathFrame& frame, TemporalMemory& out) {
  out.clear();
  for (const Stroke& s : frame) {
    auto sig = build_signature(s);
    if (!sig) {
      out.clear();
      return false;
    }
    out.push_back(*sig);
  }
  return true;
}

}  // namespace

std::optional<StrokeSignature> build_signature(const Stroke& stroke) {
  const auto& pts = stroke.points;
  std::size_t n = pts.size();
  if (n < 2) {
    return std::nullopt;
  }
  for (const PathPoint& p : pts) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      return std::nullopt;
    }
  }
  StrokeSignature s;
  s.closed = n > 2 && std::fabs(pts.front().x - pts.back().x) <= 1e-6f &&
             std::fabs(pts.front().y - pts.back().y) <= 1e-6f;
  if (s.closed) {
    --n;
  }
  float sx = 0.0f, sy = 0.0f;
  s.min_x = s.max_x = pts[0].x;
  s.min_y = s.max_y = pts[0].y;
  for (std::size_t i = 0; i < n; ++i) {
    sx += pts[i].x;
    sy += pts[i].y;
    s.min_x = std::min(s.min_x, pts[i].x);
    s.max_x = std::max(s.max_x, pts[i].x);
    s.min_y = std::min(s.min_y, pts[i].y);
    s.max_y = std::max(s.max_y, pts[i].y);
  }
  s.centroid = {sx / static_cast<float>(n), sy / static_cast<float>(n)};
  s.diagonal = std::hypot(s.max_x - s.min_x, s.max_y - s.min_y);
  const std::size_t segments = s.closed ? n : n - 1;
  const auto seg_len = [&](std::size_t j) {
    const PathPoint& a = pts[j];
    const PathPoint& b = pts[(j + 1) % n];
    return std::hypot(b.x - a.x, b.y - a.y);
  };
  float length = 0.0f;
  for (std::size_t j = 0; j < segments; ++j) {
    length += seg_len(j);
  }
  if (!(length > 1e-6f) || !std::isfinite(length)) {
    return std::nullopt;
  }
  s.length = length;
  const float divisor = s.closed ? 16.0f : 15.0f;
  std::size_t j = 0;
  float walked = 0.0f;  // length before segment j
  for (std::size_t k = 0; k < kLandmarks; ++k) {
    const float target = static_cast<float>(k) * length / divisor;
    while (j + 1 < segments && target > walked + seg_len(j)) {
      walked += seg_len(j);
      ++j;
    }
    const float len = seg_len(j);
    const float t = len > 1e-6f ? std::clamp((target - walked) / len, 0.0f, 1.0f) : 0.0f;
    const PathPoint& a = pts[j];
    const PathPoint& b = pts[(j + 1) % n];
    s.landmarks[k] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    if (!std::isfinite(s.landmarks[k][0]) || !std::isfinite(s.landmarks[k][1])) {
      return std::nullopt;
    }
  }
  if (s.closed) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      const PathPoint& a = pts[i];
      const PathPoint& b = pts[(i + 1) % n];
      sum += a.x * b.y - b.x * a.y;
    }
    s.area = 0.5f * sum;
  }
  s.first_point = {pts[0].x, pts[0].y};
  return s;
}

float landmark_rms(const StrokeSignature& a, const StrokeSignature& b, bool reversed, std::size_t shift) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < kLandmarks; ++i) {
    std::size_t j = (shift + i) % kLandmarks;
    if (reversed) {
      j = b.closed ? (shift + kLandmarks - i % kLandmarks) % kLandmarks : kLandmarks - 1 - i;
    }
    const float dx = (a.landmarks[i][0] - a.centroid[0]) - (b.landmarks[j][0] - b.centroid[0]);
    const float dy = (a.landmarks[i][1] - a.centroid[1]) - (b.landmarks[j][1] - b.centroid[1]);
    sum += dx * dx + dy * dy;
  }
  return std::sqrt(sum / static_cast<float>(kLandmarks));
}

PathFrame stabilize_strokes(PathFrame strokes, TemporalMemory& memory) {
  TemporalMemory current;
  if (!build_all(strokes, current)) {
    memory.clear();
    return strokes;
  }
  // Candidates per current stroke; ambiguous strokes get no match.
  std::vector<Candidate> chosen;
  std::vector<Candidate> candidates;
  for (std::size_t ci = 0; ci < current.size(); ++ci) {
    candidates.clear();
    for (std::size_t pi = 0; pi < memory.size(); ++pi) {
      if (auto c = score_pair(memory[pi], pi, current[ci], ci)) {
        candidates.push_back(*c);
      }
    }
    if (candidates.empty()) {
      continue;
    }
    std::sort(candidates.begin(), candidates.end(), candidate_less);
    if (candidates.size() == 1 || candidates[1].score - candidates[0].score >= 0.08f) {
      chosen.push_back(candidates[0]);
    }
  }
  std::sort(chosen.begin(), chosen.end(), candidate_less);
  std::vector<std::size_t> match_of_previous(memory.size(), SIZE_MAX);
  std::vector<bool> matched(current.size(), false);
  for (const Candidate& c : chosen) {
    if (match_of_previous[c.previous] == SIZE_MAX && !matched[c.current]) {
      match_of_previous[c.previous] = c.current;
      matched[c.current] = true;
    }
  }
  PathFrame result;
  result.reserve(strokes.size());
  for (std::size_t pi = 0; pi < memory.size(); ++pi) {
    const std::size_t ci = match_of_previous[pi];
    if (ci == SIZE_MAX) {
      continue;
    }
    Stroke s = std::move(strokes[ci]);
    align_to(s, memory[pi], current[ci]);
    result.push_back(std::move(s));
  }
  for (std::size_t ci = 0; ci < strokes.size(); ++ci) {
    if (!matched[ci]) {
      insert_at_cheapest_gap(result, std::move(strokes[ci]));
    }
  }
  if (result.size() > 1) {
    PathFrame fresh = nn_with_optional_2opt(result);
    if (memory.empty()) {
      result = std::move(fresh);
    } else {
      const CyclicRouteCost kept = cyclic_route_cost(result);
      const CyclicRouteCost other = cyclic_route_cost(fresh);
      if (kept.jumps > other.jumps || other.total * 1.2f + 0.05f < kept.total) {
        result = std::move(fresh);
      }
    }
  }
  if (!build_all(result, memory)) {
    memory.clear();
  }
  return result;
}

}  // namespace quorvexia::engine::vectorizer
