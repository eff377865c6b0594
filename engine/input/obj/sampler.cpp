#include "engine/input/obj/sampler.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/frame/path_order.hpp"

namespace quorvexia::engine::input::obj {

namespace {

void feature_chains(const ObjContent& mesh, const View& view, std::vector<VisibilityChain>& out) {
  std::vector<std::pair<std::size_t, std::size_t>> candidates;
  const auto consider = [&](const Edge& e) {
    if (!mesh.edge_faces.empty()) {
      const auto it = mesh.edge_faces.find(Edge{std::min(e.a, e.b), std::max(e.a, e.b)});
      if (it != mesh.edge_faces.end() &&
          std::none_of(it->second.begin(), it->second.end(),
                       [&](std::size_t f) { return !(facing_value(mesh, f, view) < 0.0f); }))
        return;
    }
    candidates.emplace_back(e.a, e.b);
  };
  for (const Edge& e : mesh.boundary_edges) consider(e);
  for (const Edge& e : mesh.crease_edges) consider(e);
  for (const Edge& e : mesh.nonmanifold_edges) consider(e);

  for (auto& [vertices, edges] : walk_chains(candidates)) {
    VisibilityChain chain;
    chain.points.reserve(vertices.size());
    for (std::size_t v : vertices) chain.points.push_back(mesh.vertices[v]);
    if (mesh.hidden_line()) {
      for (std::size_t i = 1; i < vertices.size(); ++i) {
        chain.keys.emplace_back(
            MeshEdge{std::min(vertices[i - 1], vertices[i]), std::max(vertices[i - 1], vertices[i])});
        chain.biases.push_back(0.0f);
      }
    }
    out.push_back(std::move(chain));
  }
}

void silhouettes(const ObjContent& mesh, const View& view, std::vector<VisibilityChain>& out) {
  const std::size_t n = mesh.vertices.size();
  if (mesh.vertex_normals.size() != n) return;
  std::vector<float> g(n);
  std::vector<std::uint8_t> valid(n);
  for (std::size_t v = 0; v < n; ++v) {
    valid[v] = length_squared(mesh.vertex_normals[v]) > 1e-12f;
    g[v] = dot(view.eye - mesh.vertices[v], mesh.vertex_normals[v]);
  }
  const auto zero = [&](std::size_t v) { return valid[v] && std::fabs(g[v]) <= 1e-7f; };
  CrossingPositions positions;
  std::vector<CrossingSegment> segments;
  std::vector<ContourSegment> contour_segments;
  for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
    const Face& face = mesh.faces[f];
    std::size_t zeros[3];
    int zero_count = 0;
    for (std::size_t v : face)
      if (zero(v)) zeros[zero_count++] = v;
    if (zero_count == 3) continue;
    CrossingKey found[3];
    int count = 0;
    if (zero_count == 2) {
      for (int i = 0; i < 2; ++i) {
        found[i] = CrossingKey::vertex(zeros[i]);
        positions[found[i]] = mesh.vertices[zeros[i]];
      }
      count = 2;
    } else {
      for (int s = 0; s < 3; ++s) {
        const std::size_t p = face[s], q = face[(s + 1) % 3];
        if (!valid[p] || !valid[q]) continue;
        CrossingKey key;
        Vec3 at;
        if (std::fabs(g[p]) <= 1e-7f) {
          key = CrossingKey::vertex(p);
          at = mesh.vertices[p];
        } else if (std::fabs(g[q]) <= 1e-7f) {
          key = CrossingKey::vertex(q);
          at = mesh.vertices[q];
        } else if ((g[p] > 0.0f) == (g[q] > 0.0f)) {
          continue;
        } else {
          const float t = g[p] / (g[p] - g[q]);
          key = CrossingKey::edge(p, q);
          at = mesh.vertices[p] + (mesh.vertices[q] - mesh.vertices[p]) * t;
        }
        positions.try_emplace(key, at);
        if (std::find(found, found + count, key) == found + count) found[count++] = key;
      }
    }
    if (count == 2) {
      segments.emplace_back(found[0], found[1]);
      contour_segments.push_back({found[0], found[1], f});
    }
  }
  for (VisibilityChain& c : visibility_chains_from_crossings(
           chain_edge_crossing_segments(segments, positions), contour_segments, 2.0f))
    out.push_back(std::move(c));
}

void suggestive_contours(const ObjContent& mesh, const View& view, std::vector<VisibilityChain>& out) {
  if (!mesh.suggestive_contours || mesh.vertex_curvatures.empty() || mesh.vertices.empty()) return;
  const std::size_t n = mesh.vertices.size();
  std::vector<float> ndv(n), kr(n);
  for (std::size_t v = 0; v < n; ++v) {
    const Vec3 normal = mesh.vertex_normals[v];
    const Vec3 view_dir = view.eye - mesh.vertices[v];
    ndv[v] = dot(normal, view_dir);
    const Vec3 w = view_dir - normal * ndv[v];
    const float w2 = length_squared(w);
    const VertexCurvature& k = mesh.vertex_curvatures[v];
    const float d1 = dot(w, k.dir1), d2 = dot(w, k.dir2);
    kr[v] = w2 < 1e-20f ? 0.0f : (k.k1 * d1 * d1 + k.k2 * d2 * d2) / w2;
  }
  CrossingPositions crossings;
  for (const Face& face : mesh.faces) {
    for (int s = 0; s < 3; ++s) {
      const std::size_t p = face[s], q = face[(s + 1) % 3];
      const CrossingKey key = CrossingKey::edge(p, q);
      if (crossings.contains(key)) continue;
      if ((kr[p] > 0.0f) == (kr[q] > 0.0f)) continue;
      if (ndv[p] < 0.0f || ndv[q] < 0.0f) continue;
      const float len = length(mesh.vertices[q] - mesh.vertices[p]);
      if (len < 1e-10f) continue;
      const float d = (kr[q] - kr[p]) / len;
      if (d < 0.0f || std::fabs(d) < mesh.sc_threshold) continue;
      const float t = kr[p] / (kr[p] - kr[q]);
      crossings.emplace(key, mesh.vertices[p] + (mesh.vertices[q] - mesh.vertices[p]) * t);
    }
  }
  if (crossings.empty()) return;
  std::map<std::size_t, std::vector<CrossingKey>> per_face;
  for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
    const Face& face = mesh.faces[f];
    for (int s = 0; s < 3; ++s) {
      const CrossingKey key = CrossingKey::edge(face[s], face[(s + 1) % 3]);
      if (crossings.contains(key)) per_face[f].push_back(key);
    }
  }
  std::vector<CrossingSegment> segments;
  std::vector<ContourSegment> contour_segments;
  for (const auto& [f, keys] : per_face) {
    if (keys.size() != 2) continue;
    segments.emplace_back(keys[0], keys[1]);
    contour_segments.push_back({keys[0], keys[1], f});
  }
  for (VisibilityChain& c : visibility_chains_from_crossings(
           chain_edge_crossing_segments(segments, crossings), contour_segments, 0.25f))
    out.push_back(std::move(c));
}

}  // namespace

std::vector<VisibilityChain> trace_chains(const ObjContent& mesh, const View& view) {
  std::vector<VisibilityChain> chains;
  feature_chains(mesh, view, chains);
  silhouettes(mesh, view, chains);
  suggestive_contours(mesh, view, chains);
  return chains;
}

PathFrame sample_to_path_frame(const ObjContent& mesh, clip::ResolutionSetting level, const View& view) {
  PathFrame strokes = budget_and_resample(visible_polylines(trace_chains(mesh, view), mesh, view), level);
  if (strokes.empty()) return strokes;
  return order_and_reverse_paths(std::move(strokes));
}

}  // namespace quorvexia::engine::input::obj
