// Output-group opacity and effect-control requests.

#include "runtime/control/dispatch/output_groups.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/fx/effect.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace {

namespace json = engine::json;

MutationResult send_group_command(OutputGroupCommand::Variant command, Snapshot snapshot) {
  std::vector<PipelineCommand> commands;
  commands.push_back(PipelineCommand(PipelineCommand::OutputGroup{OutputGroupCommand(std::move(command))}));
  return MutationOutcome(outcome::Commands{std::move(commands), std::move(snapshot)});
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
  auto group = context.require_output_group(group_id);
  if (!group) return std::unexpected(group.error());
  const auto& effects = (*group)->effect_chain.effects;
  const auto it =
      std::find_if(effects.begin(), effects.end(), [&](const auto& e) { return e.id == effect_id; });
  if (it == effects.end()) {
    return std::unexpected(
        ControlError{ErrorCode::EffectNotFound, fmt::format("effect {} not found", effect_id)});
  }
  const std::size_t slot = static_cast<std::size_t>(it - effects.begin());
  const auto* number = std::get_if<write_value::Number>(&value);
  const auto numeric = [&]() { return effect_refusal(fmt::format("control {} expects a numeric value", key)); };

  if (key == engine::fx::kEnabledKey) {
    if (!number) return std::unexpected(numeric());
    return send_group_command(OutputGroupCommand::SetEffectEnabled{slot, group_id, number->value >= 0.5f}, Snapshot{});
  }
  const auto* control = it->control(key);
  if (!control)
    return std::unexpected(effect_refusal(fmt::format("effect {} has no control {}", effect_id, key)));
  if (control->kind.get_if<engine::fx::ColorControl>()) {
    const auto* color = std::get_if<write_value::Color>(&value);
    if (!color) return std::unexpected(effect_refusal(fmt::format("control {} expects a #rrggbb color", key)));
    return send_group_command(OutputGroupCommand::SetEffectControlColorRgb8{key, slot, group_id, color->rgb[0],
                                                              color->rgb[1], color->rgb[2]},
                Snapshot{});
  }
  if (!number) return std::unexpected(numeric());
  if (control->kind.get_if<engine::fx::SyncRateControl>()) {
    const std::int64_t index = truncate_saturating(number->value);
    if (index < 0 || index > 10) {
      return std::unexpected(
          effect_refusal(fmt::format("sync-rate index {} out of range", shortest(number->value))));
    }
    return send_group_command(OutputGroupCommand::SetEffectControlSyncRate{key, slot, group_id,
                                                             static_cast<engine::clip::SyncRate>(index)},
                Snapshot{});
  }
  return send_group_command(OutputGroupCommand::SetEffectControlValue{key, slot, group_id, number->value}, Snapshot{});
}

}  // namespace quorvexia::runtime
