// Output-group and effect requests.

#include "runtime/control/dispatch/output_groups.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/fx/effect.hpp"
#include "engine/fx/services.hpp"
#include "engine/laser/laser.hpp"
#include "engine/util/utf8.hpp"
#include "runtime/pipeline/command/tokens.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace {

namespace json = engine::json;

MutationResult send_group_command(OutputGroupCommand::Variant command, Snapshot snapshot) {
  std::vector<PipelineCommand> commands;
  commands.push_back(PipelineCommand(PipelineCommand::OutputGroup{OutputGroupCommand(std::move(command))}));
  return MutationOutcome(outcome::Commands{std::move(commands), std::move(snapshot)});
}

MutationResult send_group_commands(std::vector<OutputGroupCommand::Variant> sent, Snapshot snapshot) {
  std::vector<PipelineCommand> commands;
  commands.reserve(sent.size());
  for (auto& c : sent) {
    commands.push_back(PipelineCommand(PipelineCommand::OutputGroup{OutputGroupCommand(std::move(c))}));
  }
  return MutationOutcome(outcome::Commands{std::move(commands), std::move(snapshot)});
}

// The slot of the first effect of the group's chain with this id.
std::expected<std::size_t, ControlError> find_effect(const output_group::OutputGroup& group,
                                                     const std::string& effect_id) {
  const auto& effects = group.effect_chain.effects;
  const auto it =
      std::find_if(effects.begin(), effects.end(), [&](const auto& e) { return e.id == effect_id; });
  if (it == effects.end()) {
    return std::unexpected(
        ControlError{ErrorCode::EffectNotFound, fmt::format("effect {} not found", effect_id)});
  }
  return static_cast<std::size_t>(it - effects.begin());
}

// The group, then the slot of the effect in its chain.
std::expected<std::pair<const output_group::OutputGroup*, std::size_t>, ControlError> require_effect(
    const ControlContext& context, std::uint32_t group_id, const std::string& effect_id) {
  auto group = context.require_output_group(group_id);
  if (!group) return std::unexpected(std::move(group.error()));
  auto slot = find_effect(**group, effect_id);
  if (!slot) return std::unexpected(std::move(slot.error()));
  return std::pair{*group, *slot};
}

ControlError out_of_range(std::uint64_t index, std::uint64_t n) {
  return ControlError{ErrorCode::BadRequest, fmt::format("index {} out of range 1..={}", index, n)};
}

ControlError effect_refusal(std::string message) {
  return ControlError{ErrorCode::BadRequest, std::move(message)};
}

std::string shortest(float v) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

// Truncated toward zero; NaN gives 0 and values beyond the range saturate.
std::int64_t truncate_saturating(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18f) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18f) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace

MutationResult SetGroupOpacityMutation::apply(const ControlContext& context) && {
  auto group = context.require_output_group(group_id);
  if (!group) return std::unexpected(group.error());
  const float clamped = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
  auto reply = sorted_object({{"group_id", json::Value(static_cast<std::uint64_t>(group_id))},
                              {"opacity", json::Value(static_cast<double>(clamped))}});
  return send_group_command(OutputGroupCommand::SetGroupOpacity{group_id, clamped},
                            Snapshot{snapshot::Json{std::move(reply)}});
}

MutationResult SetEffectControlMutation::apply(const ControlContext& context) && {
  auto found = require_effect(context, group_id, effect_id);
  if (!found) return std::unexpected(std::move(found.error()));
  const auto [group, slot] = *found;
  const engine::fx::EffectInstance* it = &group->effect_chain.effects[slot];
  const auto* number = std::get_if<write_value::Number>(&value);
  const auto numeric = [&]() {
    return effect_refusal(fmt::format("control {} expects a numeric value", key));
  };

  if (key == engine::fx::kEnabledKey) {
    if (!number) return std::unexpected(numeric());
    return send_group_command(OutputGroupCommand::SetEffectEnabled{slot, group_id, number->value >= 0.5f},
                              Snapshot{});
  }
  const auto* control = it->control(key);
  if (!control)
    return std::unexpected(effect_refusal(fmt::format("effect {} has no control {}", effect_id, key)));
  if (control->kind.get_if<engine::fx::ColorControl>()) {
    const auto* color = std::get_if<write_value::Color>(&value);
    if (!color)
      return std::unexpected(effect_refusal(fmt::format("control {} expects a #rrggbb color", key)));
    return send_group_command(
        OutputGroupCommand::SetEffectControlColorRgb8{key, slot, group_id, color->rgb[0], color->rgb[1],
                                                      color->rgb[2]},
        Snapshot{});
  }
  if (!number) return std::unexpected(numeric());
  if (control->kind.get_if<engine::fx::SyncRateControl>()) {
    const std::int64_t index = truncate_saturating(number->value);
    if (index < 0 || index > 10) {
      return std::unexpected(
          effect_refusal(fmt::format("sync-rate index {} out of range", shortest(number->value))));
    }
    return send_group_command(
        OutputGroupCommand::SetEffectControlSyncRate{key, slot, group_id,
                                                     static_cast<engine::clip::SyncRate>(index)},
        Snapshot{});
  }
  return send_group_command(OutputGroupCommand::SetEffectControlValue{key, slot, group_id, number->value},
                            Snapshot{});
}

MutationResult AddOutputGroupMutation::apply(const ControlContext&) && {
  const std::uint64_t token = next_create_token();
  PipelineCommand command(
      PipelineCommand::OutputGroup{OutputGroupCommand(OutputGroupCommand::AddOutputGroup{{}, token})});
  Poller poller = [token](const PipelineState& state) -> PollAnswer {
    if (state.created_groups) {
      for (const auto& [t, id] : *state.created_groups) {
        if (t == token) return poll::Settled{sorted_object({{"group_id", json::Value(std::uint64_t{id})}})};
      }
    }
    return poll::NotYet{};
  };
  return MutationOutcome(outcome::Poll{std::move(command), std::move(poller)});
}

MutationResult RemoveOutputGroupMutation::apply(const ControlContext& context) && {
  if (auto group = context.require_output_group(group_id); !group) return std::unexpected(group.error());
  return send_group_command(
      OutputGroupCommand::RemoveOutputGroup{group_id},
      Snapshot{snapshot::Json{sorted_object({{"deleted", json::Value(std::uint64_t{group_id})}})}});
}

MutationResult UpdateOutputGroupMutation::apply(const ControlContext& context) && {
  auto group = context.require_output_group(group_id);
  if (!group) return std::unexpected(group.error());
  if (add_laser) {
    const auto& lasers = context.state.lasers;
    const bool known = lasers && std::any_of(lasers->begin(), lasers->end(),
                                             [&](const auto& l) { return l.id == *add_laser; });
    if (!known)
      return std::unexpected(
          ControlError{ErrorCode::BadRequest, fmt::format("laser {} not found", *add_laser)});
  }
  if (move_laser) {
    // The positions count in the list the add and the remove sent first
    // leave behind.
    std::vector<std::uint32_t> ids = (*group)->laser_ids;
    if (add_laser && std::find(ids.begin(), ids.end(), *add_laser) == ids.end()) ids.push_back(*add_laser);
    if (remove_laser) std::erase(ids, *remove_laser);
    const std::uint64_t n = ids.size();
    if (move_laser->from < 1 || move_laser->from > n)
      return std::unexpected(out_of_range(move_laser->from, n));
    if (move_laser->to < 1 || move_laser->to > n) return std::unexpected(out_of_range(move_laser->to, n));
  }
  std::vector<OutputGroupCommand::Variant> commands;
  if (name) {
    commands.emplace_back(
        OutputGroupCommand::RenameOutputGroup{std::string(engine::trim_unicode_whitespace(*name)), group_id});
  }
  if (add_laser) commands.emplace_back(OutputGroupCommand::AddLaserToGroup{group_id, *add_laser});
  if (remove_laser) commands.emplace_back(OutputGroupCommand::RemoveLaserFromGroup{group_id, *remove_laser});
  if (move_laser) {
    commands.emplace_back(OutputGroupCommand::MoveLaserInGroup{static_cast<std::size_t>(move_laser->from - 1),
                                                               static_cast<std::size_t>(move_laser->to - 1),
                                                               group_id});
  }
  return send_group_commands(std::move(commands), Snapshot{});
}

MutationResult SetGroupClipMutation::apply(const ControlContext& context) && {
  if (auto group = context.require_output_group(group_id); !group) return std::unexpected(group.error());
  if (clip_id) {
    if (auto clip = context.require_clip(*clip_id); !clip) return std::unexpected(std::move(clip.error()));
  }
  return send_group_command(OutputGroupCommand::SetGroupClip{clip_id, group_id},
                            Snapshot{snapshot::GroupClip{group_id}});
}

MutationResult AddEffectMutation::apply(const ControlContext& context) && {
  if (auto group = context.require_output_group(group_id); !group) return std::unexpected(group.error());
  std::optional<engine::fx::EffectInstance> effect;
  if (presets) effect = presets->instantiate(preset_id);
  if (!effect) {
    return std::unexpected(
        ControlError{ErrorCode::BadRequest, fmt::format("unknown effect preset {}", preset_id)});
  }
  return send_group_command(
      OutputGroupCommand::AddEffect{make_box<engine::fx::EffectInstance>(std::move(*effect)), group_id},
      Snapshot{});
}

MutationResult RemoveEffectMutation::apply(const ControlContext& context) && {
  auto found = require_effect(context, group_id, effect_id);
  if (!found) return std::unexpected(std::move(found.error()));
  return send_group_command(
      OutputGroupCommand::RemoveEffect{found->second, group_id},
      Snapshot{snapshot::Json{sorted_object({{"deleted", json::Value(std::move(effect_id))}})}});
}

MutationResult MoveEffectMutation::apply(const ControlContext& context) && {
  auto found = require_effect(context, group_id, effect_id);
  if (!found) return std::unexpected(std::move(found.error()));
  const std::uint64_t n = found->first->effect_chain.effects.size();
  if (to_index < 1 || to_index > n) return std::unexpected(out_of_range(to_index, n));
  return send_group_command(
      OutputGroupCommand::MoveEffect{found->second, static_cast<std::size_t>(to_index - 1), group_id},
      Snapshot{});
}

MutationResult SetEffectEnabledMutation::apply(const ControlContext& context) && {
  auto found = require_effect(context, group_id, effect_id);
  if (!found) return std::unexpected(std::move(found.error()));
  return send_group_command(OutputGroupCommand::SetEffectEnabled{found->second, group_id, enabled},
                            Snapshot{});
}

MutationResult SetEffectNameOverrideMutation::apply(const ControlContext& context) && {
  auto found = require_effect(context, group_id, effect_id);
  if (!found) return std::unexpected(std::move(found.error()));
  return send_group_command(
      OutputGroupCommand::SetEffectNameOverride{std::move(name_override), found->second, group_id},
      Snapshot{});
}

MutationResult SetEffectExclusiveGroupMutation::apply(const ControlContext& context) && {
  auto found = require_effect(context, group_id, effect_id);
  if (!found) return std::unexpected(std::move(found.error()));
  return send_group_command(
      OutputGroupCommand::SetEffectExclusiveGroup{std::move(exclusive_group), found->second, group_id},
      Snapshot{});
}

}  // namespace quorvexia::runtime
