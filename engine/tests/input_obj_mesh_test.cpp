#include "engine/input/obj/mesh.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/obj/reader.hpp"
#include "engine/tests/temp_dir.hpp"

namespace quorvexia::engine::input::obj {
namespace {

const char* kCube = R"(# unit cube, shared corners
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
f 1 4 3 2
f 5 6 7 8
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
)";

ObjContent load_text(const std::string& text, ObjSettings settings = {}) {
  test::TempDir dir;
  auto mesh = load_obj(dir.write("m.obj", text), settings);
  EXPECT_TRUE(mesh.has_value()) << mesh.error();
  return mesh.value_or(ObjContent{});
}

TEST(InputObjMesh, ClosedCubeHasNoBoundaryAndCreasesBelowNinetyDegrees) {
  const ObjContent cube = load_text(kCube);
  EXPECT_EQ(cube.vertices.size(), 8u);
  EXPECT_EQ(cube.faces.size(), 12u);
  EXPECT_EQ(cube.two_face_edges.size(), 18u);
  EXPECT_TRUE(cube.boundary_edges.empty());
  EXPECT_TRUE(cube.nonmanifold_edges.empty());
  EXPECT_EQ(cube.crease_edges.size(), 12u);  // 30 degrees by default
  EXPECT_TRUE(std::is_sorted(cube.crease_edges.begin(), cube.crease_edges.end()));
  EXPECT_EQ(cube.vertices[0], (Vec3{-1, -1, -1}));

  ObjContent m = cube;
  for (float degrees : {0.0f, 89.0f}) {
    m.set_crease_angle(degrees);
    EXPECT_EQ(m.crease_edges.size(), 12u) << degrees;  // diagonals join coplanar faces: never creases
  }
  m.set_crease_angle(90.0f);
  EXPECT_TRUE(m.crease_edges.empty());
  // Within 1e-6 radians of the stored angle nothing is rebuilt.
  m.crease_edges.push_back({0, 0});
  m.set_crease_angle(90.0f);
  EXPECT_EQ(m.crease_edges.size(), 1u);
}

TEST(InputObjMesh, SeparateNormalIndicesSplitFacesApart) {
  std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";
  for (int i = 1; i <= 6; ++i) text += "vn 0 0 1\n";
  const char* quads[] = {"1 4 3 2", "5 6 7 8", "1 2 6 5", "2 3 7 6", "3 4 8 7", "4 1 5 8"};
  for (int q = 0; q < 6; ++q) {
    text += "f";
    std::string corners = quads[q];
    std::size_t pos = 0;
    while (pos < corners.size()) {
      const std::size_t end = corners.find(' ', pos);
      text += " " + corners.substr(pos, end - pos) + "//" + std::to_string(q + 1);
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    text += "\n";
  }
  const ObjContent m = load_text(text);
  EXPECT_EQ(m.vertices.size(), 24u);
  EXPECT_EQ(m.boundary_edges.size(), 24u);
  EXPECT_EQ(m.two_face_edges.size(), 6u);
}

TEST(InputObjMesh, LineAndPointStatementsAndSections) {
  // "l a b" is the face (a, b, b): its edge lists that face twice.
  const ObjContent line = load_text("v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\np 3\n");
  ASSERT_EQ(line.faces.size(), 1u);
  EXPECT_EQ(line.faces[0], (Face{0, 1, 1}));
  EXPECT_EQ(line.face_normals[0], (Vec3{0, 0, 1}));
  ASSERT_EQ(line.two_face_edges.size(), 1u);
  EXPECT_EQ(line.two_face_edges[0], (TwoFaceEdge{0, 1, 0, 0}));
  EXPECT_TRUE(line.crease_edges.empty());
  EXPECT_EQ(line.boundary_edges, (std::vector<Edge>{{1, 1}}));

  const ObjContent corner = load_text("v 0 0 0\nv 1 1 1\nf 1\nl 1 2\n");
  EXPECT_EQ(corner.nonmanifold_edges, (std::vector<Edge>{{0, 0}}));

  // Two groups sharing position indices along a border are not joined.
  const ObjContent groups = load_text("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\ng a\nf 1 2 3\ng b\nf 2 4 3\n");
  EXPECT_EQ(groups.vertices.size(), 6u);
  EXPECT_EQ(groups.boundary_edges.size(), 6u);
  EXPECT_TRUE(groups.two_face_edges.empty());
}

TEST(InputObjMesh, DegenerateAndScaledMeshes) {
  const ObjContent flat = load_text("v 5 5 5\nv 5 5 5\nv 5 5 5\nf 1 2 3\n");
  EXPECT_EQ(flat.vertices[0], (Vec3{0, 0, 0}));
  EXPECT_EQ(flat.face_normals[0], (Vec3{0, 0, 1}));
  EXPECT_EQ(flat.vertex_normals[0], (Vec3{0, 0, 0}));
  EXPECT_EQ(flat.vertex_curvatures[0], (VertexCurvature{}));

  const ObjContent small = load_text(kCube);
  std::string big =
      "v 0 0 0\nv 1000 0 0\nv 1000 1000 0\nv 0 1000 0\nv 0 0 1000\nv 1000 0 1000\nv 1000 1000 1000\nv 0 1000 "
      "1000\n";
  big += std::string(kCube).substr(std::string(kCube).find("f "));
  const ObjContent scaled = load_text(big);
  ASSERT_EQ(scaled.vertices.size(), small.vertices.size());
  for (std::size_t i = 0; i < small.vertices.size(); ++i) EXPECT_EQ(scaled.vertices[i], small.vertices[i]);
}

TEST(InputObjMesh, Errors) {
  test::TempDir dir;
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"v 0 0 0\nv 1 0 0\n", "OBJ file contains no geometry"},
      {"v 0 0 nan\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "OBJ file contains non-finite vertex coordinates"},
      {"v 0 0\n", "Failed to load OBJ: position parse error"},
      {"v 0 0 0\nf 1 2 3\n", "Failed to load OBJ: face vertex index out of bounds"},
      {"v 0 0 0\nf 1/x 1 1\n", "Failed to load OBJ: face parse error"},
      {"v 0 0 0\nf 1/1 1 1\n", "Failed to load OBJ: face texcoord index out of bounds"},
      {"v 0 0 0\nf 1//2 1 1\n", "Failed to load OBJ: face normal index out of bounds"},
  };
  for (const Case& c : cases) {
    const auto mesh = load_obj(dir.write("bad.obj", c.text), {});
    ASSERT_FALSE(mesh.has_value()) << c.text;
    EXPECT_EQ(mesh.error(), c.error);
  }
  EXPECT_EQ(load_obj(dir.file("missing.obj"), {}).error(), "Failed to load OBJ: open file failed");
  // Negative indices count back from the last position.
  EXPECT_TRUE(load_obj(dir.write("rel.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n"), {}).has_value());
}

}  // namespace
}  // namespace quorvexia::engine::input::obj
