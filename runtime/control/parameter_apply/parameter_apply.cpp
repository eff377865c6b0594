// Parameter apply: controller values dispatched by target into staged clip
// copies, pending effect values and pipeline commands.

#include "runtime/control/parameter_apply/parameter_apply.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/fx/controls.hpp"
#include "runtime/control/values.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/cue_command.hpp"

namespace quorvexia::runtime {

namespace {

using engine::clip::ParameterType;
using Group = output_group::OutputGroup;

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }
float flag(bool b) { return b ? 1.0f : 0.0f; }

PipelineCommand group_command(OutputGroupCommand::Variant v) {
  return PipelineCommand(PipelineCommand::OutputGroup{OutputGroupCommand(std::move(v))});
}
PipelineCommand clip_command(ClipCommand::Variant v) {
  return PipelineCommand::from(ClipCommand(std::move(v)));
}
PipelineCommand output_command(OutputCommand::Variant v) {
  return PipelineCommand(PipelineCommand::Output{OutputCommand(std::move(v))});
}
PipelineCommand control_command(ControlCommand::Variant v) {
  return PipelineCommand::control(ControlCommand(std::move(v)));
}
PipelineCommand cue_command(CueCommand::Variant v) {
  return control_command(ControlCommand::Cue{make_box<CueCommand>(std::move(v))});
}
PipelineCommand timecode_command(TimecodeCommand::Variant v) {
  return control_command(ControlCommand::Timecode{TimecodeCommand{std::move(v)}});
}

// A clip-edit batch of one change to one layer.
PipelineCommand layer_edit(std::uint64_t clip_id, std::uint64_t layer_id,
                           engine::clip::LayerEdit::Variant op) {
  std::vector<ClipEdit> edits;
  edits.emplace_back(ClipEdit::Layer{layer_id, engine::clip::LayerEdit{std::move(op)}});
  return clip_command(ClipCommand::ApplyClipEdits{clip_id, std::move(edits), 0});
}

// The switch parameters: a value sets them on from 0.5, a press flips them.
// The envelope hit is a trigger a controller may press, but it holds no
// on/off state to flip.
bool is_switch(ParameterType p) { return p != ParameterType::EnvelopeHit && is_toggle_parameter(p); }

bool is_envelope_hit(const ModulationTarget& t) {
  return t.owner.is_modulator() && t.param == ParameterType::EnvelopeHit;
}

// The channel a colour-channel key names after its last ".".
std::optional<std::size_t> color_channel(std::string_view name) {
  if (name == "r" || name == "red") return 0;
  if (name == "g" || name == "green") return 1;
  if (name == "b" || name == "blue") return 2;
  return std::nullopt;
}

bool is_recall(const ControlTarget& t) {
  return std::holds_alternative<target::OutputGroupFxRecall>(t.value) ||
         std::holds_alternative<target::SelectedOutputGroupFxRecall>(t.value);
}

const FxRecall* recall_of(const ControlTarget& t) {
  if (auto* r = std::get_if<target::OutputGroupFxRecall>(&t.value)) return &r->recall;
  if (auto* r = std::get_if<target::SelectedOutputGroupFxRecall>(&t.value)) return &r->recall;
  return nullptr;
}

}  // namespace

std::size_t ParameterApply::EffectKeyHash::operator()(const EffectKey& k) const {
  const std::size_t h = std::hash<std::string_view>{}(k.key);
  return h ^
         (std::hash<std::uint64_t>{}(k.slot) * 31u + k.group + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

ParameterApply::ParameterApply(const ControlStateView& view)
    : view_(view), speed_(view.speed), blackout_(view.blackout) {}

std::vector<PipelineCommand> ParameterApply::apply_one(const ControlStateView& view,
                                                       const ControlTarget& target, bool trigger,
                                                       float value) {
  ParameterApply batch(view);
  batch.process(target, trigger, value);
  return std::move(batch).finish();
}

void ParameterApply::push(PipelineCommand command) { commands_.push_back(std::move(command)); }

engine::clip::Clip& ParameterApply::staged(const engine::clip::Clip& clip) {
  auto it = staged_clips_.find(clip.id);
  if (it == staged_clips_.end()) it = staged_clips_.emplace(clip.id, clip).first;
  return it->second;
}

const engine::clip::Clip& ParameterApply::current(const engine::clip::Clip& clip) const {
  auto it = staged_clips_.find(clip.id);
  return it == staged_clips_.end() ? clip : it->second;
}

void ParameterApply::process(const ControlTarget& t, bool trigger, float value) {
  using namespace target;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, SelectedClip>) {
          auto ref = view_.resolve_selected();
          if (is_envelope_hit(v.target)) return trigger_envelope(ref, v.target, trigger);
          if (ref) write_clip_param(*ref, v.target, trigger, value);
        } else if constexpr (std::is_same_v<T, SelectedClipLayer>) {
          auto ref = view_.resolve_layer_by_index(v.layer);
          if (is_envelope_hit(v.target)) return trigger_envelope(ref, v.target, trigger);
          if (ref) write_clip_param(*ref, v.target, trigger, value);
        } else if constexpr (std::is_same_v<T, ClipLayer>) {
          process_layer(v.layer, v.param, trigger, value);
        } else if constexpr (std::is_same_v<T, GlobalOutput>) {
          if (v.param == GlobalOutputParam::Blackout) {
            blackout_touched_ = true;
            blackout_ = trigger ? !blackout_ : value > 0.5f;
          } else {
            speed_touched_ = true;
            speed_ = value * 8.0f;
          }
        } else if constexpr (std::is_same_v<T, target::OutputGroup>) {
          if (v.group < view_.output_groups.size()) {
            process_output_group_param(view_.output_groups[v.group].id, v.param, trigger, value);
          }
        } else if constexpr (std::is_same_v<T, SelectedOutputGroup>) {
          if (v.param != OutputGroupParam::Select && view_.selected_output_group_id) {
            process_output_group_param(*view_.selected_output_group_id, v.param, trigger, value);
          }
        } else if constexpr (std::is_same_v<T, OutputGroupFxRecall> ||
                             std::is_same_v<T, SelectedOutputGroupFxRecall>) {
          process_recall(t, v.recall, trigger);
        } else if constexpr (std::is_same_v<T, OutputGroupFx> || std::is_same_v<T, SelectedOutputGroupFx> ||
                             std::is_same_v<T, OutputGroupFxByPreset> ||
                             std::is_same_v<T, SelectedOutputGroupFxByPreset>) {
          process_effect(t, trigger, value);
        } else if constexpr (std::is_same_v<T, ClipCell>) {
          if (trigger) push(clip_command(ClipCommand::SelectPosition{v.row, v.column}));
        } else if constexpr (std::is_same_v<T, ClipCellOutputGroup>) {
          if (!trigger) return;
          push(clip_command(ClipCommand::SelectPosition{v.row, v.column}));
          if (v.group >= view_.output_groups.size()) return;
          for (const auto& clip : view_.clips) {
            if (clip.row == v.row && clip.column == v.column) {
              push(group_command(OutputGroupCommand::SetGroupClip{clip.id, view_.output_groups[v.group].id}));
              return;
            }
          }
        } else if constexpr (std::is_same_v<T, Bpm>) {
          if (v.param == BpmParam::Value) {
            push(control_command(ControlCommand::SetBpm{20.0f + value * 280.0f}));
          } else if (trigger) {
            push(v.param == BpmParam::Tap ? control_command(ControlCommand::TapTempo{})
                                          : control_command(ControlCommand::ResyncBeat{}));
          }
        } else if constexpr (std::is_same_v<T, Cue>) {
          const bool on = value > 0.5f;
          switch (v.param.action) {
            case CueAction::PlayPause:
              if (on && !view_.cue_list_playing) push(cue_command(CueCommand::Play{std::nullopt}));
              if (!on && view_.cue_list_playing) push(cue_command(CueCommand::Pause{}));
              break;
            case CueAction::Stop:
              if (trigger) push(cue_command(CueCommand::Stop{}));
              break;
            case CueAction::Next:
              if (trigger) push(cue_command(CueCommand::Next{}));
              break;
            case CueAction::Previous:
              if (trigger) push(cue_command(CueCommand::Previous{}));
              break;
            case CueAction::GoTo:
              if (trigger) push(cue_command(CueCommand::Play{static_cast<std::size_t>(v.param.cue)}));
              break;
            case CueAction::ToggleLoop:
              if (on != view_.cue_list_loop) {
                push(control_command(ControlCommand::CueEdit{make_box<CueEdit>(CueEdit::SetLoop{on})}));
              }
              break;
          }
        } else if constexpr (std::is_same_v<T, Macro>) {
          const auto* clip = view_.selected_clip();
          if (clip && v.index < engine::kMacroLinkCount) {
            staged(*clip).apply_macro_value(static_cast<std::size_t>(v.index), unit(value));
          }
        } else if constexpr (std::is_same_v<T, Timecode>) {
          const bool on = value > 0.5f;
          switch (v.param) {
            case TimecodeParam::PlayPause:
              if (on && !view_.timecode_playing) push(timecode_command(TimecodeCommand::Play{}));
              if (!on && view_.timecode_playing) push(timecode_command(TimecodeCommand::Pause{}));
              break;
            case TimecodeParam::Stop:
              if (trigger) push(timecode_command(TimecodeCommand::Stop{}));
              break;
            case TimecodeParam::Seek: {
              // Truncated toward zero and saturated; negative and NaN give 0.
              const double frames =
                  static_cast<double>(value) * static_cast<double>(view_.timecode_length_frames);
              std::uint64_t frame = 0;
              if (frames >= 18446744073709551616.0) {
                frame = std::numeric_limits<std::uint64_t>::max();
              } else if (frames > 0.0) {
                frame = static_cast<std::uint64_t>(frames);
              }
              push(timecode_command(TimecodeCommand::Seek{TimecodePosition{frame, view_.timecode_rate}}));
              break;
            }
            case TimecodeParam::SkipBack:
              if (trigger) push(timecode_command(TimecodeCommand::SkipFrames{-1}));
              break;
            case TimecodeParam::SkipForward:
              if (trigger) push(timecode_command(TimecodeCommand::SkipFrames{1}));
              break;
            case TimecodeParam::LoopClip:
              if (trigger) push(timecode_command(TimecodeCommand::ToggleClipLoop{}));
              break;
            case TimecodeParam::Mute:
              if (trigger) {
                push(control_command(
                    ControlCommand::Audio{AudioTrackCommand{AudioTrackCommand::ToggleMute{}}}));
              }
              break;
          }
        }
        // Bank shifts are the processors' own.
      },
      t.value);
}

void ParameterApply::write_clip_param(const ClipLayerRef& ref, const ModulationTarget& target, bool trigger,
                                      float value) {
  auto& clip = staged(*ref.clip);
  const float v = resolve_toggle_value(clip, ref.layer_id, target, trigger, value);
  apply_to_clip_layer(clip, ref.layer_id, target, v);
}

void ParameterApply::trigger_envelope(const std::optional<ClipLayerRef>& ref, const ModulationTarget& target,
                                      bool trigger) {
  if (!trigger || !ref) return;
  const auto& owner = target.owner;
  std::uint64_t position = 0;
  for (const auto& m : ref->clip->modulation.modulators) {
    if (m.mode != owner.modulator_type) continue;
    if (++position == owner.modulator_position) {
      push(control_command(ControlCommand::TriggerEnvelope{ref->clip_id, m.id}));
      return;
    }
  }
}

void ParameterApply::process_layer(std::uint64_t index, LayerParam param, bool trigger, float value) {
  auto ref = view_.resolve_layer_by_index(index);
  if (!ref) return;
  const auto& layer = ref->clip->layers[index];
  switch (param) {
    case LayerParam::Select:
      if (trigger) push(clip_command(ClipCommand::SelectLayer{ref->clip_id, ref->layer_id}));
      break;
    case LayerParam::Opacity:
      push(layer_edit(ref->clip_id, ref->layer_id, engine::clip::LayerEdit::SetOpacity{value}));
      break;
    case LayerParam::Visible:
      if (trigger)
        push(layer_edit(ref->clip_id, ref->layer_id, engine::clip::LayerEdit::SetVisibility{!layer.visible}));
      break;
  }
}

void ParameterApply::process_output_group_param(std::uint32_t group, OutputGroupParam param, bool trigger,
                                                float value) {
  switch (param) {
    case OutputGroupParam::Send:
      if (trigger && view_.selected_clip_id) {
        push(group_command(OutputGroupCommand::SetGroupClip{view_.selected_clip_id, group}));
      }
      break;
    case OutputGroupParam::Clear:
      if (trigger) push(group_command(OutputGroupCommand::SetGroupClip{std::nullopt, group}));
      break;
    case OutputGroupParam::Opacity:
      if (view_.find_group(group)) push(group_command(OutputGroupCommand::SetGroupOpacity{group, value}));
      break;
    case OutputGroupParam::Select:
      if (trigger) push(group_command(OutputGroupCommand::SelectOutputGroup{group}));
      break;
    case OutputGroupParam::SelectClip:
      if (trigger) push(group_command(OutputGroupCommand::SelectGroupClip{group}));
      break;
  }
}

float ParameterApply::resolve_toggle_value(const engine::clip::Clip& clip, std::uint64_t layer_id,
                                           const ModulationTarget& target, bool trigger, float value) const {
  if (!is_switch(target.param)) return value;
  if (trigger) {
    auto now = get_clip_layer_value(clip, layer_id, target);
    return now && *now >= 0.5f ? 0.0f : 1.0f;
  }
  return value >= 0.5f ? 1.0f : 0.0f;
}

const Group* ParameterApply::effect_group(const ControlTarget& t) const {
  using namespace target;
  return std::visit(
      [&](const auto& v) -> const Group* {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, OutputGroupFx> || std::is_same_v<T, OutputGroupFxByPreset> ||
                      std::is_same_v<T, OutputGroupFxRecall>) {
          return v.group < view_.output_groups.size() ? &view_.output_groups[v.group] : nullptr;
        } else if constexpr (std::is_same_v<T, SelectedOutputGroupFx> ||
                             std::is_same_v<T, SelectedOutputGroupFxByPreset> ||
                             std::is_same_v<T, SelectedOutputGroupFxRecall>) {
          return view_.selected_output_group_id ? view_.find_group(*view_.selected_output_group_id) : nullptr;
        } else {
          return nullptr;
        }
      },
      t.value);
}

void ParameterApply::process_effect(const ControlTarget& target, bool trigger, float value) {
  const auto* group = effect_group(target);
  if (!group) return;
  const auto& effects = group->effect_chain.effects;
  auto handle = fx_target_param(effects, target);
  if (!handle || handle->slot >= effects.size()) return;
  const auto& effect = effects[handle->slot];
  const auto slot = static_cast<std::size_t>(handle->slot);
  if (handle->key == engine::fx::kEnabledKey) {
    const bool enabled = trigger ? !effect.enabled : value >= 0.5f;
    push(group_command(OutputGroupCommand::SetEffectEnabled{slot, group->id, enabled}));
    return;
  }
  const auto* control = effect.control(handle->key);
  if (!control) return process_color_channel(*group, *handle, value);
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, engine::fx::ScalarControl>) {
          auto [lo, hi] = scalar_bounds(kind);
          push(group_command(OutputGroupCommand::SetEffectControlValue{
              std::string(handle->key), slot, group->id, lo + (hi - lo) * unit(value)}));
        } else if constexpr (std::is_same_v<K, engine::fx::SwitchControl>) {
          push(group_command(OutputGroupCommand::SetEffectControlValue{std::string(handle->key), slot,
                                                                       group->id, unit(value)}));
        } else if constexpr (std::is_same_v<K, engine::fx::SyncRateControl>) {
          // A stepped choice: the rate moves only when the value is clearly
          // past the current position, so a knob resting between two steps
          // does not flicker.
          auto now = current_sync_rate(*group, *handle);
          if (!now) return;
          const int position = engine::clip::index(*now);
          const float v = unit(value) * 10.0f;
          if (std::fabs(v - static_cast<float>(position)) <= 0.75f) return;
          const auto next = std::min<long>(std::lround(v), 10);
          const auto rate = static_cast<SyncRate>(next);
          if (rate != *now) write_sync_rate(group->id, *handle, rate);
        }
        // A colour cannot be set from one value; its channels can.
      },
      control->kind.value);
}

void ParameterApply::process_color_channel(const Group& group, const EffectHandle& handle, float value) {
  const auto dot = handle.key.rfind('.');
  if (dot == std::string_view::npos) return;
  auto channel = color_channel(handle.key.substr(dot + 1));
  if (!channel) return;
  const auto base_key = handle.key.substr(0, dot);
  const auto& effect = group.effect_chain.effects[handle.slot];
  const auto* control = effect.control(base_key);
  if (!control) return;
  std::optional<engine::fx::Rgb> base;
  if (auto it = pending_colors_.find(EffectKey{handle.slot, group.id, std::string(base_key)});
      it != pending_colors_.end()) {
    base = it->second;
  } else if (auto now = engine::fx::control_color(effect, base_key)) {
    base = now;
  } else if (auto* color = control->kind.get_if<engine::fx::ColorControl>()) {
    base = color->default_value;
  }
  if (!base) return;
  (*base)[*channel] = unit(value);
  write_color(group.id, EffectHandle{base_key, handle.slot}, *base);
}

void ParameterApply::process_recall(const ControlTarget& target, const FxRecall& recall, bool trigger) {
  if (!trigger) return;
  const auto* group = effect_group(target);
  if (!group) return;
  auto handle = fx_target_param(group->effect_chain.effects, target);
  if (!handle || handle->slot >= group->effect_chain.effects.size()) return;
  if (recall.value.kind == FxRecallKind::Color) {
    if (!current_color(*group, *handle)) return;
    const auto& c = recall.value.color;
    write_color(group->id, *handle, {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f});
  } else {
    auto now = current_sync_rate(*group, *handle);
    if (now && *now != recall.value.rate) write_sync_rate(group->id, *handle, recall.value.rate);
  }
}

void ParameterApply::write_color(std::uint32_t group, const EffectHandle& handle, engine::fx::Rgb color) {
  pending_colors_[EffectKey{handle.slot, group, std::string(handle.key)}] = color;
  push(group_command(OutputGroupCommand::SetEffectControlColor{
      std::string(handle.key), static_cast<std::size_t>(handle.slot), group, color}));
}

std::optional<engine::fx::Rgb> ParameterApply::current_color(const Group& group,
                                                             const EffectHandle& handle) const {
  const auto& effects = group.effect_chain.effects;
  if (handle.slot >= effects.size()) return std::nullopt;
  auto color = engine::fx::control_color(effects[handle.slot], handle.key);
  if (!color) return std::nullopt;
  auto it = pending_colors_.find(EffectKey{handle.slot, group.id, std::string(handle.key)});
  return it != pending_colors_.end() ? it->second : *color;
}

void ParameterApply::write_sync_rate(std::uint32_t group, const EffectHandle& handle, SyncRate rate) {
  pending_sync_rates_[EffectKey{handle.slot, group, std::string(handle.key)}] = rate;
  push(group_command(OutputGroupCommand::SetEffectControlSyncRate{
      std::string(handle.key), static_cast<std::size_t>(handle.slot), group, rate}));
}

std::optional<SyncRate> ParameterApply::current_sync_rate(const Group& group,
                                                          const EffectHandle& handle) const {
  const auto& effects = group.effect_chain.effects;
  if (handle.slot >= effects.size()) return std::nullopt;
  auto rate = engine::fx::control_sync_rate(effects[handle.slot], handle.key);
  if (!rate) return std::nullopt;
  auto it = pending_sync_rates_.find(EffectKey{handle.slot, group.id, std::string(handle.key)});
  return it != pending_sync_rates_.end() ? it->second : *rate;
}

std::vector<PipelineCommand> ParameterApply::finish() && {
  if (blackout_touched_) push(output_command(OutputCommand::SetBlackout{blackout_}));
  if (speed_touched_) push(output_command(OutputCommand::SetSpeedMultiplier{speed_}));
  for (auto& [id, clip] : staged_clips_) push(clip_command(ClipCommand::ReplaceClip{std::move(clip), 0}));
  staged_clips_.clear();
  return std::move(commands_);
}

std::optional<float> ParameterApply::effect_value(const ControlTarget& target) const {
  const auto* group = effect_group(target);
  if (!group) return std::nullopt;
  const auto& effects = group->effect_chain.effects;
  auto handle = fx_target_param(effects, target);
  if (!handle) return std::nullopt;
  if (const auto* recall = recall_of(target)) {
    if (handle->slot >= effects.size()) return std::nullopt;
    if (recall->value.kind == FxRecallKind::Color) {
      auto color = current_color(*group, *handle);
      if (!color) return std::nullopt;
      return flag(color_matches(*color, recall->value.color));
    }
    auto rate = current_sync_rate(*group, *handle);
    if (!rate) return std::nullopt;
    return flag(*rate == recall->value.rate);
  }
  if (auto rate = current_sync_rate(*group, *handle)) return sync_rate_value(*rate);
  return output_group_fx_value(effects, *handle);
}

std::optional<float> ParameterApply::get_current_value(const ControlTarget& t) const {
  using namespace target;
  return std::visit(
      [&](const auto& v) -> std::optional<float> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, SelectedClip>) {
          auto ref = view_.resolve_selected();
          if (!ref) return std::nullopt;
          return get_clip_layer_value(current(*ref->clip), ref->layer_id, v.target);
        } else if constexpr (std::is_same_v<T, SelectedClipLayer>) {
          auto ref = view_.resolve_layer_by_index(v.layer);
          if (!ref) return std::nullopt;
          return get_clip_layer_value(current(*ref->clip), ref->layer_id, v.target);
        } else if constexpr (std::is_same_v<T, ClipLayer>) {
          auto ref = view_.resolve_layer_by_index(v.layer);
          if (!ref) return std::nullopt;
          const auto& layer = ref->clip->layers[v.layer];
          switch (v.param) {
            case LayerParam::Select:
              return flag(view_.selected_layer_id == ref->layer_id);
            case LayerParam::Opacity:
              return layer.opacity;
            case LayerParam::Visible:
              return flag(layer.visible);
          }
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, GlobalOutput>) {
          if (v.param == GlobalOutputParam::Blackout) return flag(blackout_);
          return unit(speed_ / 8.0f);
        } else if constexpr (std::is_same_v<T, target::OutputGroup>) {
          if (v.group >= view_.output_groups.size()) return std::nullopt;
          const auto& group = view_.output_groups[v.group];
          if (v.param == OutputGroupParam::Opacity) return group.opacity;
          if (v.param == OutputGroupParam::Select) return flag(view_.selected_output_group_id == group.id);
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, SelectedOutputGroup>) {
          if (v.param == OutputGroupParam::Select) return 1.0f;
          if (v.param != OutputGroupParam::Opacity || !view_.selected_output_group_id) return std::nullopt;
          const auto* group = view_.find_group(*view_.selected_output_group_id);
          return group ? std::optional<float>(group->opacity) : std::nullopt;
        } else if constexpr (std::is_same_v<T, OutputGroupFx> || std::is_same_v<T, SelectedOutputGroupFx> ||
                             std::is_same_v<T, OutputGroupFxByPreset> ||
                             std::is_same_v<T, SelectedOutputGroupFxByPreset> ||
                             std::is_same_v<T, OutputGroupFxRecall> ||
                             std::is_same_v<T, SelectedOutputGroupFxRecall>) {
          return effect_value(t);
        } else if constexpr (std::is_same_v<T, Bpm>) {
          if (v.param != BpmParam::Value) return std::nullopt;
          return unit((view_.bpm - 20.0f) / 280.0f);
        } else if constexpr (std::is_same_v<T, Cue>) {
          switch (v.param.action) {
            case CueAction::PlayPause:
              return flag(view_.cue_list_playing);
            case CueAction::Stop:
              return flag(!view_.cue_list_playing);
            case CueAction::ToggleLoop:
              return flag(view_.cue_list_loop);
            default:
              return std::nullopt;
          }
        } else if constexpr (std::is_same_v<T, Macro>) {
          const auto* clip = view_.selected_clip();
          if (!clip || v.index >= engine::kMacroLinkCount) return std::nullopt;
          return current(*clip).macros.links[v.index].value;
        } else if constexpr (std::is_same_v<T, Timecode>) {
          switch (v.param) {
            case TimecodeParam::PlayPause:
              return flag(view_.timecode_playing);
            case TimecodeParam::Stop:
              return flag(!view_.timecode_playing);
            case TimecodeParam::Seek:
              if (view_.timecode_length_frames == 0) return 0.0f;
              return static_cast<float>(static_cast<double>(view_.timecode_position_frames) /
                                        static_cast<double>(view_.timecode_length_frames));
            case TimecodeParam::LoopClip:
              return flag(view_.timecode_loop_clip);
            case TimecodeParam::Mute:
              return flag(view_.audio_muted);
            default:
              return std::nullopt;
          }
        } else {
          // clip cells and bank shifts
          return std::nullopt;
        }
      },
      t.value);
}

std::optional<std::size_t> ParameterApply::step_count(const ControlTarget& target) const {
  if (is_recall(target)) return std::nullopt;
  const auto* group = effect_group(target);
  if (!group) return std::nullopt;
  const auto& effects = group->effect_chain.effects;
  auto handle = fx_target_param(effects, target);
  if (!handle || handle->slot >= effects.size()) return std::nullopt;
  const auto* control = effects[handle->slot].control(handle->key);
  if (!control || !control->kind.get_if<engine::fx::SyncRateControl>()) return std::nullopt;
  return engine::clip::kSyncRateCount;
}

}  // namespace quorvexia::runtime
