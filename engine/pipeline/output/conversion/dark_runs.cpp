#include "engine/pipeline/output/conversion/dark_runs.hpp"

#include <algorithm>
#include <cmath>

#include "engine/pipeline/laser_mapping.hpp"
#include "engine/pipeline/transitions.hpp"

namespace quorvexia::engine::pipeline {

namespace {

constexpr float kLoopGapSq = 1e-6f;
constexpr double kMinCutSeconds = 0.001;

bool is_closed_loop(const Stroke& s) {
  if (s.trimmed || s.points.size() < 3) return false;
  const float dx = s.points.back().x - s.points.front().x;
  const float dy = s.points.back().y - s.points.front().y;
  return dx * dx + dy * dy < kLoopGapSq;
}

LaserPoint full_white_at(const PathPoint& p) { return LaserPoint{p.x, p.y, 65535, 65535, 65535, 65535}; }

double hop(const PathPoint& a, const PathPoint& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void push_piece(const Stroke& stroke, std::span<const std::size_t> indices, PathFrame& out,
                StrokeStore* store) {
  if (indices.size() < 2) return;
  Stroke piece = take_stroke(store);
  piece.points.reserve(indices.size());
  for (std::size_t i : indices) piece.points.push_back(stroke.points[i]);
  piece.trimmed = true;
  piece.preordered = stroke.preordered;
  out.push_back(std::move(piece));
}

bool DarkRuns::is_dark(const PathPoint& p) const {
  float reduction = 0.0f;
  if (!laser_.blind_zones.empty()) {
    reduction =
        blind_zone_reduction_at_mapped_point(laser_.blind_zones, (p.x + 1.0f) / 2.0f, (p.y + 1.0f) / 2.0f)
            .reduction;
  }
  return color_.is_dark(pack_rgb(p.r, p.g, p.b), (1.0f - reduction) * brightness_);
}

bool DarkRuns::worth_cutting(const Stroke& stroke, std::span<const std::size_t> run, double& length) const {
  length = 0.0;
  for (std::size_t k = 1; k < run.size(); ++k)
    length += hop(stroke.points[run[k - 1]], stroke.points[run[k]]);
  const auto count = transition_point_count(
      full_white_at(stroke.points[run.front()]), full_white_at(stroke.points[run.back()]),
      transition_.travel_dwells, transition_.peak_velocity, transition_.pps);
  const double c = count ? static_cast<double>(*count) : 0.0;
  const double seconds = std::max(2.0 * c / std::max<double>(transition_.pps, 1.0), kMinCutSeconds);
  return length >= seconds * scan_speed_;
}

void DarkRuns::push_split(const Stroke& stroke, std::span<const std::size_t> ix, PathFrame& out) const {
  const std::size_t q = ix.size();
  std::size_t a = 0;
  std::size_t i = 1;
  while (i < q) {
    if (!dark_[ix[i]]) {
      ++i;
      continue;
    }
    std::size_t j = 1;
    while (i + j < q && dark_[ix[i + j]]) ++j;
    if (i + j == q) break;  // a trailing dark stretch is never cut
    double length = 0.0;
    if (worth_cutting(stroke, ix.subspan(i, j), length)) {
      push_piece(stroke, ix.subspan(a, i - a + 1), out, store_);
      a = i + j - 1;
    }
    i += j;
  }
  push_piece(stroke, ix.subspan(a), out, store_);
}

void DarkRuns::push_lit(const Stroke& stroke, PathFrame& out) {
  if (!cut(stroke, out)) return;
  if (store_) {
    out.push_back(store_->copy_of(stroke));
  } else {
    out.push_back(stroke);
  }
}

void DarkRuns::push_lit(Stroke&& stroke, PathFrame& out) {
  if (cut(stroke, out)) {
    out.push_back(std::move(stroke));
  } else if (store_) {
    store_->give_back(std::move(stroke));
  }
}

bool DarkRuns::cut(const Stroke& stroke, PathFrame& out) {
  const std::size_t n = stroke.points.size();
  dark_.resize(n);
  std::size_t dark_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    dark_[i] = is_dark(stroke.points[i]) ? 1 : 0;
    dark_count += dark_[i];
  }
  if (dark_count == 0) return true;
  if (dark_count == n) return false;

  indices_.clear();
  if (is_closed_loop(stroke)) {
    const std::size_t w = n - 1;  // distinct points; the last repeats the first
    std::size_t first_lit = w;
    for (std::size_t i = 0; i < w; ++i) {
      if (!dark_[i]) {
        first_lit = i;
        break;
      }
    }
    if (first_lit == w) return true;
    bool found = false;
    std::size_t best_start = 0;
    std::size_t best_len = 0;
    double best_length = 0.0;
    std::vector<std::size_t>& run = indices_;  // working storage until the sequence is built
    std::size_t k = 0;
    while (k < w) {
      const std::size_t p = (first_lit + k) % w;
      if (!dark_[p]) {
        ++k;
        continue;
      }
      run.clear();
      while (k < w && dark_[(first_lit + k) % w]) run.push_back((first_lit + k++) % w);
      double length = 0.0;
      if (worth_cutting(stroke, run, length) && (!found || length > best_length)) {
        found = true;
        best_start = run.front();
        best_len = run.size();
        best_length = length;
      }
    }
    if (!found) return true;
    indices_.clear();
    for (std::size_t j = 0; j < w - best_len + 2; ++j)
      indices_.push_back((best_start + best_len - 1 + j) % w);
  } else {
    std::size_t f = 0;
    while (dark_[f]) ++f;
    std::size_t l = n - 1;
    while (dark_[l]) --l;
    for (std::size_t i = f > 0 ? f - 1 : 0; i <= std::min(l + 1, n - 1); ++i) indices_.push_back(i);
  }
  push_split(stroke, indices_, out);
  return false;
}

}  // namespace quorvexia::engine::pipeline
