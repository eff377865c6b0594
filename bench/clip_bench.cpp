// The clip costs the GUI, undo and control paths pay: writing and reading a
// 16-layer clip, comparing two clips by their stored form, copying a clip
// (which shares its layers instead of copying their contents) and bounding
// a control value by the parameter metadata.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/json/record.hpp"

namespace {

namespace qc = quorvexia::engine::clip;
namespace qj = quorvexia::engine::json;

// Sixteen layers of every kind, a few macro params and modulators.
qc::Clip sixteen_layer_clip() {
  qc::Clip clip = *qc::Clip::make_default();
  auto& layers = clip.layers.make_mut();
  layers.clear();
  for (int i = 0; i < 16; ++i) {
    const std::string name = "Layer " + std::to_string(i + 1);
    switch (i % 4) {
      case 0:
        layers.push_back(*qc::Layer::new_simple(name, qc::InputMode::Shape));
        break;
      case 1:
        layers.push_back(*qc::Layer::new_simple(name, qc::InputMode::Text));
        break;
      case 2:
        layers.push_back(*qc::Layer::new_node_graph(name));
        break;
      default:
        layers.push_back(*qc::Layer::new_mask(name));
        break;
    }
  }
  for (auto& link : clip.macros.links) {
    qc::MacroParam p;
    p.target =
        qc::MacroTarget::param(qc::MacroOwner::of(qc::MacroOwnerKind::Color), qc::ParameterType::ColorHue);
    p.range = {0.0f, 360.0f};
    link.params.push_back(p);
  }
  (void)clip.modulation.try_add_oscillator_modulator();
  (void)clip.modulation.try_add_noise_modulator();
  return clip;
}

void BM_ClipWriteCompact(benchmark::State& state) {
  const qc::Clip clip = sixteen_layer_clip();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = qj::to_json_text(clip);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ClipWriteCompact)->Unit(benchmark::kMicrosecond);

// Reading from an already parsed document tree, as the project loader does.
void BM_ClipReadTree(benchmark::State& state) {
  const std::string text = qj::to_json_text(sixteen_layer_clip());
  const qj::Value tree = qj::to_tree(*qj::parse(text));
  for (auto _ : state) {
    auto clip = qc::clip_from_json_value(tree);
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_ClipReadTree)->Unit(benchmark::kMicrosecond);

void BM_ClipContentEq(benchmark::State& state) {
  const qc::Clip a = sixteen_layer_clip();
  const qc::Clip b = *qc::clip_from_json_value(qj::to_tree(*qj::parse(qj::to_json_text(a))));
  for (auto _ : state) benchmark::DoNotOptimize(qc::Clip::content_eq(a, b));
}
BENCHMARK(BM_ClipContentEq)->Unit(benchmark::kMicrosecond);

// A copy shares the layer list: its cost does not grow with the layers.
void BM_ClipCopy(benchmark::State& state) {
  const qc::Clip clip = sixteen_layer_clip();
  for (auto _ : state) {
    qc::Clip copy = clip;
    benchmark::DoNotOptimize(copy);
  }
  state.counters["shares_layers"] = qc::Clip(clip).layers.shares_with(clip.layers) ? 1 : 0;
}
BENCHMARK(BM_ClipCopy)->Unit(benchmark::kNanosecond);

void BM_ApplyBounds(benchmark::State& state) {
  float v = 370.0f;
  for (auto _ : state) {
    v = qc::metadata(qc::ParameterType::OscPhase).apply_bounds(v + 400.0f);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ApplyBounds)->Unit(benchmark::kNanosecond);

}  // namespace
