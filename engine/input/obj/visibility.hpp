#pragma once

// What the viewer of a mesh sees: the view transform of a camera, the facing
// test of a face, the on-screen length of a line, and the visibility stage
// that cuts traced chains where front faces hide them and keeps the lines
// that are long enough on screen.

#include <cstddef>
#include <span>
#include <vector>

#include "engine/input/obj/budget.hpp"
#include "engine/input/obj/contours.hpp"
#include "engine/input/obj/mesh.hpp"
#include "engine/input/vec.hpp"

namespace quorvexia::engine::input::obj {

// v = R·p + T places a mesh point in front of the viewer (depth v.z);
// `eye` is the viewer in mesh coordinates.
struct View {
  float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 t{0.0f, 0.0f, 2.0f};
  Vec3 eye{0.0f, 0.0f, -2.0f};

  Vec3 apply(Vec3 p) const {
    return {r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z + t.x,
            r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z + t.y,
            r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z + t.z};
  }
};

// Rotation Rz(roll)·Ry(pan)·Rx(tilt) (degrees), translation
// (translate_x, translate_y, 2 - translate_z).
View make_view(float pan, float tilt, float roll, float translate_x, float translate_y, float translate_z);

// dot(eye - centroid, normal): positive when the face looks at the viewer.
float facing_value(const ObjContent& mesh, std::size_t face, const View& view);

struct ScreenPoint {
  float x = 0.0f;
  float y = 0.0f;
  float depth = 0.0f;
};

// Pinhole projection; points at depth 0.05 or less use inverse depth 1000.
ScreenPoint screen_point(Vec3 p, const View& view);

// Sum of screen distances between consecutive points; pairs with a point at
// depth 0.05 or less add nothing.
float projected_chain_length_with_transform(std::span<const Vec3> points, const View& view);

// Indices (ascending) of the `limit` items longest on screen; all items when
// the limit is 0 or not exceeded.
std::vector<std::size_t> longest_on_screen(const std::vector<std::span<const Vec3>>& items, std::size_t limit,
                                           const View& view);

// The visibility stage: pre-limit (hidden-line mode), hidden-line cutting,
// the minimum on-screen length and the chain limit, giving 3-D polylines.
std::vector<Polyline3> visible_polylines(std::vector<VisibilityChain> chains, const ObjContent& mesh,
                                         const View& view);

}  // namespace quorvexia::engine::input::obj
