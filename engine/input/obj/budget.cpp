#include "engine/input/obj/budget.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/clip/shape_settings.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::input::obj {

namespace {

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a * (1.0f - t) + b * t; }

}  // namespace

float polyline_length(std::span<const Vec3> points) {
  float total = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i) total += length(points[i] - points[i - 1]);
  return total;
}

void cumulative_lengths(std::span<const Vec3> points, std::vector<float>& out) {
  out.clear();
  if (points.empty()) return;
  out.push_back(0.0f);
  for (std::size_t i = 1; i < points.size(); ++i)
    out.push_back(out.back() + length(points[i] - points[i - 1]));
}

std::pair<Vec3, std::size_t> point_at_arc_length(std::span<const Vec3> points,
                                                 std::span<const float> cumulative, float s) {
  const std::size_t n = points.size();
  const std::size_t last_segment = n >= 2 ? n - 2 : 0;
  const float total = cumulative.empty() ? 0.0f : cumulative.back();
  s = std::clamp(s, 0.0f, total);
  if (n < 2) return {n == 0 ? Vec3{} : points.back(), last_segment};
  for (std::size_t i = 1; i < cumulative.size(); ++i) {
    if (s <= cumulative[i]) {
      const float seg = cumulative[i] - cumulative[i - 1];
      const float t = seg <= 1e-10f ? 0.0f : (s - cumulative[i - 1]) / seg;
      return {lerp(points[i - 1], points[i], t), i - 1};
    }
  }
  return {points.back(), last_segment};
}

std::vector<std::size_t> allocate_point_budget(std::span<const float> lengths, std::size_t budget) {
  const std::size_t m = lengths.size();
  std::vector<std::size_t> counts(m, 0);
  std::vector<std::size_t> order(m);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return lengths[a] > lengths[b]; });
  const std::size_t k = std::min(budget / 2, m);
  for (std::size_t i = 0; i < k; ++i) counts[order[i]] = 2;
  const std::size_t rest = budget - 2 * k;
  if (rest == 0 || m == 0) return counts;
  float lk = 0.0f;
  for (std::size_t i = 0; i < k; ++i) lk += lengths[order[i]];
  if (lk <= 1e-10f) {
    counts[order[0]] += rest;
    return counts;
  }
  std::vector<std::pair<std::size_t, float>> remainders;
  remainders.reserve(k);
  std::size_t assigned = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const std::size_t idx = order[i];
    const float share = (lengths[idx] / lk) * static_cast<float>(rest);
    const std::size_t whole = saturating_cast<std::size_t>(std::floor(share));
    counts[idx] += whole;
    remainders.emplace_back(idx, share - static_cast<float>(whole));
    assigned += whole;
  }
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  const std::size_t leftover = rest > assigned ? rest - assigned : 0;
  for (std::size_t c = 0; c < leftover && k > 0; ++c) ++counts[remainders[c % k].first];
  return counts;
}

std::vector<Vec3> resample_polyline(std::span<const Vec3> points, std::size_t count) {
  std::vector<float> table;
  cumulative_lengths(points, table);
  if (points.size() < 2 || count < 2) return {};
  const float total = table.back();
  if (total < 1e-10f) return {};
  const float spacing = total / static_cast<float>(count - 1);
  std::vector<Vec3> out;
  out.reserve(count);
  std::size_t i = 1;
  for (std::size_t j = 0; j < count; ++j) {
    const float s = j + 1 == count ? total : static_cast<float>(j) * spacing;
    while (i < table.size() && !(s <= table[i])) ++i;
    if (i == table.size()) {
      out.push_back(points.back());
      continue;
    }
    const float seg = table[i] - table[i - 1];
    const float t = seg <= 1e-10f ? 0.0f : (s - table[i - 1]) / seg;
    out.push_back(lerp(points[i - 1], points[i], t));
  }
  return out;
}

PathFrame budget_and_resample(const std::vector<Polyline3>& polylines, clip::ResolutionSetting level) {
  std::vector<std::size_t> kept;
  std::vector<float> lengths;
  for (std::size_t i = 0; i < polylines.size(); ++i) {
    if (polylines[i].size() < 2) continue;
    const float len = polyline_length(polylines[i]);
    if (!(len > 1e-10f)) continue;
    kept.push_back(i);
    lengths.push_back(len);
  }
  PathFrame out;
  if (kept.empty()) return out;
  float total = 0.0f;
  for (float l : lengths) total += l;
  const std::vector<std::size_t> counts = allocate_point_budget(lengths, clip::point_count(level, total));
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (counts[k] < 2) continue;
    const std::vector<Vec3> points = resample_polyline(polylines[kept[k]], counts[k]);
    if (points.empty()) continue;
    Stroke stroke;
    stroke.points.reserve(points.size());
    for (Vec3 p : points) stroke.points.push_back(PathPoint{p.x, p.y, p.z, 255, 255, 255});
    out.push_back(std::move(stroke));
  }
  return out;
}

}  // namespace quorvexia::engine::input::obj
