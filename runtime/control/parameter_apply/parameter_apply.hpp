#pragma once

// ParameterApply: turns values from MIDI, OSC and DMX controllers into show
// changes. The processors open one batch per poll on the show thread; the
// DMX processor and the global-parameter mutation apply one value at a time.
// A batch reads one ControlStateView and never changes it: clip parameters
// go to an edited copy of each clip touched, sent as one whole-clip
// replacement per clip when the batch finishes, and speed and blackout once
// per batch; every other change becomes a command at once, in order. While
// the batch is open, get_current_value reads through its pending changes so
// that feedback computed inside a poll shows what the poll applied.
//
// Thread ownership: one batch on one thread (the show thread, or the control
// API's thread for apply_one).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "runtime/control/fx_values.hpp"
#include "runtime/control/state_view.hpp"
#include "runtime/control/target.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"

namespace quorvexia::runtime {

class ParameterApply {
 public:
  explicit ParameterApply(const ControlStateView& view);

  // Opens a batch, applies one value and finishes it.
  static std::vector<PipelineCommand> apply_one(const ControlStateView& view, const ControlTarget& target,
                                                bool trigger, float value);

  // Applies one value; a target that cannot be resolved in the view is
  // ignored. `trigger` marks a press of a button-like control; a continuous
  // value comes normalised to 0..1.
  void process(const ControlTarget& target, bool trigger, float value);
  // The commands of the batch: those made while processing, then blackout,
  // speed and one whole-clip replacement per clip touched.
  std::vector<PipelineCommand> finish() &&;

  // The target's value in 0..1 as feedback shows it, pending changes included.
  std::optional<float> get_current_value(const ControlTarget& target) const;
  // 11 for an effect control that holds a sync rate: an encoder tick moves it
  // by whole steps.
  std::optional<std::size_t> step_count(const ControlTarget& target) const;

  void process_output_group_param(std::uint32_t group, OutputGroupParam param, bool trigger, float value);
  // A switch parameter's value: pressed, the opposite of its current state;
  // otherwise on from 0.5. Every other parameter passes unchanged.
  float resolve_toggle_value(const engine::clip::Clip& clip, std::uint64_t layer_id,
                             const ModulationTarget& target, bool trigger, float value) const;

  void write_color(std::uint32_t group, const EffectHandle& handle, engine::fx::Rgb color);
  std::optional<engine::fx::Rgb> current_color(const output_group::OutputGroup& group,
                                               const EffectHandle& handle) const;
  void write_sync_rate(std::uint32_t group, const EffectHandle& handle, SyncRate rate);
  std::optional<SyncRate> current_sync_rate(const output_group::OutputGroup& group,
                                            const EffectHandle& handle) const;

 private:
  struct EffectKey {
    std::uint64_t slot = 0;
    std::uint32_t group = 0;
    std::string key;
    friend bool operator==(const EffectKey&, const EffectKey&) = default;
  };
  struct EffectKeyHash {
    std::size_t operator()(const EffectKey& k) const;
  };

  void push(PipelineCommand command);
  engine::clip::Clip& staged(const engine::clip::Clip& clip);
  const engine::clip::Clip& current(const engine::clip::Clip& clip) const;
  void write_clip_param(const ClipLayerRef& ref, const ModulationTarget& target, bool trigger, float value);
  void trigger_envelope(const std::optional<ClipLayerRef>& ref, const ModulationTarget& target, bool trigger);
  void process_layer(std::uint64_t index, LayerParam param, bool trigger, float value);
  const output_group::OutputGroup* effect_group(const ControlTarget& target) const;
  void process_effect(const ControlTarget& target, bool trigger, float value);
  void process_recall(const ControlTarget& target, const FxRecall& recall, bool trigger);
  void process_color_channel(const output_group::OutputGroup& group, const EffectHandle& handle, float value);
  std::optional<float> effect_value(const ControlTarget& target) const;

  std::vector<PipelineCommand> commands_;
  const ControlStateView& view_;
  std::unordered_map<std::uint64_t, engine::clip::Clip> staged_clips_;
  std::unordered_map<EffectKey, engine::fx::Rgb, EffectKeyHash> pending_colors_;
  std::unordered_map<EffectKey, SyncRate, EffectKeyHash> pending_sync_rates_;
  float speed_;
  bool blackout_;
  bool blackout_touched_ = false;
  bool speed_touched_ = false;
};

}  // namespace quorvexia::runtime
