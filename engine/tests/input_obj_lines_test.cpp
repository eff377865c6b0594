#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/obj/budget.hpp"
#include "engine/input/obj/contours.hpp"
#include "engine/input/obj/mesh.hpp"
#include "engine/input/obj/sampler.hpp"
#include "engine/input/obj/visibility.hpp"

namespace quorvexia::engine::input::obj {
namespace {

ObjContent mesh_of(std::vector<float> positions, std::vector<std::uint32_t> indices,
                   ObjSettings settings = {}) {
  auto m = build_obj_content(std::move(positions), indices, settings);
  EXPECT_TRUE(m.has_value());
  return m.value_or(ObjContent{});
}

// A triangle in the plane z = 0 whose normal points at the default viewer.
ObjContent front_triangle(ObjSettings settings = {}) {
  return mesh_of({0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 1, 2}, settings);
}

TEST(InputObjLines, FrontTriangleIsOneClosedChainAndNothingFromBehind) {
  const ObjContent tri = front_triangle();
  const auto chains = trace_chains(tri, make_view(0, 0, 0, 0, 0, 0));
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0].points.size(), 4u);
  EXPECT_EQ(chains[0].points.front(), chains[0].points.back());
  EXPECT_TRUE(chains[0].keys.empty());  // back-face culling keeps no keys

  const View behind = make_view(180, 0, 0, 0, 0, 0);
  EXPECT_TRUE(trace_chains(tri, behind).empty());
  EXPECT_TRUE(sample_to_path_frame(tri, clip::ResolutionSetting::High, behind).empty());

  const PathFrame frame =
      sample_to_path_frame(tri, clip::ResolutionSetting::High, make_view(0, 0, 0, 0, 0, 0));
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_GE(frame[0].points.size(), 32u);
  EXPECT_EQ(frame[0].points[0].r, 255);
}

TEST(InputObjLines, ViewPlacesTheMeshTwoUnitsInFront) {
  const View v = make_view(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(v.eye, (Vec3{0, 0, -2}));
  const View turned = make_view(90, 0, 0, 0, 0, 0);
  const Vec3 p = turned.apply({1, 0, 0});  // pan turns x toward -z
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.z, 1.0f, 1e-6f);
  const ScreenPoint behind = screen_point({0.1f, 0, -2.5f}, v);
  EXPECT_FLOAT_EQ(behind.x, 100.0f);  // inverse depth 1000 behind the near plane
}

TEST(InputObjLines, SmoothSphereHasSilhouettesOnly) {
  // An octahedron refined once is closed and has no creases at 100 degrees.
  ObjSettings settings;
  settings.crease_angle_degrees = 100.0f;
  const ObjContent oct =
      mesh_of({1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1},
              {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5}, settings);
  ASSERT_TRUE(oct.boundary_edges.empty());
  ASSERT_TRUE(oct.crease_edges.empty());
  const auto chains = trace_chains(oct, make_view(10, 20, 0, 0, 0, 0));
  ASSERT_FALSE(chains.empty());
  for (const VisibilityChain& c : chains) {
    EXPECT_EQ(c.keys.size() + 1, c.points.size());
    EXPECT_TRUE(std::holds_alternative<ContourSegment>(c.keys.front()));
  }
  // Suggestive contours need curvature records: without them nothing changes.
  ObjContent no_curvature = oct;
  no_curvature.suggestive_contours = true;
  no_curvature.vertex_curvatures.clear();
  EXPECT_EQ(trace_chains(no_curvature, make_view(10, 20, 0, 0, 0, 0)).size(), chains.size());
}

TEST(InputObjLines, HiddenLineRemovesWhatAFrontSquareCovers) {
  // A square at z = -0.5 (near) and a triangle behind it at z = 0.5 whose
  // bottom edge runs behind the square.
  std::vector<float> pos = {-0.5f, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f,
                            -0.5f, -1.0f, -0.4f, 0.5f,  0.0f, 0.5f,  0.5f, 1.0f, -0.4f, 0.5f};
  std::vector<std::uint32_t> idx = {0, 1, 2, 0, 2, 3, 4, 5, 6};
  ObjSettings settings;
  const auto covered = [](const PathFrame& f) {
    int n = 0;
    for (const Stroke& s : f)
      for (const PathPoint& p : s.points)
        if (p.z > 0.4f && std::fabs(p.x) < 0.4f && std::fabs(p.y + 0.4f) < 0.01f) ++n;
    return n;
  };
  const View view = make_view(0, 0, 0, 0, 0, 0);
  const ObjContent culled = mesh_of(pos, idx, settings);
  EXPECT_GT(covered(sample_to_path_frame(culled, clip::ResolutionSetting::VeryHigh, view)), 0);
  settings.visibility_mode = clip::ObjVisibilityMode::HiddenLine;
  const ObjContent hidden = mesh_of(pos, idx, settings);
  const PathFrame frame = sample_to_path_frame(hidden, clip::ResolutionSetting::VeryHigh, view);
  EXPECT_FALSE(frame.empty());
  EXPECT_EQ(covered(frame), 0);
}

// Occluders of every size hide the bottom edge of a large fan behind them:
// a small square (listed in the grid's cells) and a large one (listed in its
// blocks), each in front of the middle of that edge. The fan lies at depth
// 2.5 with its edge at y = -0.4 and is cut into 200 pieces, so that samples
// fall behind the small square; the squares at depth 1.5 sit on the edge's
// line of sight and cover |x| < 5/3 of their half width along it. The mesh's
// bounds are centred, so loading leaves its coordinates as they are.
TEST(InputObjLines, SmallAndLargeOccludersHideWhatIsBehind) {
  struct Case {
    float half_width;  // of the square in front
    float half_height;
  };
  const Case cases[] = {{0.05f, 0.03f}, {0.3f, 0.15f}};
  for (const Case& c : cases) {
    const float w = c.half_width, h = c.half_height, y = -0.24f;
    const float shadow = w * 5.0f / 3.0f;  // half the length of edge the square covers
    std::vector<float> pos = {-w, y - h, -0.5f, -w, y + h, -0.5f, w, y + h, -0.5f, w, y - h, -0.5f, 0.0f, 0.4f, 0.5f};
    std::vector<std::uint32_t> idx = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k <= 200; ++k) pos.insert(pos.end(), {-1.0f + 0.01f * static_cast<float>(k), -0.4f, 0.5f});
    for (std::uint32_t k = 0; k < 200; ++k) idx.insert(idx.end(), {5 + k, 4, 6 + k});
    const auto count = [&](clip::ObjVisibilityMode mode, int& behind, int& beside) {
      ObjSettings settings;
      settings.visibility_mode = mode;
      const PathFrame frame = sample_to_path_frame(mesh_of(pos, idx, settings),
                                                   clip::ResolutionSetting::VeryHigh, make_view(0, 0, 0, 0, 0, 0));
      behind = beside = 0;
      for (const Stroke& s : frame)
        for (const PathPoint& p : s.points) {
          if (p.z < 0.4f || std::fabs(p.y + 0.4f) > 0.01f) continue;
          if (std::fabs(p.x) < shadow - 0.02f) ++behind;
          if (std::fabs(p.x) > shadow + 0.05f) ++beside;
        }
    };
    int behind = 0, beside = 0;
    count(clip::ObjVisibilityMode::BackfaceCull, behind, beside);
    EXPECT_GT(behind, 0) << "square of half width " << w << ", culled";
    count(clip::ObjVisibilityMode::HiddenLine, behind, beside);
    EXPECT_EQ(behind, 0) << "square of half width " << w;
    EXPECT_GT(beside, 0) << "square of half width " << w;
  }
}

TEST(InputObjLines, ChainingFollowsKeyOrder) {
  using K = CrossingKey;
  const K a = K::vertex(1), b = K::vertex(2), c = K::vertex(3), x = K::edge(7, 9), d = K::vertex(4);
  CrossingPositions pos;
  for (const K& k : {a, b, c, x, d}) pos[k] = Vec3{static_cast<float>(k.a), static_cast<float>(k.b), 0};

  EXPECT_TRUE(chain_edge_crossing_segments({}, pos).empty());
  const auto single = chain_edge_crossing_segments({{b, a}}, pos);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].points.front(), pos[a]);  // lowest key first
  EXPECT_EQ(single[0].segment_indices, (std::vector<std::size_t>{0}));

  const auto loop = chain_edge_crossing_segments({{c, b}, {b, a}, {a, c}}, pos);
  ASSERT_EQ(loop.size(), 1u);
  EXPECT_EQ(loop[0].points.size(), 4u);
  EXPECT_EQ(loop[0].points.front(), pos[a]);
  EXPECT_EQ(loop[0].points.back(), pos[a]);

  // Two paths a-x-b and c-x-d crossing at x: the walk turns at x into its
  // earliest-listed free segment.
  const auto crossing = chain_edge_crossing_segments({{a, x}, {x, b}, {c, x}, {x, d}}, pos);
  ASSERT_EQ(crossing.size(), 2u);
  EXPECT_EQ(crossing[0].points, (std::vector<Vec3>{pos[a], pos[x], pos[b]}));
  EXPECT_EQ(crossing[1].points, (std::vector<Vec3>{pos[c], pos[x], pos[d]}));

  const auto chains = visibility_chains_from_crossings(
      {EdgeCrossingChain{{{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}}, {0, 0}}}, {ContourSegment{a, b, 3}}, 2.0f);
  EXPECT_EQ(chains[0].biases, (std::vector<float>{0.2f, 0.2f}));
  EXPECT_EQ(visibility_chains_from_crossings({EdgeCrossingChain{{{0, 0, 0}, {0.5f, 0, 0}}, {0}}},
                                             {ContourSegment{a, b, 3}}, 0.25f)[0]
                .biases,
            (std::vector<float>{0.125f}));
}

TEST(InputObjLines, OpenPathComesBeforeAClosedLoop) {
  // Loop over low keys 0-1-2, open path over high keys 5-6.
  const auto chains = walk_chains<std::size_t>({{0, 1}, {1, 2}, {2, 0}, {5, 6}});
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains[0].first, (std::vector<std::size_t>{5, 6}));
  EXPECT_EQ(chains[1].first, (std::vector<std::size_t>{0, 1, 2, 0}));
}

TEST(InputObjLines, PointBudgetSharesByLength) {
  const float lengths[] = {3, 1, 1};
  EXPECT_EQ(allocate_point_budget(lengths, 10), (std::vector<std::size_t>{4, 3, 3}));
  std::vector<float> forty(40);
  for (std::size_t i = 0; i < forty.size(); ++i) forty[i] = 1.0f + static_cast<float>(i);
  const auto counts = allocate_point_budget(forty, 32);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(counts[i], i >= 24 ? 2u : 0u) << i;

  const PathFrame one = budget_and_resample({{{0, 0, 0}, {1, 0, 0}}}, clip::ResolutionSetting::High);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(one[0].points.size(), 32u);
  EXPECT_NEAR(one[0].points[1].x, 1.0f / 31.0f, 1e-6f);
  EXPECT_EQ(one[0].points.back().x, 1.0f);
  const PathFrame capped = budget_and_resample({{{0, 0, 0}, {200, 0, 0}}}, clip::ResolutionSetting::VeryHigh);
  EXPECT_EQ(capped[0].points.size(), 4096u);
  EXPECT_TRUE(budget_and_resample({{{1, 1, 1}, {1, 1, 1}}}, clip::ResolutionSetting::High).empty());
  const auto repeated = resample_polyline(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 5);
  EXPECT_EQ(repeated[2], (Vec3{1, 0, 0}));
}

TEST(InputObjLines, ChainLimitsKeepTheLongestInInputOrder) {
  const View v = make_view(0, 0, 0, 0, 0, 0);
  // On screen a length L at depth 2 measures L / 2.
  std::vector<std::vector<Vec3>> lines;
  for (float len : {1.0f, 5.0f, 5.0f, 2.0f, 4.0f}) lines.push_back({{0, 0, 0}, {2 * len, 0, 0}});
  std::vector<std::span<const Vec3>> items(lines.begin(), lines.end());
  EXPECT_EQ(longest_on_screen(items, 3, v), (std::vector<std::size_t>{1, 2, 4}));
  EXPECT_EQ(longest_on_screen(items, 0, v).size(), 5u);
  EXPECT_FLOAT_EQ(projected_chain_length_with_transform(lines[0], v), 1.0f);
}

}  // namespace
}  // namespace quorvexia::engine::input::obj
