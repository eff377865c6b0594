// What the editors show of a layer's modulation after a tick: the last
// value of every node, each modulated parameter's value (or the band it
// sweeps across the frame), where each routing's input sits on its curve,
// how far each envelope has run, and the waveform previews of the lissajous
// axes and the periodic modulators. All of it is read from the layer's
// evaluator and preset; nothing here changes what reaches the lasers.
// Show thread only; the shared maps may be read anywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/eval/live_scalar.hpp"
#include "engine/graph/presets/preset_graph.hpp"

namespace quorvexia::engine::clip_handler {

// The node values of one layer, published for editors. Each map is
// replaced whole, never changed once shared, so an editor's copy stays
// valid while the layer moves on.
struct NodeValues {
  std::shared_ptr<const graph::ScalarSnapshot> scalars;
  std::shared_ptr<const graph::FrameSnapshot> frames;

  NodeValues();  // two empty maps

  // With the node list the evaluator ran: new snapshots of its cached
  // values. Without (nobody asked for node values this tick): maps that
  // hold something are replaced by empty ones.
  void refresh(const graph::Evaluator& evaluator, const graph::NodeList* nodes);
};

// The key of a scalar preview: a lissajous axis (the signal wired into the
// curve's "x", "y" or "z") or a modulator by id.
enum class ScalarPreviewKind : std::uint8_t { SynthX, SynthY, SynthZ, Modulator };
struct ScalarPreviewTarget {
  ScalarPreviewKind kind = ScalarPreviewKind::SynthX;
  std::uint64_t modulator_id = 0;  // Modulator only

  static ScalarPreviewTarget modulator(std::uint64_t id) { return {ScalarPreviewKind::Modulator, id}; }
  friend bool operator==(const ScalarPreviewTarget& a, const ScalarPreviewTarget& b) {
    return a.kind == b.kind && (a.kind != ScalarPreviewKind::Modulator || a.modulator_id == b.modulator_id);
  }
};
struct ScalarPreviewTargetHash {
  std::size_t operator()(const ScalarPreviewTarget& t) const noexcept {
    const std::uint64_t id = t.kind == ScalarPreviewKind::Modulator ? t.modulator_id : 0;
    return graph::FastIdHash{}(id * 8 + static_cast<std::uint64_t>(t.kind));
  }
};
inline constexpr std::size_t kScalarPreviewSamples = 100;
using ScalarPreviewSamples = std::array<float, kScalarPreviewSamples>;
using ScalarPreviews = std::unordered_map<ScalarPreviewTarget, ScalarPreviewSamples, ScalarPreviewTargetHash>;

// The previews of a node-graph layer: one empty map, made on first use and
// shared by every caller.
const ScalarPreviews& empty_scalar_previews();

// Refills `previews` (storage kept) from the preset: the connected axes of
// its lissajous curve, then every oscillator and noise modulator the preset
// has a node for, each evaluated at 100 points with the tick's sources (no
// source frame, no laser). An evaluation that fails or gives another count
// leaves its key out. Empty without a preset; nothing is evaluated without
// sources or a compiled preset.
void rebuild_scalar_previews(ScalarPreviews& previews, graph::PresetGraph* preset,
                             const clip::ClipModulationState& modulation, graph::Evaluator& evaluator,
                             const graph::EvalSources* sources);

using ModulatedValues = std::unordered_map<clip::ModulationTarget, graph::LiveScalar>;
using CurvePositions = std::unordered_map<clip::ModulationTarget, float>;
using EnvelopePhases = std::unordered_map<std::uint64_t, float, graph::FastIdHash>;

// Each modulated parameter's value in parameter units (bounded as the
// parameter's metadata says), a varying value whose converted extremes
// meet read as one value. Empty without a preset or without node values.
ModulatedValues modulated_param_values(const graph::PresetGraph* preset, const NodeValues& values);

// Where each routing's input sits on its curve, 0 to 1 (a bipolar input
// mapped from -1..1). Empty without a preset or without node values.
CurvePositions routing_curve_positions(const graph::PresetGraph* preset, const NodeValues& values);

// How far each running envelope has got at layer time t, 0 to 1: the
// Envelope nodes of a node-graph layer by stable id, or the envelope
// modulators of a simple layer's clip by modulator id. Envelopes without a
// positive duration or not running give no entry.
EnvelopePhases graph_envelope_phases(const graph::NodeGraph& graph, const graph::Evaluator& evaluator,
                                     float t);
EnvelopePhases modulator_envelope_phases(const clip::ClipModulationState& modulation,
                                         const graph::Evaluator& evaluator, float t);

}  // namespace quorvexia::engine::clip_handler
