#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/frame/authored.hpp"
#include "engine/frame/frame.hpp"
#include "engine/tests/frame_test_support.hpp"

namespace quorvexia::engine {
namespace frame_types_test {

using quorvexia::engine::test::line;

AuthoredPoint authored(float x, float y, bool blanked = false) {
  return AuthoredPoint{x, y, 10, 20, 30, blanked};
}

TEST(FrameGraphConversion, PointSegmentBecomesOnePointStroke) {
  const FrameGraph graph{FrameSegment{FrameSegment::Point{0.5f, -0.5f, 255, 0, 0}}};
  const PathFrame frame = frame_graph_to_path_frame(graph);
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].points, (std::vector<PathPoint>{PathPoint{0.5f, -0.5f, 0.0f, 255, 0, 0}}));
  EXPECT_FALSE(frame[0].trimmed);
  EXPECT_FALSE(frame[0].preordered);
}

TEST(FrameGraphConversion, KeepsSegmentOrderAndEmptyStrokesAndLeavesInputAlone) {
  Stroke empty;
  empty.trimmed = true;
  Stroke flagged = line({{0.1f, 0.1f}, {0.2f, 0.2f}}, true, true);
  flagged.points[0].z = 0.75f;
  const FrameGraph graph{
      FrameSegment{flagged},
      FrameSegment{FrameSegment::Authored{
          {authored(0, 0), authored(1, 0), authored(2, 0, true), authored(3, 0), authored(4, 0)}}},
      FrameSegment{empty},
      FrameSegment{FrameSegment::Point{0.3f, 0.4f, 1, 2, 3}},
  };
  const FrameGraph before = graph;
  const PathFrame frame = frame_graph_to_path_frame(graph);
  EXPECT_EQ(graph, before);

  ASSERT_EQ(frame.size(), 5u);
  EXPECT_EQ(frame[0], flagged);  // z and both flags kept
  EXPECT_EQ(frame[1].points, (std::vector<PathPoint>{{0, 0, 0, 10, 20, 30}, {1, 0, 0, 10, 20, 30}}));
  EXPECT_EQ(frame[2].points, (std::vector<PathPoint>{{3, 0, 0, 10, 20, 30}, {4, 0, 0, 10, 20, 30}}));
  EXPECT_EQ(frame[3], empty);
  EXPECT_EQ(frame[4].points, (std::vector<PathPoint>{{0.3f, 0.4f, 0, 1, 2, 3}}));
  for (std::size_t k = 1; k < frame.size(); ++k) {
    if (k == 3) continue;
    EXPECT_FALSE(frame[k].trimmed) << k;
    EXPECT_FALSE(frame[k].preordered) << k;
  }
}

TEST(AuthoredRunConversion, BlankedPointsSeparateRunsAndAreDropped) {
  struct Case {
    const char* name;
    std::vector<AuthoredPoint> run;
    std::vector<std::size_t> stroke_sizes;
  };
  const std::vector<Case> cases{
      {"empty run", {}, {}},
      {"blanked only", {authored(0, 0, true), authored(1, 1, true)}, {}},
      {"third of five blanked",
       {authored(0, 0), authored(1, 0), authored(2, 0, true), authored(3, 0), authored(4, 0)},
       {2, 2}},
      {"blanked at both ends and twice in a row",
       {authored(0, 0, true), authored(1, 0), authored(2, 0, true), authored(3, 0, true), authored(4, 0),
        authored(5, 0), authored(6, 0, true)},
       {1, 2}},
      {"no blanked point", {authored(0, 0), authored(1, 0), authored(2, 0)}, {3}},
  };
  for (const Case& c : cases) {
    const PathFrame frame = convert_authored_to_path_frame(c.run);
    ASSERT_EQ(frame.size(), c.stroke_sizes.size()) << c.name;
    for (std::size_t k = 0; k < frame.size(); ++k) {
      EXPECT_EQ(frame[k].points.size(), c.stroke_sizes[k]) << c.name;
      EXPECT_FALSE(frame[k].trimmed) << c.name;
      EXPECT_FALSE(frame[k].preordered) << c.name;
      for (const PathPoint& p : frame[k].points) EXPECT_EQ(p.z, 0.0f) << c.name;
    }
  }
}

TEST(ReceivedPoints, ChannelQuantisation) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<float, std::uint8_t>> cases{
      {1.5f, 255}, {-0.2f, 0},  {0.5f, 128},  {nan, 0},     {-inf, 0},     {inf, 255},
      {0.0f, 0},   {1.0f, 255}, {0.0019f, 0}, {0.0021f, 1}, {0.998f, 254},
  };
  for (auto [c, expected] : cases) {
    EXPECT_EQ(quantise_received_channel(c), expected) << c;
  }
}

TEST(ReceivedPoints, AuthoredRunKeepsEveryPointUnblanked) {
  const std::vector<ReceivedPoint> points{
      {0.1f, 0.2f, 1.5f, -0.2f, 0.5f}, {0.3f, 0.4f, 0, 0, 0}, {0.5f, 0.6f, 0, 0, 0}, {0.7f, 0.8f, 1, 1, 1}};
  const FrameGraph graph = received_points_to_frame_graph(points);
  ASSERT_EQ(graph.size(), 1u);
  const auto& run = std::get<FrameSegment::Authored>(graph[0].value);
  EXPECT_EQ(run.points, (std::vector<AuthoredPoint>{{0.1f, 0.2f, 255, 0, 128, false},
                                                    {0.3f, 0.4f, 0, 0, 0, false},
                                                    {0.5f, 0.6f, 0, 0, 0, false},
                                                    {0.7f, 0.8f, 255, 255, 255, false}}));

  const FrameGraph empty = received_points_to_frame_graph({});
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_TRUE(std::get<FrameSegment::Authored>(empty[0].value).points.empty());
}

TEST(ReceivedPoints, StrokesSplitAtDarkPoints) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = 1.0f / 1000.0f;
  const std::vector<ReceivedPoint> points{
      {0.1f, 0.1f, 1, 0, 0},    {0.2f, 0.2f, 0, 0, 0},   {0.3f, 0.3f, -1, 0, -0.5f}, {0.4f, 0.4f, 0, 1, 0},
      {0.5f, 0.5f, tiny, 0, 0}, {0.6f, 0.6f, nan, 0, 0}, {0.7f, 0.7f, 0, 0, 0},
  };
  const FrameGraph graph = received_points_to_path_frame_graph(points);
  ASSERT_EQ(graph.size(), 2u);
  const auto& first = std::get<Stroke>(graph[0].value);
  const auto& second = std::get<Stroke>(graph[1].value);
  EXPECT_EQ(first.points, (std::vector<PathPoint>{{0.1f, 0.1f, 0, 255, 0, 0}}));
  // A barely lit point stays lit though it is stored black; NaN counts as lit.
  EXPECT_EQ(second.points,
            (std::vector<PathPoint>{
                {0.4f, 0.4f, 0, 0, 255, 0}, {0.5f, 0.5f, 0, 0, 0, 0}, {0.6f, 0.6f, 0, 0, 0, 0}}));
  EXPECT_FALSE(second.trimmed);
  EXPECT_FALSE(second.preordered);

  EXPECT_TRUE(received_points_to_path_frame_graph({}).empty());
  EXPECT_TRUE(received_points_to_path_frame_graph({{0, 0, 0, 0, 0}, {1, 1, -1, -1, -1}}).empty());
}

TEST(StrokeClosed, EndsWithinTolerance) {
  struct Case {
    const char* name;
    Stroke stroke;
    bool closed;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases{
      {"ends 0.0005 apart", line({{0, 0}, {0.0005f, 0}}), true},
      {"same stroke trimmed", line({{0, 0}, {0.0005f, 0}}, true), false},
      {"one point", line({{0, 0}}), false},
      {"empty", Stroke{}, false},
      {"ring", line({{0, 0}, {1, 0}, {1, 1}, {0, 0}}), true},
      {"ends 0.0011 apart", line({{0, 0}, {0.5f, 0.5f}, {0.0011f, 0}}), false},
      {"NaN end", line({{0, 0}, {nan, 0}}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.stroke.is_closed(), c.closed) << c.name;

  Stroke deep = line({{0, 0}, {1, 1}, {0, 0}});
  deep.points.back().z = 5.0f;  // z is ignored
  EXPECT_TRUE(deep.is_closed());
}

}  // namespace frame_types_test
}  // namespace quorvexia::engine
