// Preview geometry: polylines, the stroker and the GPU-ready build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/geometry/polyline.hpp"
#include "engine/geometry/preview.hpp"
#include "engine/geometry/stroke.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::engine::geometry {
namespace {

using vectorizer::Point;

Point lit(float x, float y, std::uint8_t r = 255, std::uint8_t g = 255, std::uint8_t b = 255) {
  return Point{1, r, g, b, x, y, 0};
}
Point blank(float x, float y) { return Point{0, 0, 0, 0, x, y, 1}; }

GeometryParams params(std::span<const Point> points, float size, float line_width) {
  return GeometryParams{points, size, size, line_width, false, false};
}

TEST(PolylineBuild, BlanksAndBlackEndPolylinesAsTheFlatFormSays) {
  struct Case {
    const char* name;
    Point point;
    bool blank;
  };
  const Case cases[] = {
      {"uncoloured travel point", Point{0, 0, 0, 0, 0, 0, 1}, true},
      {"uncoloured with another blank value", Point{0, 0, 0, 0, 0, 0, 2}, false},
      {"uncoloured drawn point", Point{0, 0, 0, 0, 0, 0, 0}, false},
      {"coloured and blanked", Point{1, 9, 9, 9, 0, 0, 2}, true},
      {"coloured black", Point{1, 0, 0, 0, 0, 0, 0}, true},
      {"coloured dim red", Point{1, 1, 0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_blank(c.point), c.blank) << c.name;
}

TEST(PolylineBuild, PixelPlacesColoursDuplicatesAndSharpTurns) {
  // Right, right again (straight on), then back down-left: a turn of more
  // than a right angle starts a new polyline at the corner.
  const std::vector<Point> points = {Point{0, 0, 0, 0, -1, -1, 0}, lit(0, -1, 255, 0, 0), lit(0.0000001f, -1),
                                     lit(1, -1, 0, 0, 255), lit(0, 1, 0, 255, 0), blank(0, 0), lit(0.5f, 0.5f)};
  Polylines lines;
  build_lines_with_offset(points, 100, 50, 10, 20, lines);
  ASSERT_EQ(lines.size(), 3u);
  const auto first = lines.line(0);
  ASSERT_EQ(first.size(), 3u);  // the near-duplicate is skipped
  EXPECT_FLOAT_EQ(first[0].x, 10);
  EXPECT_FLOAT_EQ(first[0].y, 20);
  EXPECT_FLOAT_EQ(first[0].r, 1);  // uncoloured: white
  EXPECT_FLOAT_EQ(first[1].x, 60);
  EXPECT_FLOAT_EQ(first[1].g, 0);
  EXPECT_FLOAT_EQ(first[2].x, 110);
  EXPECT_FLOAT_EQ(first[2].b, 1);
  const auto second = lines.line(1);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_FLOAT_EQ(second[0].x, 110);  // at the corner, in the new point's colour
  EXPECT_FLOAT_EQ(second[0].y, 20);
  EXPECT_FLOAT_EQ(second[0].g, 1);
  EXPECT_FLOAT_EQ(second[0].r, 0);
  EXPECT_FLOAT_EQ(second[1].x, 60);
  EXPECT_FLOAT_EQ(second[1].y, 70);
  ASSERT_EQ(lines.line(2).size(), 1u);  // an isolated point
  EXPECT_FLOAT_EQ(lines.line(2)[0].x, 85);
}

// Whether p lies inside any triangle of the mesh.
bool covered(const StrokeMesh& mesh, float px, float py) {
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const ColorVertex& a = mesh.vertices[mesh.indices[i]];
    const ColorVertex& b = mesh.vertices[mesh.indices[i + 1]];
    const ColorVertex& c = mesh.vertices[mesh.indices[i + 2]];
    const float d1 = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    const float d2 = (c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x);
    const float d3 = (a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(negative && positive)) return true;
  }
  return false;
}

float distance_to_polyline(std::span<const PolylinePoint> line, float px, float py) {
  float best = 1e30f;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const float dx = line[i + 1].x - line[i].x;
    const float dy = line[i + 1].y - line[i].y;
    const float t = std::clamp(((px - line[i].x) * dx + (py - line[i].y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    best = std::min(best, std::hypot(px - line[i].x - t * dx, py - line[i].y - t * dy));
  }
  return best;
}

TEST(StrokeTessellation, CoversExactlyTheWidthAroundEveryPolyline) {
  // A straight line, a right-angle turn either way and a shallow zigzag:
  // the mesh covers every place within half the width of the line (round
  // caps and joins, within the arc tolerance) and nothing beyond it.
  const std::vector<std::vector<PolylinePoint>> shapes = {
      {{10, 10}, {40, 10}},
      {{10, 10}, {40, 10}, {40, 40}},
      {{10, 40}, {40, 40}, {40, 10}},
      {{5, 25}, {15, 15}, {25, 30}, {35, 15}, {45, 28}},
  };
  const float width = 6.0f;
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    Polylines lines;
    lines.starts = {0};
    lines.points = shapes[s];
    StrokeMesh mesh;
    tessellate_strokes(lines, mesh, width);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (float y = 0; y <= 50; y += 0.37f) {
      for (float x = 0; x <= 50; x += 0.37f) {
        const float d = distance_to_polyline(shapes[s], x, y);
        if (d < width / 2 - kStrokeTolerance - 0.02f) {
          EXPECT_TRUE(covered(mesh, x, y)) << s << " at " << x << "," << y;
        }
        if (d > width / 2 + 0.02f) {
          EXPECT_FALSE(covered(mesh, x, y)) << s << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(StrokeTessellation, ShortPolylinesAndUnusableWidthsStrokeNothing) {
  Polylines lines;
  lines.points = {{1, 1}, {5, 5}, {9, 9}, {20, 20}};
  lines.starts = {0, 1, 3};  // 1, 2 and 1 vertices
  StrokeMesh mesh;
  for (float width : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
    mesh.vertices.push_back({});
    tessellate_strokes(lines, mesh, width);
    EXPECT_TRUE(mesh.vertices.empty() && mesh.indices.empty()) << width;
  }
  tessellate_strokes(lines, mesh, 2.0f);
  for (const ColorVertex& v : mesh.vertices) EXPECT_LT(std::hypot(v.x - 7, v.y - 7), std::hypot(2, 2) + 1.01f);
}

TEST(PreviewGeometry, BuildsEdgeCases) {
  GeometryBuffers out;
  const std::vector<Point> line = {lit(-0.5f, 0), lit(0.5f, 0)};
  build_geometry_into(params(line, 100, 2), out);
  ASSERT_FALSE(out.vertices.empty());

  // Empty list: three empty lists, also after a call that filled them.
  build_geometry_into(params({}, 100, 2), out);
  EXPECT_TRUE(out.vertices.empty() && out.indices.empty() && out.dots.empty());

  // One lit point between blanks: a dot of the line's diameter, per axis.
  const std::vector<Point> single = {blank(0, 0), lit(0, 0, 10, 20, 30), blank(0.5f, 0.5f)};
  build_geometry_into(GeometryParams{single, 200, 100, 4, false, false}, out);
  EXPECT_TRUE(out.vertices.empty() && out.indices.empty());
  ASSERT_EQ(out.dots.size(), 1u);
  EXPECT_FLOAT_EQ(out.dots[0].radius[0], 2.0f / 200);
  EXPECT_FLOAT_EQ(out.dots[0].radius[1], 2.0f / 100);
  EXPECT_FLOAT_EQ(out.dots[0].center[0], (2 + 0.5f * 196) / 200);
  EXPECT_FLOAT_EQ(out.dots[0].center[1], (2 + 0.5f * 96) / 100);
  EXPECT_FLOAT_EQ(out.dots[0].color[1], 20.0f / 255);
  EXPECT_FLOAT_EQ(out.dots[0].color[3], 1.0f);

  // Size 0 × 0: normalised as 1 × 1, the polyline scale clamped to 1.
  const std::vector<Point> corner = {lit(1, 1)};
  build_geometry_into(params(corner, 0, 4), out);
  ASSERT_EQ(out.dots.size(), 1u);
  EXPECT_FLOAT_EQ(out.dots[0].center[0], 1 + 2);
  EXPECT_FLOAT_EQ(out.dots[0].radius[0], 2);

  // Only black lit points: nothing at all.
  const std::vector<Point> black = {lit(0, 0, 0, 0, 0), lit(0.5f, 0, 0, 0, 0), lit(0.2f, 0.1f, 0, 0, 0)};
  build_geometry_into(params(black, 100, 2), out);
  EXPECT_TRUE(out.vertices.empty() && out.indices.empty() && out.dots.empty());
}

TEST(PreviewGeometry, VelocityDimmingFadesLongSegmentsFromTheirStart) {
  struct Case {
    float length;  // fraction of the square
    float end_alpha;
  };
  for (const Case c : {Case{0.5f, 0.0f}, Case{0.1f, 0.5f}, Case{0.02f, 0.9f}}) {
    // A hair-thin line keeps the pixel scale at the square's side.
    const std::vector<Point> points = {lit(-0.5f, 0), lit(-0.5f + 2 * c.length, 0)};
    GeometryBuffers out;
    const float size = 1000;
    build_geometry_into(GeometryParams{points, size, size, 0.001f, false, true}, out);
    ASSERT_FALSE(out.vertices.empty());
    const float start_x = 0.25f;
    for (const StrokeVertex& v : out.vertices) {
      const bool at_start = std::fabs(v.position[0] - start_x) < std::fabs(v.position[0] - start_x - c.length);
      EXPECT_NEAR(v.color[3], at_start ? 1.0f : c.end_alpha, 1e-3f) << c.length << " at " << v.position[0];
    }
  }
}

TEST(PreviewGeometry, SmoothingWeightsLagAndWrapAround) {
  const float expected[] = {0, 3.96f, 7.04f, 9.24f, 10.56f, 11, 10.56f, 9.24f, 7.04f, 3.96f, 0};
  float sum = 0;
  for (int k = 0; k < kSmoothingTaps; ++k) {
    EXPECT_NEAR(smoothing_weights()[k], expected[k], 1e-5f) << k;
    sum += smoothing_weights()[k];
  }
  EXPECT_NEAR(sum, 72.6f, 1e-4f);

  GeometryBuffers out;
  // One point stays where it is.
  const std::vector<Point> one = {lit(0.3f, -0.4f)};
  build_geometry_into(GeometryParams{one, 100, 100, 0, true, false}, out);
  ASSERT_EQ(out.dots.size(), 1u);
  EXPECT_NEAR(out.dots[0].center[0], 0.65f, 1e-6f);
  EXPECT_NEAR(out.dots[0].center[1], 0.3f, 1e-6f);

  // Five points: the eleven taps wrap round the loop twice. The lit first
  // point takes its own tap 5 (11), the fifth point taps 1 and 6 (14.52),
  // the fourth 2 and 7, the third 3 and 8, the second 4 and 9 (14.52).
  const std::vector<Point> five = {lit(0, 0), blank(0.5f, 0), blank(0, 0), blank(0, 0), blank(0, 0.25f)};
  const std::vector<Point> before = five;
  build_geometry_into(GeometryParams{five, 100, 100, 0, true, false}, out);
  ASSERT_EQ(out.dots.size(), 1u);
  EXPECT_NEAR(out.dots[0].center[0], (1 + 0.5f * 14.52f / 72.6f) / 2, 1e-5f);
  EXPECT_NEAR(out.dots[0].center[1], (1 + 0.25f * 14.52f / 72.6f) / 2, 1e-5f);
  EXPECT_EQ(five, before);  // the caller's list is not touched
}

TEST(PreviewGeometry, LargeFramesKeepTheirIndicesInside32Bits) {
  // A long zigzag of short segments: far more than 65,536 stroke vertices.
  std::vector<Point> points;
  for (int i = 0; i < 6000; ++i) points.push_back(lit(-1 + 2.0f * i / 6000, (i % 2) ? 0.01f : -0.01f));
  GeometryBuffers out;
  const float size = 4000;
  build_geometry_into(params(points, size, 3), out);
  ASSERT_GT(out.vertices.size(), 70000u);
  std::uint32_t largest = 0;
  for (std::size_t i = 0; i < out.indices.size(); i += 3) {
    const StrokeVertex& a = out.vertices.at(out.indices[i]);
    const StrokeVertex& b = out.vertices.at(out.indices[i + 1]);
    const StrokeVertex& c = out.vertices.at(out.indices[i + 2]);
    largest = std::max({largest, out.indices[i], out.indices[i + 1], out.indices[i + 2]});
    // A wrapped index would join vertices from far apart on the line.
    const float reach = 8.0f / size;
    ASSERT_LT(std::fabs(a.position[0] - b.position[0]) + std::fabs(a.position[0] - c.position[0]), reach) << i;
  }
  EXPECT_EQ(largest, out.vertices.size() - 1);
}

TEST(PreviewGeometry, AWarmBuildAllocatesNothing) {
  std::vector<Point> points;
  for (int i = 0; i < 500; ++i) {
    const float t = 2 * std::numbers::pi_v<float> * i / 500;
    points.push_back(i % 50 == 0 ? blank(std::cos(t), std::sin(t)) : lit(std::cos(t), std::sin(3 * t), 200, 50, 9));
  }
  points.push_back(blank(0, 0));
  points.push_back(lit(0.1f, 0.1f));
  GeometryBuffers out;
  const GeometryParams p{points, 512, 512, 3, true, true};
  build_geometry_into(p, out);
  const std::size_t before = heap::thread_allocations();
  build_geometry_into(p, out);
  EXPECT_EQ(heap::thread_allocations(), before);
  EXPECT_FALSE(out.dots.empty());
}

TEST(PreviewGeometry, TakingMovesTheListsIntoSharedArrays) {
  GeometryBuffers out;
  const std::vector<Point> points = {lit(-0.5f, 0), lit(0.5f, 0), blank(0, 0), lit(0, 0.5f)};
  build_geometry_into(params(points, 64, 2), out);
  const std::size_t vertices = out.vertices.size();
  const PrebuiltGeometry prebuilt = PrebuiltGeometry::take(out);
  EXPECT_EQ(prebuilt.vertices->size(), vertices);
  EXPECT_EQ(prebuilt.dots->size(), 1u);
  EXPECT_TRUE(out.vertices.empty() && out.indices.empty() && out.dots.empty());
  const PrebuiltGeometry none = PrebuiltGeometry::empty();
  EXPECT_TRUE(none.vertices && none.indices && none.dots && none.vertices->empty());
  EXPECT_EQ(PrebuiltGeometry::empty().vertices, none.vertices) << "uploaded once";
}

}  // namespace
}  // namespace quorvexia::engine::geometry
