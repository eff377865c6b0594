// The modulator and routing requests over the clip-edit seam.

#include "runtime/control/dispatch/modulation.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/clip/param_table.hpp"
#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/control/dispatch/modulator_config.hpp"
#include "runtime/pipeline/command/control_command.hpp"

namespace quorvexia::runtime::modulation {

namespace {

namespace clip = engine::clip;
namespace json = engine::json;
using clip::ModulationEdit;

constexpr float kAmountLimit = 10.0f;

ControlError refused(ErrorCode code, std::string message) { return ControlError{code, std::move(message)}; }

ControlError modulator_missing(std::uint64_t id) {
  return refused(ErrorCode::ModulatorNotFound, fmt::format("modulator {} not found", id));
}

const clip::Modulator* modulator_with_id(const clip::Clip& c, std::uint64_t id) {
  const auto& list = c.modulation.modulators;
  const auto it = std::ranges::find(list, id, &clip::Modulator::id);
  return it == list.end() ? nullptr : &*it;
}

// The settings of the modulator's own kind, as an add edit carries them.
clip::ModulatorConfig config_of(const clip::Modulator& m) {
  switch (m.mode) {
    case clip::ModulatorType::Audio:
      return clip::ModulatorConfig{m.audio_params};
    case clip::ModulatorType::Envelope:
      return clip::ModulatorConfig{m.envelope_params};
    case clip::ModulatorType::Sequencer:
      return clip::ModulatorConfig{m.sequencer_params};
    case clip::ModulatorType::Noise:
      return clip::ModulatorConfig{m.noise_params};
    case clip::ModulatorType::Oscillator:
      break;
  }
  return clip::ModulatorConfig{m.oscillator};
}

ClipEdit modulation_edit(ModulationEdit::Variant edit) {
  return ClipEdit::Modulation{ModulationEdit(std::move(edit))};
}

float clamp_amount(float amount) { return std::clamp(amount, -kAmountLimit, kAmountLimit); }

std::optional<ControlError> curve_refusal(const clip::RemapCurve& curve) {
  if (curve.is_valid()) return std::nullopt;
  return refused(ErrorCode::BadRequest,
                 "curve needs at least one keyframe, with phases and values in 0..1 and phases in ascending "
                 "order");
}

std::optional<ControlError> target_refusal(const clip::ClipModulationState& modulation,
                                           const clip::ParameterOwner& owner, clip::ParameterType param) {
  auto message = validate_routing_target(modulation, owner, param);
  if (!message) return std::nullopt;
  return refused(ErrorCode::InvalidRoutingTarget, std::move(*message));
}

ControlError routing_index_out_of_bounds(std::uint64_t index) {
  return refused(ErrorCode::RoutingNotFound, fmt::format("routing index {} out of bounds", index));
}

// A routing onto a modulator drives every layer; any other drives one layer:
// the one given, else the selected layer when this clip has it, else the
// clip's first; a clip without layers gives none.
std::optional<std::uint64_t> routing_scope(const ControlContext& context, const clip::Clip& c,
                                           const clip::ParameterOwner& owner,
                                           std::optional<std::uint64_t> layer_id) {
  if (owner.is_modulator()) return std::nullopt;
  if (layer_id) return layer_id;
  const auto selected = context.state.selected_layer_id;
  if (selected && c.layers.find(*selected)) return selected;
  if (c.layers.empty()) return std::nullopt;
  return c.layers[0].id;
}

}  // namespace

// ---- modulators ----

MutationResult AddModulatorMutation::apply(const ControlContext& context) && {
  auto target = context.require_target_clip(clip_id);
  if (!target) return std::unexpected(std::move(target.error()));
  const clip::Clip& c = **target;

  // The settings are worked out on a scratch modulator of a copy; the show
  // thread allocates the real id when it applies the edit.
  clip::Clip scratch = c;
  auto added = scratch.modulation.try_add_modulator(modulator_type);
  if (!added) return std::unexpected(refused(ErrorCode::BadRequest, "modulator identity space is exhausted"));
  const std::uint64_t scratch_id = (*added)->id;
  if (config) {
    if (auto configured = apply_modulator_config(scratch, scratch_id, modulator_type, *config); !configured) {
      return std::unexpected(std::move(configured.error()));
    }
  }
  const clip::Modulator* configured = modulator_with_id(scratch, scratch_id);
  return clip_edits::poll_clip_edit_created(c, modulation_edit(ModulationEdit::AddModulator{config_of(*configured)}),
                                            snapshot::ClipModulation{c.id}, "modulator");
}

MutationResult UpdateModulatorMutation::apply(const ControlContext& context) && {
  auto target = context.require_target_clip(clip_id);
  if (!target) return std::unexpected(std::move(target.error()));
  const clip::Clip& c = **target;
  const clip::Modulator* m = modulator_with_id(c, modulator_id);
  if (!m) return std::unexpected(modulator_missing(modulator_id));
  auto patch = patch_from_config(m->mode, std::move(config));
  if (!patch) return std::unexpected(std::move(patch.error()));
  return clip_edits::poll_clip_edit_snapshot(
      c, modulation_edit(ModulationEdit::PatchModulator{modulator_id, std::move(*patch)}),
      snapshot::ClipModulation{c.id});
}

MutationResult RemoveModulatorMutation::apply(const ControlContext& context) && {
  auto target = context.require_target_clip(clip_id);
  if (!target) return std::unexpected(std::move(target.error()));
  const clip::Clip& c = **target;
  if (!modulator_with_id(c, modulator_id)) return std::unexpected(modulator_missing(modulator_id));
  return clip_edits::poll_clip_edit_snapshot(c, modulation_edit(ModulationEdit::RemoveModulator{modulator_id}),
                                             snapshot::ClipModulation{c.id});
}

MutationResult TriggerEnvelopeMutation::apply(const ControlContext& context) && {
  auto target = context.require_target_clip(clip_id);
  if (!target) return std::unexpected(std::move(target.error()));
  const std::uint64_t id = (*target)->id;
  std::vector<PipelineCommand> commands;
  commands.push_back(PipelineCommand::control(ControlCommand(ControlCommand::TriggerEnvelope{id, modulator_id})));
  return MutationOutcome(outcome::Commands{
      std::move(commands),
      snapshot::Json{sorted_object({{"clip_id", json::Value(id)}, {"modulator_id", json::Value(modulator_id)}})}});
}

// ---- routings ----

std::optional<std::string> validate_routing_target(const clip::ClipModulationState& modulation,
                                                   const clip::ParameterOwner& owner, clip::ParameterType param) {
  if (owner.is_modulator()) {
    const auto count = static_cast<std::uint64_t>(std::ranges::count(
        modulation.modulators, owner.modulator_type, &clip::Modulator::mode));
    if (owner.modulator_position == 0 || owner.modulator_position - 1 >= count) {
      return fmt::format("Modulator {} position {} does not exist (have {} of this type)",
                         clip::name(owner.modulator_type), owner.modulator_position, count);
    }
  }
  if (!clip::is_valid_routing_target(modulation, owner, param)) {
    return fmt::format("Invalid routing target: {} does not have parameter {}", clip::to_string(owner),
                       clip::name(param));
  }
  return std::nullopt;
}

MutationResult AddRoutingMutation::apply(const ControlContext& context) && {
  auto target = context.require_target_clip(clip_id);
  if (!target) return std::unexpected(std::move(target.error()));
  const clip::Clip& c = **target;
  if (curve) {
    if (auto bad = curve_refusal(*curve)) return std::unexpected(std::move(*bad));
  }
  if (!modulator_with_id(c, source_id)) return std::unexpected(modulator_missing(source_id));
  if (auto bad = target_refusal(c.modulation, target_owner, target_param)) return std::unexpected(std::move(*bad));
  const auto scope = routing_scope(context, c, target_owner, layer_id);
  return clip_edits::poll_clip_edit_created(
      c,
      modulation_edit(ModulationEdit::AddRouting{source_id, clip::ModulationTarget{target_owner, target_param},
                                                 scope, clamp_amount(amount), invert, std::move(curve)}),
      snapshot::ClipModulation{c.id}, "routing");
}

MutationResult UpdateRoutingMutation::apply(const ControlContext& context) && {
  auto target = context.require_target_clip(clip_id);
  if (!target) return std::unexpected(std::move(target.error()));
  const clip::Clip& c = **target;
  const auto& routings = c.modulation.routings;
  if (index >= routings.size()) return std::unexpected(routing_index_out_of_bounds(index));
  const clip::ModulationRouting& routing = routings[index];
  if (curve && *curve) {
    if (auto bad = curve_refusal(**curve)) return std::unexpected(std::move(*bad));
  }
  if (target_owner || target_param) {
    const clip::ParameterOwner owner = target_owner.value_or(routing.target.owner);
    const clip::ParameterType param = target_param.value_or(routing.target.param);
    if (auto bad = target_refusal(c.modulation, owner, param)) return std::unexpected(std::move(*bad));
  }
  ModulationEdit::UpdateRouting update;
  update.routing_id = routing.id;
  if (amount) update.amount = clamp_amount(*amount);
  update.invert = invert;
  update.curve = std::move(curve);
  // Sent as given: a field left out stays the routing's.
  update.target_owner = target_owner;
  update.target_param = target_param;
  return clip_edits::poll_clip_edit_snapshot(c, modulation_edit(std::move(update)), snapshot::ClipModulation{c.id});
}

MutationResult RemoveRoutingMutation::apply(const ControlContext& context) && {
  auto target = context.require_target_clip(clip_id);
  if (!target) return std::unexpected(std::move(target.error()));
  const clip::Clip& c = **target;
  const auto& routings = c.modulation.routings;
  if (index >= routings.size()) return std::unexpected(routing_index_out_of_bounds(index));
  return clip_edits::poll_clip_edit_snapshot(
      c, modulation_edit(ModulationEdit::RemoveRouting{routings[index].id}), snapshot::ClipModulation{c.id});
}

}  // namespace quorvexia::runtime::modulation
