// Point budget shares of drawings.
#include "engine/clip_handler/draw_budget.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

bool is_visible(const clip::DrawObject& o) {
  return !o.anchors.empty() && std::max({o.color[0], o.color[1], o.color[2]}) > 0;
}

float polyline_length(std::span<const clip::Point2> pts) {
  float length = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    length += std::hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]);
  }
  return length;
}

std::uint32_t saturating_u32(float v) {
  if (!(v > 0.0f)) {
    return 0;
  }
  if (v >= 4294967295.0f) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace

VisibleObjects visible_objects(std::span<const clip::DrawObject> objects) {
  VisibleObjects out;
  std::vector<clip::Point2> flat;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const clip::DrawObject& o = objects[i];
    o.flatten_into(kDrawFlattenSamples, flat);
    if (flat.empty() || !is_visible(o)) {
      continue;
    }
    VisibleObjects::Polyline line{i, {}};
    line.points.reserve(flat.size());
    for (const clip::Point2& p : flat) {
      line.points.push_back(vectorizer::Point::at(p[0], p[1]));
    }
    const float length = polyline_length(flat);
    out.polylines.push_back(std::move(line));
    out.lengths.push_back(length);
    out.min_points.push_back(length <= 0.0f ? 1u : (o.closed ? 4u : 2u));
  }
  return out;
}

DrawWeight draw_weight(std::span<const clip::DrawObject> objects) {
  const VisibleObjects v = visible_objects(objects);
  DrawWeight w;
  for (std::size_t i = 0; i < v.lengths.size(); ++i) {
    w.min_points += v.min_points[i];
    w.length += v.lengths[i];
  }
  return w;
}

DrawCentroids DrawCentroids::of(std::span<const clip::DrawObject> objects) {
  DrawCentroids out;
  out.centroids.reserve(objects.size());
  float sx = 0.0f;
  float sy = 0.0f;
  std::size_t present = 0;
  std::vector<clip::Point2> flat;
  for (const clip::DrawObject& o : objects) {
    std::optional<clip::Point2> c;
    if (is_visible(o)) {
      o.flatten_into(kDrawFlattenSamples, flat);
      const bool finite = std::all_of(flat.begin(), flat.end(), [](const clip::Point2& p) {
        return std::isfinite(p[0]) && std::isfinite(p[1]);
      });
      if (!flat.empty() && finite) {
        if (flat.size() == 1) {
          c = flat[0];
        } else if (const float length = polyline_length(flat); length >= 0.001f) {
          float cx = 0.0f;
          float cy = 0.0f;
          for (std::size_t i = 1; i < flat.size(); ++i) {
            const float piece = std::hypot(flat[i][0] - flat[i - 1][0], flat[i][1] - flat[i - 1][1]);
            cx += piece * 0.5f * (flat[i][0] + flat[i - 1][0]);
            cy += piece * 0.5f * (flat[i][1] + flat[i - 1][1]);
          }
          c = clip::Point2{cx / length, cy / length};
        }
      }
    }
    if (c) {
      sx += (*c)[0];
      sy += (*c)[1];
      ++present;
    }
    out.centroids.push_back(c);
  }
  if (present > 0) {
    out.mean = {sx / static_cast<float>(present), sy / static_cast<float>(present)};
  }
  return out;
}

std::vector<std::uint64_t> reachable_draw_nodes(const graph::NodeGraph& g) {
  const std::set<std::uint64_t> upstream = g.upstream_of(g.output_node_stable_id());
  std::vector<std::uint64_t> ids;
  if (upstream.empty()) {
    return ids;
  }
  for (const graph::NodeSpec& node : g.nodes()) {
    if (node.kind.is<graph::kinds::Draw>() && upstream.contains(node.stable_id)) {
      ids.push_back(node.stable_id);
    }
  }
  return ids;
}

std::vector<std::uint32_t> largest_remainder(std::span<const float> weights, std::uint32_t budget) {
  const std::size_t n = weights.size();
  std::vector<std::uint32_t> shares(n, 0);
  if (budget == 0 || n == 0) {
    return shares;
  }
  float total = 0.0f;
  for (const float w : weights) {
    total += std::max(w, 0.0f);
  }
  if (!(total > 0.0f)) {
    for (std::size_t i = 0; i < n; ++i) {
      shares[i] = static_cast<std::uint32_t>(budget / n + (i < budget % n ? 1 : 0));
    }
    return shares;
  }
  std::vector<float> remainders(n);
  std::uint64_t base_sum = 0;
  const float b = static_cast<float>(budget);
  for (std::size_t i = 0; i < n; ++i) {
    const float exact = std::max(weights[i], 0.0f) * b / total;
    const float whole = std::floor(exact);
    shares[i] = saturating_u32(whole);
    remainders[i] = exact - whole;
    base_sum += shares[i];
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t c) { return remainders[a] > remainders[c]; });
  std::uint64_t leftover = budget - std::min<std::uint64_t>(budget, base_sum);
  for (std::size_t k = 0; k < n && leftover > 0; ++k, --leftover) {
    ++shares[order[k]];
  }
  return shares;
}

std::vector<std::uint32_t> allocate_budget(std::span<const float> weights,
                                           std::span<const std::uint32_t> minimums, std::uint32_t budget) {
  if (weights.empty() || budget == 0) {
    return std::vector<std::uint32_t>(weights.size(), 0);
  }
  std::uint64_t m = 0;
  for (const std::uint32_t v : minimums) {
    m += v;
  }
  if (m >= budget) {
    return largest_remainder(weights, budget);
  }
  std::vector<std::uint32_t> extra = largest_remainder(weights, static_cast<std::uint32_t>(budget - m));
  std::vector<std::uint32_t> shares(minimums.size(), 0);
  for (std::size_t i = 0; i < minimums.size(); ++i) {
    shares[i] = minimums[i] + (i < extra.size() ? extra[i] : 0);
  }
  return shares;
}

std::uint32_t provisional_share(std::uint32_t budget) {
  const std::uint32_t fifth = saturating_u32(std::round(0.2f * static_cast<float>(budget)));
  return std::min({std::max<std::uint32_t>(fifth, 8), budget / 2, std::uint32_t{96}});
}

}  // namespace quorvexia::engine::clip_handler
