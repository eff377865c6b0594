// Costs of changing a clip from outside: one parameter write (MIDI and OSC
// send up to 1,000 a second), one macro turn (automation applies macros on
// every tick), a batch of 1,000 edits, and matching an OSC address pattern
// against stored addresses (the OSC input node does it on every evaluation).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/osc/address_pattern.hpp"

namespace clip_edit_bench {

namespace qc = quorvexia::engine::clip;
using P = qc::ParameterType;

// 16 shape layers (ids 1 to 16), four modulators of each kind.
qc::Clip sixteen_layer_clip() {
  std::vector<qc::Layer> layers;
  for (std::uint64_t id = 1; id <= 16; ++id) {
    qc::Layer layer;
    layer.id = id;
    layers.push_back(std::move(layer));
  }
  qc::Clip c;
  c.layers = qc::LayerList(std::move(layers));
  for (int i = 0; i < 20; ++i) (void)c.modulation.try_add_modulator(static_cast<qc::ModulatorType>(i % 5));
  return c;
}

// Arg 0: a modulator setting by id; 1: a component of one layer; 2: a
// component of all 16 layers.
void BM_WriteParamById(benchmark::State& state) {
  qc::Clip c = sixteen_layer_clip();
  const qc::WriteTarget targets[] = {qc::WriteTarget::modulator(qc::ModulatorRef::by_id(14), P::NoiseDetail),
                                     qc::WriteTarget::component(qc::ComponentOwner::Color, P::ColorHue),
                                     qc::WriteTarget::component(qc::ComponentOwner::Transform, P::ScaleX)};
  const qc::LayerScope scopes[] = {qc::LayerScope::all(), qc::LayerScope::specific(9), qc::LayerScope::all()};
  const auto which = static_cast<std::size_t>(state.range(0));
  float v = 0.0f;
  for (auto _ : state) {
    v = v > 0.9f ? 0.0f : v + 0.01f;
    benchmark::DoNotOptimize(qc::write_param(c, scopes[which], targets[which], v));
  }
}
BENCHMARK(BM_WriteParamById)->ArgName("target")->DenseRange(0, 2);

// 20 params over 16 layers: 16 one-layer colour params, two global
// transform params and two modulator params.
void BM_ApplyMacroValue(benchmark::State& state) {
  qc::Clip c = sixteen_layer_clip();
  const auto owner = [](qc::MacroOwnerKind k) { return qc::MacroOwner::of(k); };
  auto& params = c.macros.links[0].params;
  for (std::uint64_t id = 1; id <= 16; ++id)
    params.push_back(
        {qc::MacroTarget::param(owner(qc::MacroOwnerKind::Color), P::ColorHue), {0, 360}, false, id, false});
  params.push_back(
      {qc::MacroTarget::param(owner(qc::MacroOwnerKind::Transform), P::ScaleX), {0, 2}, false, 1, true});
  params.push_back(
      {qc::MacroTarget::param(owner(qc::MacroOwnerKind::Transform), P::Rotation), {0, 90}, true, 1, true});
  params.push_back(
      {qc::MacroTarget::param(qc::MacroOwner::modulator(4), P::NoiseLevel), {0, 1}, false, 1, false});
  params.push_back(
      {qc::MacroTarget::param(qc::MacroOwner::modulator(9), P::NoiseSpeed), {0, 1}, false, 1, false});
  float v = 0.0f;
  for (auto _ : state) {
    v = v > 0.9f ? 0.0f : v + 0.01f;
    benchmark::DoNotOptimize(c.apply_macro_value(0, v));
  }
}
BENCHMARK(BM_ApplyMacroValue)->Unit(benchmark::kMicrosecond);

// 1,000 edits as the show thread receives them: parameter writes on single
// layers and on all layers, opacity changes, routings added and updated.
std::vector<qc::ClipEdit> edit_batch() {
  std::vector<qc::ClipEdit> edits;
  for (int i = 0; i < 1000; ++i) {
    const auto layer = static_cast<std::uint64_t>(1 + i % 16);
    const float f = static_cast<float>(i % 100) / 100.0f;
    switch (i % 5) {
      case 0:
        edits.emplace_back(qc::ClipEdit::WriteParam{
            qc::LayerScope::specific(layer),
            qc::WriteTarget::component(qc::ComponentOwner::Color, P::ColorHue), f * 360.0f});
        break;
      case 1:
        edits.emplace_back(qc::ClipEdit::WriteParam{
            qc::LayerScope::all(), qc::WriteTarget::component(qc::ComponentOwner::Transform, P::ShiftX),
            f - 0.5f});
        break;
      case 2:
        edits.emplace_back(qc::ClipEdit::Layer{layer, qc::LayerEdit{qc::LayerEdit::SetOpacity{f}}});
        break;
      case 3:
        edits.emplace_back(qc::ClipEdit::Modulation{qc::ModulationEdit{
            qc::ModulationEdit::AddRouting{static_cast<std::uint64_t>(i % 20),
                                           {qc::ParameterOwner::of(qc::OwnerKind::Camera),
                                            static_cast<P>(index_of(P::CameraTranslateX) + i % 6)},
                                           layer,
                                           f,
                                           false,
                                           std::nullopt}}});
        break;
      default: {
        qc::ModulationEdit::UpdateRouting update;
        update.routing_id = static_cast<std::uint64_t>(1 + i / 5 % 50);
        update.amount = f;
        edits.emplace_back(qc::ClipEdit::Modulation{qc::ModulationEdit{update}});
      }
    }
  }
  return edits;
}

void BM_EditBatch1000(benchmark::State& state) {
  const qc::Clip original = sixteen_layer_clip();
  const std::vector<qc::ClipEdit> edits = edit_batch();
  std::size_t refused = 0;
  for (auto _ : state) {
    qc::Clip c = original;  // shares the layers until the first edit
    for (const qc::ClipEdit& e : edits) refused += apply_clip_edit(c, e) ? 0 : 1;
    benchmark::DoNotOptimize(c.layers.size());
  }
  state.counters["refused"] = static_cast<double>(refused) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(edits.size()));
}
BENCHMARK(BM_EditBatch1000)->Unit(benchmark::kMicrosecond);

// One pattern against 100 stored addresses of three to five segments; arg
// 0: a literal pattern, 1: single wildcards, 2: a multi wildcard.
void BM_AddressPatternMatches(benchmark::State& state) {
  std::vector<std::string> addresses;
  for (int i = 0; i < 100; ++i)
    addresses.push_back("/show/clip/" + std::to_string(i % 10) + "/layer/" + std::to_string(i / 10) +
                        (i % 3 == 0 ? "/opacity" : ""));
  const char* patterns[] = {"/show/clip/3/layer/7/opacity", "/show/*/3/*/7/opacity", "/show/**/opacity"};
  const char* pattern = patterns[state.range(0)];
  std::size_t hits = 0;
  for (auto _ : state) {
    for (const std::string& a : addresses)
      hits += quorvexia::engine::osc::address_pattern_matches(pattern, a) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_AddressPatternMatches)->ArgName("pattern")->DenseRange(0, 2);

// Twelve "**" before a literal that no segment of a 30-segment address
// equals: every split of every "**" fails, the worst case of the matcher.
void BM_AddressPatternManyMultiWildcards(benchmark::State& state) {
  std::string pattern, address;
  for (int i = 0; i < 12; ++i) pattern += "/**";
  pattern += "/z";
  for (int i = 0; i < 30; ++i) address += "/a";
  std::size_t hits = 0;
  for (auto _ : state) {
    hits += quorvexia::engine::osc::address_pattern_matches(pattern, address) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["matched"] = static_cast<double>(hits);
}
BENCHMARK(BM_AddressPatternManyMultiWildcards)->Unit(benchmark::kMicrosecond);

}  // namespace clip_edit_bench
