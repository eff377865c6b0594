// The runtime of a simple layer's preset graph: the preset its settings
// expand into, the evaluator that runs it, and the rule that decides on
// every tick whether the preset is kept (its node defaults refreshed from
// the settings) or built again because the layer's structure changed.
// Show thread only (or the thread that owns a private clip runtime).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/clip/shape_settings.hpp"
#include "engine/clip_handler/eval_sources.hpp"
#include "engine/clip_handler/node_values.hpp"
#include "engine/clip_handler/text_sources.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/presets/view.hpp"

namespace quorvexia::engine::clip_handler {

// What a preset was built for, beyond its recorded blocks, routings and
// modulators: a change of any of it means building the preset again.
struct PresetStructureKey {
  clip::InputMode input_mode = clip::InputMode::Shape;
  bool apply_color = false;
  std::optional<clip::ResolutionSetting> lissajous_resolution;  // none without lissajous settings
  std::optional<clip::ShapeSettings> shape;

  static PresetStructureKey of(const graph::SimpleLayerView& view);
};

// Whether `preset`, built under `key`, still fits the view: same key, the
// optional blocks (dotter, dot colour, z axis, duplicator, camera) present
// exactly where the view needs them, the same routings one by one, the
// same polarity of every modulator the preset depends on, and a node for
// each of the clip's modulators.
bool preset_structure_fits(const graph::PresetGraph& preset, const PresetStructureKey& key,
                           const graph::SimpleLayerView& view, std::uint64_t layer_id);

// The compiled preset and the sources of one evaluation: the runtime's own,
// written over by its next call.
struct PreparedPreset {
  const graph::CompiledGraph* graph = nullptr;
  graph::EvalSources& sources;
};

struct PresetGraphRuntime {
  std::optional<graph::PresetGraph> preset;  // empty until the first sync
  std::optional<PresetStructureKey> key;     // recorded at each build
  // Of the compiled preset: found again after every sync (storage kept).
  SourceNodes source_nodes;
  bool source_nodes_current = false;
  graph::EvalSources eval_sources;  // of every evaluation, storage kept across them
  graph::Evaluator evaluator;       // lives as long as the runtime, across rebuilds
  TextSources text_sources;
  ScalarPreviews previews;
  NodeValues node_values;
  std::uint64_t clip_id = 0;   // owner of the preset's audio inputs
  std::uint64_t layer_id = 0;  // given to the preset builder

  PresetGraphRuntime(std::uint64_t clip_id, std::uint64_t layer_id, graph::Evaluator evaluator);

  // Brings the preset up to date with the view: keeps it and refreshes its
  // defaults while its structure fits, builds it again otherwise.
  void sync(const graph::SimpleLayerView& view);

  // The compiled preset with the sources of one evaluation: `source` (when
  // given) as the source node's received frame, the tick's inputs and the
  // laser. None without a preset or when the preset does not compile.
  std::optional<PreparedPreset> sources(graph::Frame source, const SourceInputs& inputs,
                                        std::optional<LaserContext> laser);

  // The preset graph's node list, for the node values; null without one.
  const graph::NodeList* nodes() const { return preset ? &preset->graph.nodes().get() : nullptr; }
};

}  // namespace quorvexia::engine::clip_handler
