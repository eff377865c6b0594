// Building the mesh record: normalisation, normals, curvatures and the edge
// classification.
#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_set>

#include "engine/input/media_file.hpp"
#include "engine/input/obj/mesh.hpp"
#include "engine/input/obj/reader.hpp"

namespace quorvexia::engine::input::obj {

namespace {

std::size_t process_seed() {
  static const std::size_t seed = [] {
    std::random_device rd;
    return (static_cast<std::size_t>(rd()) << 32) ^ rd();
  }();
  return seed;
}

Vec3 normalised_or_zero(Vec3 v) {
  const Vec3 n = v / length(v);
  return is_finite(n) ? n : Vec3{};
}

void classify_creases(ObjContent& m) {
  m.crease_edges.clear();
  const float limit = std::cos(m.crease_angle);
  for (const TwoFaceEdge& e : m.two_face_edges)
    if (limit > dot(m.face_normals[e.f0], m.face_normals[e.f1])) m.crease_edges.push_back({e.a, e.b});
}

// Principal curvatures per vertex, from normal changes along the edges
// projected onto each vertex's tangent frame.
void compute_curvatures(ObjContent& m) {
  const std::size_t n = m.vertices.size();
  std::vector<Vec3> t1(n), t2(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 nv = m.vertex_normals[i];
    const Vec3 h = std::fabs(nv.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    t1[i] = normalised_or_zero(cross(nv, h));
    t2[i] = cross(nv, t1[i]);
  }
  struct Tensor {
    float a = 0, b = 0, c = 0, w = 0;
  };
  std::vector<Tensor> sums(n);
  std::unordered_set<Edge, EdgeHash> seen;
  seen.reserve(m.faces.size() * 2);
  for (const Face& f : m.faces) {
    for (int s = 0; s < 3; ++s) {
      const std::size_t i = f[s], j = f[(s + 1) % 3];
      if (!seen.insert(Edge{std::min(i, j), std::max(i, j)}).second) continue;
      const Vec3 d = m.vertices[j] - m.vertices[i];
      const float d2 = length_squared(d);
      if (d2 < 1e-20f) continue;
      const float kappa = dot(m.vertex_normals[j] - m.vertex_normals[i], d) / d2;
      const float w = std::sqrt(d2);
      for (const std::size_t e : {i, j}) {
        const float u = dot(d, t1[e]), v = dot(d, t2[e]);
        sums[e].a += w * kappa * u * u / d2;
        sums[e].b += w * kappa * u * v / d2;
        sums[e].c += w * kappa * v * v / d2;
        sums[e].w += w;
      }
    }
  }
  m.vertex_curvatures.assign(n, VertexCurvature{});
  for (std::size_t i = 0; i < n; ++i) {
    VertexCurvature& k = m.vertex_curvatures[i];
    const Tensor& t = sums[i];
    if (t.w < 1e-10f) {
      k = VertexCurvature{0.0f, 0.0f, t1[i], t2[i]};
      continue;
    }
    const float a = t.a / t.w, b = t.b / t.w, c = t.c / t.w;
    const float mean = (a + c) / 2.0f;
    const float disc = std::max(0.0f, b * b - a * c + (a + c) * (a + c) * 0.25f);
    k.k1 = mean + std::sqrt(disc);
    k.k2 = mean - std::sqrt(disc);
    if (std::fabs(b) <= 1e-10f) {
      k.dir1 = t1[i];
      k.dir2 = t2[i];
      continue;
    }
    const auto unit2 = [](float x, float y) {
      const float len = std::sqrt(x * x + y * y);
      const float nx = x / len, ny = y / len;
      return std::isfinite(nx) && std::isfinite(ny) ? std::pair{nx, ny} : std::pair{0.0f, 0.0f};
    };
    const auto [e1x, e1y] = unit2(k.k1 - c, b);
    const auto [e2x, e2y] = unit2(k.k2 - c, b);
    k.dir1 = t1[i] * e1x + t2[i] * e1y;
    k.dir2 = t1[i] * e2x + t2[i] * e2y;
  }
}

}  // namespace

std::size_t EdgeHash::operator()(const Edge& e) const {
  std::size_t h = process_seed() ^ (e.a * 0x9E3779B97F4A7C15ULL);
  h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ULL;
  h ^= e.b * 0x94D049BB133111EBULL;
  return h ^ (h >> 32);
}

void ObjContent::set_crease_angle(float degrees) {
  const float radians = degrees * kPi / 180.0f;
  if (std::fabs(radians - crease_angle) < 1e-6f) return;
  crease_angle = radians;
  classify_creases(*this);
}

std::expected<ObjContent, std::string> build_obj_content(std::vector<float> positions,
                                                         const std::vector<std::uint32_t>& indices,
                                                         const ObjSettings& settings) {
  if (positions.size() < 3 || indices.size() < 3)
    return std::unexpected(std::string("OBJ file contains no geometry"));
  if (!std::all_of(positions.begin(), positions.end(), [](float v) { return std::isfinite(v); }))
    return std::unexpected(std::string("OBJ file contains non-finite vertex coordinates"));

  ObjContent m;
  m.vertices.resize(positions.size() / 3);
  for (std::size_t i = 0; i < m.vertices.size(); ++i)
    m.vertices[i] = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
  positions = {};

  Vec3 lo = m.vertices[0], hi = m.vertices[0];
  for (const Vec3& v : m.vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  if (extent < 1e-10f) {
    std::fill(m.vertices.begin(), m.vertices.end(), Vec3{});
  } else {
    const Vec3 centre = (lo + hi) * 0.5f;
    const float scale = 2.0f / extent;
    for (Vec3& v : m.vertices) v = (v - centre) * scale;
  }

  const std::size_t face_count = indices.size() / 3;
  m.faces.resize(face_count);
  m.face_normals.resize(face_count);
  m.face_centroids.resize(face_count);
  m.vertex_normals.assign(m.vertices.size(), Vec3{});
  for (std::size_t f = 0; f < face_count; ++f) {
    const Face face{indices[3 * f], indices[3 * f + 1], indices[3 * f + 2]};
    m.faces[f] = face;
    const Vec3 pa = m.vertices[face[0]], pb = m.vertices[face[1]], pc = m.vertices[face[2]];
    const Vec3 c = cross(pb - pa, pc - pa);
    const float area2 = length(c);
    Vec3 normal = c / area2;
    if (!is_finite(normal)) normal = {0, 0, 1};
    m.face_normals[f] = normal;
    for (std::size_t corner : face) m.vertex_normals[corner] += normal * area2;
    m.face_centroids[f] = (pa + pb + pc) / 3.0f;
  }
  for (Vec3& n : m.vertex_normals) n = normalised_or_zero(n);

  compute_curvatures(m);

  m.edge_faces.reserve(face_count * 2);
  for (std::size_t f = 0; f < face_count; ++f) {
    const Face& face = m.faces[f];
    for (int s = 0; s < 3; ++s) {
      const std::size_t i = face[s], j = face[(s + 1) % 3];
      m.edge_faces[Edge{std::min(i, j), std::max(i, j)}].push_back(f);
    }
  }

  std::vector<const std::pair<const Edge, std::vector<std::size_t>>*> entries;
  entries.reserve(m.edge_faces.size());
  for (const auto& entry : m.edge_faces) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* x, auto* y) { return x->first < y->first; });
  m.crease_angle = settings.crease_angle_degrees * kPi / 180.0f;
  for (const auto* entry : entries) {
    const Edge e = entry->first;
    const auto& faces = entry->second;
    if (faces.size() == 1) {
      m.boundary_edges.push_back(e);
    } else if (faces.size() == 2) {
      m.two_face_edges.push_back({e.a, e.b, faces[0], faces[1]});
    } else {
      m.nonmanifold_edges.push_back(e);
    }
  }
  classify_creases(m);

  m.max_projected_chains = settings.max_projected_chains;
  m.sc_threshold = settings.sc_threshold;
  m.min_projected_chain_length = settings.min_projected_chain_length;
  m.suggestive_contours = settings.suggestive_contours;
  m.visibility_mode = settings.visibility_mode;
  return m;
}

std::expected<ObjContent, std::string> load_obj(const std::string& path, const ObjSettings& settings) {
  auto bytes = read_media_file(path);
  if (!bytes) {
    if (bytes.error().kind == MediaFileError::Kind::TooLarge)
      return std::unexpected(media_budget_exceeded_message());
    return std::unexpected(std::string("Failed to load OBJ: open file failed"));
  }
  auto meshes = read_obj(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!meshes) return std::unexpected("Failed to load OBJ: " + meshes.error());
  bytes->clear();
  bytes->shrink_to_fit();
  std::vector<float> positions;
  std::vector<std::uint32_t> indices;
  for (const ReaderMesh& mesh : *meshes) {
    const auto base = static_cast<std::uint32_t>(positions.size() / 3);
    positions.insert(positions.end(), mesh.positions.begin(), mesh.positions.end());
    for (std::uint32_t i : mesh.indices) indices.push_back(i + base);
  }
  meshes->clear();
  return build_obj_content(std::move(positions), indices, settings);
}

}  // namespace quorvexia::engine::input::obj
