// A mask layer's outline and feather while the clip plays: the writes of
// mask parameters (automation overrides, modulation) with their order, the
// mask modulator (a private graph of the clip's modulator source nodes that
// drives the mask's ten parameters) and the per-tick mask built from both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/clip/macros/macro_target.hpp"
#include "engine/clip/model/layer_content.hpp"
#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/clip_handler/eval_sources.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/presets/preset_graph.hpp"

namespace quorvexia::engine::clip_handler {

// The ten parameters that move a mask, in their declaration order.
inline constexpr std::array<clip::ParameterType, 10> kMaskParameters = {
    clip::ParameterType::MaskCenterX,      clip::ParameterType::MaskCenterY,
    clip::ParameterType::MaskRadius,       clip::ParameterType::MaskRadiusX,
    clip::ParameterType::MaskRadiusY,      clip::ParameterType::MaskHalfWidth,
    clip::ParameterType::MaskHalfHeight,   clip::ParameterType::MaskRotation,
    clip::ParameterType::MaskCornerRadius, clip::ParameterType::MaskFeather};
bool is_mask_parameter(clip::ParameterType param);

// One value written into a mask.
struct MaskWrite {
  clip::ParameterType param = clip::ParameterType::MaskCenterX;
  float value = 0.0f;
  friend bool operator==(const MaskWrite&, const MaskWrite&) = default;
};

// Moves every corner-radius write to the end, keeping the order of the
// rest: a rectangle's corner radius is then clamped against the half
// extents written in the same list.
void sort_mask_writes(std::span<MaskWrite> writes);
// Applies the writes in list order; a parameter the mask's shape kind lacks
// is skipped.
void apply_mask_writes(clip::MaskLayer& mask, std::span<const MaskWrite> writes);

// The automation values that reach one mask layer: the clip-wide mask
// parameters, then the layer's own (winning over a clip-wide value of the
// same parameter), one write per parameter in parameter order, sorted for
// applying. Other owners and node inputs are ignored.
using AutomationValues = std::unordered_map<clip::MacroTarget, float>;
std::vector<MaskWrite> mask_writes_from_overrides(const AutomationValues& clip_wide,
                                                  const AutomationValues* layer);

// The graph that computes the clip's modulators for one mask layer. It is
// built from one modulation state object and rebuilt (keeping its evaluator)
// whenever the clip hands over another object, equal or not. Show thread
// only (or the thread that owns a private clip runtime).
class MaskModulator {
 public:
  MaskModulator(std::shared_ptr<const clip::ClipModulationState> modulation, std::uint64_t clip_id,
                std::optional<graph::Evaluator> evaluator = std::nullopt);

  // Ends the modulator, handing back its evaluator with every node's state.
  graph::Evaluator into_evaluator() &&;

  bool built_from(const clip::ClipModulationState* modulation) const {
    return modulation_.get() == modulation;
  }
  // Fires that envelope modulator at the clip's local time.
  void trigger_envelope(std::uint64_t envelope_id, float time) {
    evaluator_.trigger_envelope(envelope_id, time);
  }
  // Whether none of its envelopes is in the middle of a run.
  bool envelopes_complete() const { return evaluator_.envelopes_complete(); }
  const graph::Evaluator& evaluator() const { return evaluator_; }
  graph::Evaluator& evaluator() { return evaluator_; }
  // Modulator id -> its node; empty when there is no graph.
  const graph::IdIndexMap& modulator_nodes() const { return modulator_nodes_; }
  bool has_graph() const { return graph_.has_value(); }

  // Applies this tick's modulation of the layer's mask parameters to
  // `mask`: every routing of the clip to this mask layer, grouped by
  // parameter, adds amount × range × its modulator's value (through the
  // routing's curve, inverted as the routing says) to the parameter's value
  // in `mask`. Nothing when no routing targets the mask; a graph that does
  // not compile leaves the mask unmodulated and is tried again next time.
  void modulate(clip::MaskLayer& mask, std::uint64_t layer_id, const SourceInputs& inputs);

 private:
  bool compile();
  float modulator_value(std::uint64_t modulator_id, const graph::EvalSources& sources);

  std::shared_ptr<const clip::ClipModulationState> modulation_;
  std::uint64_t clip_id_ = 0;
  graph::Evaluator evaluator_;
  std::optional<graph::NodeGraph> graph_;
  graph::IdIndexMap modulator_nodes_;
  std::optional<graph::CompiledGraph> compiled_;
  SourceNodes source_nodes_;
  graph::EvalSources sources_;                           // of every tick, storage kept across them
  std::vector<std::pair<std::uint64_t, float>> values_;  // this tick's modulator values
};

// Rebuild rule: a modulator is made when there is none, and remade (keeping
// the evaluator) when it was built from another modulation state object.
MaskModulator& ensure_mask_modulator(std::optional<MaskModulator>& modulator,
                                     const std::shared_ptr<const clip::ClipModulationState>& modulation,
                                     std::uint64_t clip_id);

// The mask of this tick for one mask layer, written over `tick_mask`: the
// configured mask, the pending override writes applied, then the
// modulation (the modulator made or remade first).
void update_tick_mask(clip::MaskLayer& tick_mask, const clip::MaskLayer& configured,
                      std::span<const MaskWrite> pending_writes, std::optional<MaskModulator>& modulator,
                      const std::shared_ptr<const clip::ClipModulationState>& modulation,
                      std::uint64_t clip_id, std::uint64_t layer_id, const SourceInputs& inputs);

}  // namespace quorvexia::engine::clip_handler
