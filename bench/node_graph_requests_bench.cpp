// Node-graph requests on the host thread: the whole node-kind catalogue in
// both views and a search, built per request as the route does; and a
// set-graph request of 200 nodes (validation and the check on a copy of the
// clip).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "runtime/control/dispatch/node_catalog.hpp"
#include "runtime/control/dispatch/node_graph.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace node_graph_requests_bench {

namespace qr = quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;

void BM_NodeCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    auto compact = qr::node_catalog::node_kind_catalogue(std::nullopt, std::nullopt, true);
    auto full = qr::node_catalog::node_kind_catalogue(std::nullopt, std::nullopt, false);
    auto search = qr::node_catalog::node_kind_catalogue(std::nullopt, "circle", true);
    benchmark::DoNotOptimize(compact);
    benchmark::DoNotOptimize(full);
    benchmark::DoNotOptimize(search);
  }
}
BENCHMARK(BM_NodeCatalogue)->Unit(benchmark::kMicrosecond);

// 199 Text nodes and the Output node.
graph::NodeGraph big_graph() {
  graph::NodeList nodes;
  for (std::uint64_t id = 0; id < 199; ++id) {
    nodes.push_back(graph::NodeSpec::defaults_for(graph::kinds::Text{}, id, {static_cast<float>(id), 0.0f}));
  }
  nodes.push_back(graph::NodeSpec::defaults_for(graph::kinds::Output{}, 199, {0.0f, 0.0f}));
  return graph::NodeGraph(std::move(nodes), 199);
}

void BM_SetGraph(benchmark::State& state) {
  qr::PipelineState published = qr::PipelineState::make_default();
  clip::Clip c = *clip::Clip::make_default();
  c.id = 1;
  clip::Layer layer;
  layer.id = 5;
  layer.content =
      clip::LayerContent(clip::NodeGraphLayer{clip::SimpleLayerCommon{}, graph::NodeGraph::default_graph()});
  c.layers = clip::LayerList({layer});
  published.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector<clip::Clip>{c});
  const std::array<double, 2> timings{};
  const graph::NodeGraph g = big_graph();
  for (auto _ : state) {
    qr::node_graph::SetGraphMutation m;
    m.at = qr::node_graph::Address{1, 5};
    m.graph = g;
    auto outcome = std::move(m).apply(qr::ControlContext{published, timings});
    if (!outcome) {
      state.SkipWithError(outcome.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_SetGraph)->Unit(benchmark::kMicrosecond);

}  // namespace node_graph_requests_bench
