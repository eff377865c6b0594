// What the effect layer leaves to the libraries above it: the FX library's
// presets, the effect graph editor, the output-group manager and the
// pipeline's default effects. The engine declares them here; the runtime and
// the application implement them, and the engine never includes those.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/fx/effect.hpp"
#include "engine/graph/eval/eval_sources.hpp"

namespace quorvexia::engine::fx {

// The FX library. Called on the thread that edits the chains.
class EffectPresets {
 public:
  virtual ~EffectPresets() = default;
  // A new effect made from the preset: id "fx-" and a random unsigned 64-bit
  // number in decimal, `source_preset` the preset's id, the preset's name,
  // graph (node storage shared) and a copy of its controls, switched on, no
  // exclusive group, no name override. None for an unknown preset.
  virtual std::optional<EffectInstance> instantiate(std::string_view preset_id) const = 0;
};

// The effect graph editor, which keeps an effect's published controls in
// step with its graph.
class EffectGraphEditor {
 public:
  virtual ~EffectGraphEditor() = default;
  // After an edit of the graph: the controls that still fit it
  // (control_fits), in their order, each survivor on a Phasor node passed
  // through follow_phasor_mode.
  virtual std::vector<EffectControl> remap_controls(const std::vector<EffectControl>& controls,
                                                    const graph::NodeGraph& edited) const = 0;
  // A tempo-synchronised phasor turns a scalar control on "speed_hz" into a
  // sync-rate control (same key, name and node, the phasor's rate as
  // default); a free-running one turns a sync-rate control into a scalar
  // control on "speed_hz" (range from the schema, the input's value or the
  // schema default as default); anything else is given back unchanged.
  virtual EffectControl follow_phasor_mode(const EffectControl& control,
                                           const graph::NodeSpec& phasor) const = 0;
};

// The output-group manager, owner of the chains and of one FxEvaluators at
// run time. Show thread only.
class OutputGroupEffects {
 public:
  virtual ~OutputGroupEffects() = default;
  // Runs every group's chain over its routed frame: once per group, or once
  // per laser while an enabled effect's graph depends on the laser; every
  // effect in chain order (switched-off ones too, their output unused), with
  // the tick's control values written into the graphs around each call. The
  // first error ends a chain and is given back.
  virtual std::optional<graph::EvalError> run_effect_chains() = 0;
  // Drops the evaluators of effects no longer in their group's chain.
  virtual void prune_effect_evaluators() = 0;
  // Switches an effect; switching on switches off the enabled effects of its
  // exclusive group and restarts an effect that retriggers on enable.
  virtual bool set_effect_enabled(std::uint32_t group_id, std::string_view effect_id, bool enabled) = 0;
};

// The pipeline's step that gives every output group the default effect
// presets its chain lacks (by `source_preset`) and has not had removed, each
// as a new effect switched off.
class DefaultEffects {
 public:
  virtual ~DefaultEffects() = default;
  virtual void ensure_default_output_group_effects(GroupEffects& chains,
                                                   const EffectPresets& presets) const = 0;
};

}  // namespace quorvexia::engine::fx
