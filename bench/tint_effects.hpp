// The effects and frame of the effect-chain benchmarks: a colour tint whose
// mix a driver node can feed, and a 500-point line.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/fx/effect.hpp"
#include "engine/graph/eval/eval_sources.hpp"
#include "engine/graph/node_kind.hpp"

namespace quorvexia::bench {

inline engine::graph::NodeSpec bench_node(engine::graph::NodeKind kind, std::uint64_t id) {
  return engine::graph::NodeSpec::defaults_for(std::move(kind), id, {0.0f, 0.0f});
}

// FxInput (0) -> Colorize (1) -> Output (2); a driver given as node 3 feeds
// the colorize's mix from its output `driver_out`.
inline engine::fx::EffectInstance tint_effect(std::string id, engine::graph::ColorTriple color,
                                              std::optional<engine::graph::NodeSpec> driver = std::nullopt,
                                              std::string_view driver_out = "out") {
  namespace graph = engine::graph;
  graph::NodeList nodes;
  nodes.push_back(bench_node(graph::kinds::FxInput{}, 0));
  graph::NodeSpec colorize = bench_node(graph::kinds::Colorize{color}, 1);
  colorize.inputs["frame"].connection = graph::Connection{0, "frame"};
  if (driver) colorize.inputs["mix"].connection = graph::Connection{3, std::string(driver_out)};
  nodes.push_back(std::move(colorize));
  graph::NodeSpec output = bench_node(graph::kinds::Output{}, 2);
  output.inputs["frame"].connection = graph::Connection{1, "frame"};
  nodes.push_back(std::move(output));
  if (driver) {
    driver->stable_id = 3;
    nodes.push_back(std::move(*driver));
  }
  engine::fx::EffectInstance e;
  e.id = std::move(id);
  e.name = e.id;
  e.set_graph(graph::NodeGraph(std::move(nodes), 2));
  return e;
}

inline engine::graph::Frame frame_of_500_points() {
  engine::Stroke s;
  for (int i = 0; i < 500; ++i) {
    const float x = static_cast<float>(i) / 250.0f - 1.0f;
    s.points.push_back(engine::PathPoint{x, x * 0.5f, 0.0f, 255, 64, 0});
  }
  return std::make_shared<const engine::FrameGraph>(engine::FrameGraph{engine::FrameSegment{s}});
}

}  // namespace quorvexia::bench
