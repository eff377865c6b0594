// Per-tick cost of keeping a simple layer's preset graph: the defaults
// refresh of a kept preset with its compiled graph brought up to date
// (nothing changed, or the layer colour moving every tick), and the full
// rebuild (build, refresh, validate, compile) a structural change costs.
// The layer: a star with dotter, duplicator and camera, three modulators
// and six routings, two macros.

#include <benchmark/benchmark.h>

#include "bench/preset_layer.hpp"
#include "engine/graph/presets/defaults.hpp"

namespace {

using namespace quorvexia::engine;
using quorvexia::engine::bench::modulated_star_layer;
using quorvexia::engine::bench::PresetLayer;

void BM_PresetDefaultsRefresh(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  PresetLayer layer = modulated_star_layer();
  graph::PresetGraph preset = graph::PresetGraph::for_layer(layer.view(), PresetLayer::kLayerId);
  benchmark::DoNotOptimize(preset.compiled_lenient());
  float hue = 0.0f;
  for (auto _ : state) {
    if (moving) {
      hue = hue >= 359.0f ? 0.0f : hue + 1.0f;
      layer.common.color = clip::LayerColor::hsl(hue, 1.0f, 0.5f);
    }
    graph::update_simple_graph_defaults(preset, layer.view(), layer.modulation, layer.macros,
                                        layer.common.color_fade_ends);
    auto compiled = preset.compiled_lenient();
    benchmark::DoNotOptimize(compiled);
  }
  state.counters["nodes"] = static_cast<double>(preset.graph.nodes().size());
}
BENCHMARK(BM_PresetDefaultsRefresh)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PresetRebuild(benchmark::State& state) {
  const PresetLayer layer = modulated_star_layer();
  for (auto _ : state) {
    graph::PresetGraph preset = graph::PresetGraph::for_layer(layer.view(), PresetLayer::kLayerId);
    auto compiled = preset.compiled_lenient();
    benchmark::DoNotOptimize(compiled);
  }
}
BENCHMARK(BM_PresetRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
