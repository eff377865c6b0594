#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/graph/model/rate_wiring.hpp"
#include "engine/graph/model/reachability.hpp"
#include "graph_model_test_support.hpp"

using namespace quorvexia::engine::graph;
using namespace quorvexia::engine::graph::test;
namespace clip = quorvexia::engine::clip;

namespace graph_model_rate_test {

TEST(GraphModelRates, InputRatesByKindAndKey) {
  struct Case {
    NodeKind kind;
    const char* key;
    std::optional<InputRate> expected;
  };
  const std::vector<Case> cases = {
      {kinds::Oscillator{}, "cycles", InputRate::Point},
      {kinds::Random{}, "position", InputRate::Point},
      {kinds::Random{}, "max", InputRate::Point},
      {kinds::Random{}, "seed", InputRate::Frame},
      {kinds::Square{}, "scale_y", InputRate::Point},
      {kinds::Square{}, "corner_radius", InputRate::Frame},
      {kinds::Polygon{}, "size", InputRate::Point},
      {kinds::Polygon{}, "sides", InputRate::Frame},
      {kinds::Star{}, "points", InputRate::Frame},
      {kinds::Colorize{}, "color", InputRate::Point},  // colour inputs count like scalars
      {kinds::Colorize{}, "mix", InputRate::Frame},
      {kinds::ParametricCurve{}, "color", InputRate::Point},
      {kinds::Phasor{}, "offset", InputRate::Point},
      {kinds::Phasor{}, "speed_hz", InputRate::Frame},
      {kinds::Noise{}, "speed", InputRate::Frame},
      {kinds::Duplicator{}, "amount", InputRate::Frame},
      {kinds::Output{}, "scale_x", InputRate::Frame},
      {kinds::TrimPath{}, "frame", std::nullopt},  // frame inputs have no rate
      {kinds::Circle{}, "spin", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(schema::rate::input_rate(c.kind, c.key), c.expected) << c.kind.name() << " " << c.key;
}

TEST(GraphModelRates, OutputRatesByKindAndKey) {
  kinds::AudioInput spectrum;
  spectrum.params.mode = clip::AudioOutputMode::Spectrum;
  struct Case {
    NodeKind kind;
    const char* key;
    std::optional<OutputRate> expected;
  };
  const std::vector<Case> cases = {
      {kinds::Oscillator{}, "quadrature", OutputRate::Point},
      {kinds::Noise{}, "out", OutputRate::Point},
      {kinds::AudioInput{}, "out", OutputRate::Inputs},  // Loudness
      {spectrum, "out", OutputRate::Point},
      {kinds::Phasor{}, "out", OutputRate::Inputs},
      {kinds::Color{}, "color", OutputRate::Inputs},
      {kinds::Bpm{}, "beat_phase", OutputRate::Frame},
      {kinds::LaserChase{}, "brightness", OutputRate::Frame},
      {kinds::LaserChase{}, "frame", std::nullopt},
      {kinds::Circle{}, "frame", std::nullopt},
      {kinds::Oscillator{}, "frame", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(schema::rate::output_rate(c.kind, c.key), c.expected) << c.kind.name() << " " << c.key;
  EXPECT_EQ(rate_word(OutputRate::Inputs), "inputs");
  EXPECT_EQ(rate_word(InputRate::Point), "point");
}

// Source node (id 3) -> consumer (id 5) -> Output (id 6), `extra` inserted first.
NodeGraph feed(NodeSpec source, NodeSpec consumer, std::vector<NodeSpec> extra = {}) {
  NodeList nodes = std::move(extra);
  nodes.push_back(std::move(source));
  nodes.push_back(std::move(consumer));
  nodes.push_back(wired(node(kinds::Output{}, 6), "frame", 5, "frame"));
  return NodeGraph(std::move(nodes), 6);
}

TEST(GraphModelRates, PerPointValuesIntoPerFrameInputsAreReported) {
  // Into a per-point input: fine.
  EXPECT_TRUE(feed(node(kinds::Oscillator{}, 3), wired(node(kinds::Circle{}, 5), "scale_x", 3, "out"))
                  .frame_rate_wirings()
                  .empty());

  // Straight into a per-frame input: one warning without origin.
  const auto direct = feed(node(kinds::Oscillator{}, 3), wired(node(kinds::Polygon{}, 5), "sides", 3, "out"))
                          .frame_rate_wirings();
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0], (FrameRateWiring{5, "Polygon", "sides", 3, "Oscillator", "out", std::nullopt}));
  EXPECT_EQ(
      direct[0].message(),
      "node 5 (Polygon) input sides is read once per frame, but node 3 (Oscillator) output out varies per "
      "point, so only its value at the frame's first point is used; to change it over time wire a Phasor or "
      "BPM's beat phase instead");

  // Through an Add: the source is the Add, the origin the oscillator.
  const auto through =
      feed(wired(node(kinds::Add{}, 3), "b", 1, "quadrature"),
           wired(node(kinds::Duplicator{}, 5), "amount", 3, "out"), {node(kinds::Oscillator{}, 1)})
          .frame_rate_wirings();
  ASSERT_EQ(through.size(), 1u);
  EXPECT_EQ(through[0].source_title, "Add");
  EXPECT_EQ(through[0].origin, (RateOrigin{1, "Oscillator"}));
  std::ostringstream shown;
  shown << through[0];
  EXPECT_EQ(
      shown.str(),
      "node 5 (Duplicator) input amount is read once per frame, but node 3 (Add) output out varies per point "
      "(from node 1 (Oscillator)), so only its value at the frame's first point is used; to change it over "
      "time wire a Phasor or BPM's beat phase instead");
}

TEST(GraphModelRates, ValuesThatFollowTheirInputsAreReportedOnlyWhenThoseVary) {
  // A Phasor with its offset unconnected is once per frame.
  EXPECT_TRUE(feed(node(kinds::Phasor{}, 3), wired(node(kinds::Polygon{}, 5), "sides", 3, "out"))
                  .frame_rate_wirings()
                  .empty());
  // With an oscillator on its per-point offset it varies.
  EXPECT_EQ(feed(wired(node(kinds::Phasor{}, 3), "offset", 1, "out"),
                 wired(node(kinds::Polygon{}, 5), "sides", 3, "out"), {node(kinds::Oscillator{}, 1)})
                .frame_rate_wirings()
                .size(),
            1u);
  // An oscillator on its per-frame speed makes no per-point output (the
  // only warning is about the speed input itself).
  const auto speed = feed(wired(node(kinds::Phasor{}, 3), "speed_hz", 1, "out"),
                          wired(node(kinds::Polygon{}, 5), "sides", 3, "out"), {node(kinds::Oscillator{}, 1)})
                         .frame_rate_wirings();
  ASSERT_EQ(speed.size(), 1u);
  EXPECT_EQ(speed[0].node_stable_id, 3u);
  EXPECT_EQ(speed[0].input_key, "speed_hz");
  // A per-frame source (Bpm) never warns; a loop of Adds ends the search.
  EXPECT_TRUE(feed(node(kinds::Bpm{}, 3), wired(node(kinds::Polygon{}, 5), "sides", 3, "beat_phase"))
                  .frame_rate_wirings()
                  .empty());
  EXPECT_TRUE(feed(wired(node(kinds::Add{}, 3), "a", 2, "out"),
                   wired(node(kinds::Polygon{}, 5), "sides", 3, "out"),
                   {wired(node(kinds::Add{}, 2), "a", 3, "out")})
                  .frame_rate_wirings()
                  .empty());
}

TEST(GraphModelRates, PerPointOriginHonoursTheVisitedSet) {
  const NodeGraph g =
      feed(wired(node(kinds::Add{}, 3), "b", 1, "out"), wired(node(kinds::Polygon{}, 5), "sides", 3, "out"),
           {node(kinds::Oscillator{}, 1)});
  std::unordered_set<std::uint64_t> visited;
  EXPECT_EQ(g.per_point_origin(3, "out", visited), (RateOrigin{1, "Oscillator"}));
  EXPECT_EQ(visited, (std::unordered_set<std::uint64_t>{1, 3}));
  // Already visited: none.
  EXPECT_EQ(g.per_point_origin(3, "out", visited), std::nullopt);
  std::unordered_set<std::uint64_t> fresh;
  EXPECT_EQ(g.per_point_origin(42, "out", fresh), std::nullopt);
  EXPECT_EQ(g.per_point_origin(1, "nope", fresh), std::nullopt);
}

TEST(GraphModelReachability, UpstreamSets) {
  const NodeGraph g = NodeGraph::default_graph();
  EXPECT_EQ(g.upstream_of(2), (std::set<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(g.upstream_of(1), (std::set<std::uint64_t>{0, 1}));
  EXPECT_EQ(g.upstream_of(99), (std::set<std::uint64_t>{99}));

  NodeList loose;
  loose.push_back(node(kinds::Circle{}, 4));
  loose.push_back(node(kinds::Output{}, 5));
  EXPECT_EQ(NodeGraph(std::move(loose), 5).upstream_of(5), (std::set<std::uint64_t>{5}));

  using reachability::reach;
  EXPECT_EQ(reach(7, {}), (std::set<std::uint64_t>{7}));
  // Cycles terminate; ids missing from the map are still reached.
  EXPECT_EQ(reach(1, {{1, {2}}, {2, {1, 3}}, {4, {1}}}), (std::set<std::uint64_t>{1, 2, 3}));
}

}  // namespace graph_model_rate_test
