#pragma once

// An OBJ mesh ready to be drawn as line art: normalised vertices, triangles,
// face and vertex normals, principal curvatures and the mesh edges classified
// by the faces that share them. Built once per file load, so that sampling a
// frame does no topology work.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/clip/clip_enums.hpp"
#include "engine/input/vec.hpp"

namespace quorvexia::engine::input::obj {

// Single-precision pi, for the mesh operations' angles.
inline constexpr float kPi = 3.1415927f;

struct VertexCurvature {
  float k1 = 0.0f;  // k1 >= k2
  float k2 = 0.0f;
  Vec3 dir1;  // principal directions in the tangent plane; zero where none
  Vec3 dir2;

  bool operator==(const VertexCurvature&) const = default;
};

// An undirected edge, a <= b.
struct Edge {
  std::size_t a = 0;
  std::size_t b = 0;

  auto operator<=>(const Edge&) const = default;
};

struct TwoFaceEdge {
  std::size_t a = 0;
  std::size_t b = 0;
  std::size_t f0 = 0;
  std::size_t f1 = 0;

  bool operator==(const TwoFaceEdge&) const = default;
};

// Hashes edges with a seed drawn once per process.
struct EdgeHash {
  std::size_t operator()(const Edge& e) const;
};

using Face = std::array<std::size_t, 3>;

struct ObjSettings {
  bool suggestive_contours = false;
  clip::ObjVisibilityMode visibility_mode = clip::ObjVisibilityMode::BackfaceCull;
  std::size_t max_projected_chains = 0;
  float crease_angle_degrees = 30.0f;
  float sc_threshold = 0.01f;
  float min_projected_chain_length = 0.0f;
};

struct ObjContent {
  std::vector<Vec3> vertices;  // centred, longest side spanning -1..1
  std::vector<Face> faces;
  std::vector<Vec3> face_normals;
  std::vector<Vec3> face_centroids;
  std::vector<Vec3> vertex_normals;
  std::vector<VertexCurvature> vertex_curvatures;
  std::vector<Edge> boundary_edges;     // one face; sorted
  std::vector<Edge> crease_edges;       // two faces meeting above the crease angle; sorted
  std::vector<Edge> nonmanifold_edges;  // three or more faces; sorted
  std::vector<TwoFaceEdge> two_face_edges;
  std::unordered_map<Edge, std::vector<std::size_t>, EdgeHash> edge_faces;  // faces in ascending order
  std::size_t max_projected_chains = 0;
  float crease_angle = 0.0f;  // radians
  float sc_threshold = 0.01f;
  float min_projected_chain_length = 0.0f;
  bool suggestive_contours = false;
  clip::ObjVisibilityMode visibility_mode = clip::ObjVisibilityMode::BackfaceCull;

  bool hidden_line() const { return visibility_mode == clip::ObjVisibilityMode::HiddenLine; }

  // Rebuilds crease_edges for a new angle in degrees; nothing when it is
  // within 1e-6 radians of the current one.
  void set_crease_angle(float degrees);
};

// Builds the mesh record from merged positions (three floats per vertex) and
// triangle indices. Errors: "OBJ file contains no geometry", "OBJ file
// contains non-finite vertex coordinates".
std::expected<ObjContent, std::string> build_obj_content(std::vector<float> positions,
                                                         const std::vector<std::uint32_t>& indices,
                                                         const ObjSettings& settings);

// Loads an OBJ file. Errors: "Failed to load OBJ: {}" with the reader's text
// ("open file failed", "face parse error", ...), the two texts of
// build_obj_content, and the media budget message for a file above 512 MiB.
std::expected<ObjContent, std::string> load_obj(const std::string& path, const ObjSettings& settings);

}  // namespace quorvexia::engine::input::obj
