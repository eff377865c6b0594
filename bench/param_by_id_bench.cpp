// Parameters by id through the control seam: a description and a write by
// id against a published state, and the listing of a clip with 8 node-graph
// layers of 30 nodes each.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/graph/kinds/generators.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "runtime/control/dispatch/describe.hpp"
#include "runtime/control/dispatch/listing.hpp"
#include "runtime/control/dispatch/set_param.hpp"

namespace param_by_id_bench {

namespace qr = quorvexia::runtime;
namespace qc = quorvexia::engine::clip;
namespace qg = quorvexia::engine::graph;

constexpr std::uint64_t kClip = 5;

// The default graph (oscillator, curve, output) and 27 more oscillators.
qg::NodeGraph thirty_nodes() {
  const qg::NodeGraph base = qg::NodeGraph::default_graph();
  qg::NodeList nodes(base.nodes().begin(), base.nodes().end());
  for (std::uint64_t id = 3; id < 30; ++id) {
    nodes.push_back(qg::NodeSpec::defaults_for(qg::kinds::Oscillator{qc::WaveformType::Sine}, id,
                                               {static_cast<float>(id) * 10.0f, 0.0f}));
  }
  return qg::NodeGraph(std::move(nodes), base.output_node_stable_id());
}

struct Show {
  qr::PipelineState state = qr::PipelineState::make_default();
  std::array<double, 2> timings{};
  qr::ParameterState parameters;

  Show() {
    qc::Clip clip;
    clip.id = kClip;
    std::vector<qc::Layer> layers;
    for (std::uint64_t i = 0; i < 8; ++i) {
      qc::Layer layer;
      layer.id = 100 + i;
      layer.content = qc::LayerContent(qc::NodeGraphLayer{qc::SimpleLayerCommon{}, thirty_nodes()});
      layers.push_back(std::move(layer));
    }
    clip.layers = qc::LayerList(std::move(layers));
    state.clips = std::make_shared<const std::vector<qc::Clip>>(std::vector<qc::Clip>{std::move(clip)});
    state.project.clips = state.clips;
    parameters.clips = *state.clips;
  }
};

const std::vector<std::string> kIds = {"clip:5/macro:2", "clip:5/layer:103/node:12/input:cycles",
                                       "clip:5/layer:100/transform/scale_x", "project/bpm"};

void DescribeById(benchmark::State& st) {
  Show show;
  std::vector<qr::ParamId> ids;
  for (const auto& t : kIds) ids.push_back(*qr::ParamId::parse(t));
  std::size_t i = 0;
  for (auto _ : st) {
    auto d = qr::parameter_object(show.parameters, ids[i++ % ids.size()]);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(DescribeById)->Unit(benchmark::kMicrosecond);

// Each write tries its edit on a copy of the clip before it is sent; the
// copy shares the layers' graphs.
void SetById(benchmark::State& st) {
  Show show;
  const qr::ControlContext context{show.state, show.timings};
  std::vector<qr::ParamId> ids;
  for (const auto& t : kIds) ids.push_back(*qr::ParamId::parse(t));
  std::size_t i = 0;
  for (auto _ : st) {
    auto r = qr::SetParamByIdMutation(qr::write_value::Number{0.5f}, ids[i++ % ids.size()]).apply(context);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(SetById)->Unit(benchmark::kMicrosecond);

void ListGraphClip(benchmark::State& st) {
  Show show;
  std::size_t entries = 0;
  for (auto _ : st) {
    auto list = qr::clip_parameters(show.parameters, kClip, std::nullopt, qr::ParamFilter{});
    entries = list ? list->size() : 0;
    benchmark::DoNotOptimize(list);
  }
  st.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(ListGraphClip)->Unit(benchmark::kMillisecond);

}  // namespace param_by_id_bench
