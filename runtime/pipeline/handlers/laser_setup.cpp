// The laser-setup handler. Every refusal comes before the first change, so
// a refused operation changes nothing; a replacing import parks and disarms
// every DAC before the setup is swapped, and a merging one is counted for
// id room before any DAC is touched.
#include "runtime/pipeline/handlers/laser_setup.hpp"

#include "engine/json/value.hpp"
#include "runtime/control/dispatch/laser_setup_rules.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/laser_command.hpp"
#include "runtime/pipeline/command/output_command.hpp"
#include "runtime/pipeline/handlers/laser_commands.hpp"
#include "runtime/pipeline/handlers/output_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime::handlers {

namespace {

using Op = LaserSetupOperation;
namespace json = engine::json;

ControlError bad(std::string message) { return ControlError{ErrorCode::BadRequest, std::move(message)}; }

void run_all(Pipeline& p, std::vector<PipelineCommand> commands) {
  for (auto& command : commands) p.handle_command(std::move(command));
}

void run_laser(Pipeline& p, LaserCommand::Variant command) {
  p.handle_command(PipelineCommand{PipelineCommand::Laser{LaserCommand{std::move(command)}}});
}

void run_output(Pipeline& p, OutputCommand::Variant command) {
  p.handle_command(PipelineCommand{PipelineCommand::Output{OutputCommand{std::move(command)}}});
}

// The state the checks read: defaults around the live setup.
PipelineState setup_state(const Pipeline& p) {
  PipelineState state = PipelineState::make_default();
  state.lasers = std::make_shared<const std::vector<engine::laser::Laser>>(p.lasers.laser_list());
  state.laser_profiles = std::make_shared<const std::vector<engine::laser_profile::LaserProfile>>(
      p.laser_profiles.profile_list());
  state.output_groups =
      std::make_shared<const std::vector<output_group::OutputGroup>>(p.output_groups->groups());
  return state;
}

// A sound-card DAC named by the patch must find its default profile.
std::expected<void, ControlError> check_dac(Pipeline& p, const Op& op) {
  const LaserPatch* patch = nullptr;
  const engine::laser::Laser* laser = nullptr;
  if (const auto* create = std::get_if<Op::CreateLaser>(&op.value)) {
    patch = &create->patch;
    if (create->source_laser_id) laser = p.lasers.get_laser(*create->source_laser_id);
  } else if (const auto* update = std::get_if<Op::UpdateLaser>(&op.value)) {
    patch = &update->patch;
    laser = p.lasers.get_laser(update->laser_id);
  }
  if (!patch || !patch->dac || !*patch->dac) return {};
  const bool has_profile = laser && laser->laser_profile_id;
  if (!can_assign_dac(p, has_profile, *patch->dac))
    return std::unexpected(bad("AVB default profile ID space exhausted"));
  return {};
}

std::expected<void, ControlError> check_id_room(const Pipeline& p, const Op& op) {
  bool fits = true;
  if (std::holds_alternative<Op::CreateLaser>(op.value)) {
    fits = ids_fit(p.lasers.next_id(), 1);
  } else if (std::holds_alternative<Op::CreateProfile>(op.value)) {
    fits = ids_fit(p.laser_profiles.next_id(), 1);
  } else if (const auto* import = std::get_if<Op::ImportConfig>(&op.value); import && !import->replace) {
    fits = merge_import_fits(p, import->config);
  }
  if (!fits) return std::unexpected(bad("resource ID space exhausted"));
  return {};
}

json::Value reply(std::uint64_t token, std::optional<std::uint64_t> id) {
  json::Object members;
  members.push_back({"id", id ? json::Value(*id) : json::Value(json::Null{})});
  members.push_back({"request_token", json::Value(token)});
  return json::Value(std::move(members));
}

json::Value zone_reply(std::uint64_t token, std::uint32_t zone, std::uint32_t laser) {
  json::Object members;
  members.push_back({"id", json::Value(std::uint64_t{zone})});
  members.push_back({"laser_id", json::Value(std::uint64_t{laser})});
  members.push_back({"request_token", json::Value(token)});
  return json::Value(std::move(members));
}

json::Value import_reply(std::uint64_t token, const Op::ImportConfig& import) {
  json::Object members;
  members.push_back({"group_count", json::Value(std::uint64_t{import.config.output_groups.size()})});
  members.push_back({"laser_count", json::Value(std::uint64_t{import.config.lasers.size()})});
  members.push_back({"mode", json::Value(import.replace ? "replace" : "merge")});
  members.push_back({"profile_count", json::Value(std::uint64_t{import.config.laser_profiles.size()})});
  members.push_back({"request_token", json::Value(token)});
  return json::Value(std::move(members));
}

std::expected<json::Value, ControlError> carry_out(Pipeline& p, const LaserSetupRules& rules, Op& op) {
  const std::uint64_t token = op.request_token;
  return std::visit(
      [&](auto& o) -> std::expected<json::Value, ControlError> {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, Op::CreateLaser>) {
          const auto id =
              o.source_laser_id ? p.lasers.duplicate_laser(*o.source_laser_id) : p.lasers.add_laser();
          if (!id) return std::unexpected(bad("resource ID space exhausted"));
          run_all(p, rules.laser_patch_commands(*id, o.patch));
          return reply(token, *id);
        } else if constexpr (std::is_same_v<O, Op::UpdateLaser>) {
          run_all(p, rules.laser_patch_commands(o.laser_id, o.patch));
          return reply(token, o.laser_id);
        } else if constexpr (std::is_same_v<O, Op::DeleteLaser>) {
          run_laser(p, LaserCommand::RemoveLaser{o.laser_id});
          return reply(token, std::nullopt);
        } else if constexpr (std::is_same_v<O, Op::PasteLaserSettings>) {
          const auto* source = p.lasers.get_laser(o.source_laser_id);
          auto copy = source ? make_box<engine::laser::Laser>(*source) : Box<engine::laser::Laser>();
          run_laser(p, LaserCommand::PasteLaserSettings{o.laser_id, std::move(copy)});
          return reply(token, o.laser_id);
        } else if constexpr (std::is_same_v<O, Op::CreateBlindZone>) {
          // A laser without a zone id left refuses the zone and stays as it was.
          const auto zone = p.lasers.add_blind_zone(o.laser_id);
          if (!zone) return std::unexpected(bad("blind-zone ID space exhausted"));
          apply_zone(p, o.laser_id, *zone, o.patch);
          return zone_reply(token, *zone, o.laser_id);
        } else if constexpr (std::is_same_v<O, Op::UpdateBlindZone>) {
          apply_zone(p, o.laser_id, o.zone_id, o.patch);
          return zone_reply(token, o.zone_id, o.laser_id);
        } else if constexpr (std::is_same_v<O, Op::DeleteBlindZone>) {
          run_laser(p, LaserCommand::RemoveBlindZone{o.laser_id, o.zone_id});
          return reply(token, std::nullopt);
        } else if constexpr (std::is_same_v<O, Op::CreateProfile>) {
          std::optional<std::uint32_t> id;
          if (o.source_profile_id) {
            id = p.laser_profiles.duplicate_profile(*o.source_profile_id);
            if (id && o.laser_id) run_laser(p, LaserCommand::SetLaserProfile{*o.laser_id, *id});
          } else if (o.laser_id) {
            run_output(p, OutputCommand::CreateLaserProfileForLaser{*o.laser_id});
            const auto* laser = p.lasers.get_laser(*o.laser_id);
            if (laser) id = laser->laser_profile_id;
          } else {
            id = p.laser_profiles.add_profile();
          }
          if (!id) return std::unexpected(bad("resource ID space exhausted"));
          run_all(p, rules.profile_patch_commands(*id, o.patch));
          return reply(token, *id);
        } else if constexpr (std::is_same_v<O, Op::UpdateProfile>) {
          run_all(p, rules.profile_patch_commands(o.profile_id, o.patch));
          return reply(token, o.profile_id);
        } else if constexpr (std::is_same_v<O, Op::DeleteProfile>) {
          run_output(p, OutputCommand::DeleteLaserProfile{o.profile_id});
          return reply(token, std::nullopt);
        } else if constexpr (std::is_same_v<O, Op::ResetProfile>) {
          auto profile = rules.require_profile(p.laser_profiles.profile_list(), o.profile_id);
          if (!profile) return std::unexpected(std::move(profile.error()));
          run_all(p, rules.profile_patch_commands(o.profile_id, rules.reset_patch(*profile)));
          return reply(token, o.profile_id);
        } else if constexpr (std::is_same_v<O, Op::ImportConfig>) {
          json::Value answer = import_reply(token, o);
          if (o.replace) {
            replace_laser_config(p, std::move(o.config));
          } else {
            run_output(p, OutputCommand::ImportLaserConfig{make_box<LaserConfigExport>(std::move(o.config))});
          }
          return answer;
        } else if constexpr (std::is_same_v<O, Op::SetTestOutput>) {
          if (o.clear_all) run_output(p, OutputCommand::ClearTestModes{});
          if (o.pattern) run_output(p, OutputCommand::SetTestPattern{*o.pattern});
          if (o.enabled && o.laser_id) run_output(p, OutputCommand::SetTestMode{*o.laser_id, *o.enabled});
          return reply(token, std::nullopt);
        }
      },
      op.value);
}

}  // namespace

LaserSetupReply handle_laser_setup(Pipeline& p, LaserSetupOperation operation) {
  const auto& rules = p.services.laser_setup_rules;
  if (!rules) return std::unexpected(ControlError{ErrorCode::NotAvailable, "laser setup is not available"});
  if (auto valid = rules->validate(operation, setup_state(p)); !valid) return std::unexpected(valid.error());
  if (auto dac = check_dac(p, operation); !dac) return std::unexpected(dac.error());
  if (auto room = check_id_room(p, operation); !room) return std::unexpected(room.error());
  auto answer = carry_out(p, *rules, operation);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::make_shared<const json::Value>(std::move(*answer));
}

void apply_zone(Pipeline& p, std::uint32_t laser_id, std::uint32_t zone_id, const ZonePatch& patch) {
  if (patch.corners) run_laser(p, LaserCommand::SetBlindZoneCorners{laser_id, zone_id, *patch.corners});
  if (patch.power_reduction) {
    run_laser(p, LaserCommand::SetBlindZonePowerReduction{laser_id, zone_id, *patch.power_reduction});
  }
  p.output.bump_laser_epoch(laser_id);
}

void replace_laser_config(Pipeline& p, LaserConfigExport config) {
  park_all_for_config_change(p);
  p.output.clear_all_test_modes();
  p.services.output_hooks->release_current_controller(p);

  output_group::DetachedEffects chains = *p.output_groups->detached_effects();
  for (const auto& group : p.output_groups->groups()) chains[group.id] = group.project_effect_chain();
  for (const auto& laser : p.lasers.laser_list()) p.output.remove_laser_epoch(laser.id);

  std::vector<std::uint32_t> laser_ids;
  for (const auto& laser : config.lasers) laser_ids.push_back(laser.id);
  *p.output_groups = output_group::OutputGroupManager::from_groups(std::move(config.output_groups), laser_ids);
  p.output_groups->set_group_effects(std::move(chains));
  if (config.lasers.empty()) {
    // No lasers means none, not the one a fresh list starts with.
    p.lasers = engine::laser::LaserManager::from_lasers({});
    for (const auto& laser : p.lasers.lasers()) p.lasers.remove_laser(laser.id);
  } else {
    p.lasers = engine::laser::LaserManager::from_lasers(std::move(config.lasers));
  }
  p.laser_profiles =
      engine::laser_profile::LaserProfileManager::from_profiles(std::move(config.laser_profiles));

  ++p.laser_setup_revision;
  p.published.lasers = std::make_shared<const std::vector<engine::laser::Laser>>(p.lasers.laser_list());
  p.published.laser_profiles = std::make_shared<const std::vector<engine::laser_profile::LaserProfile>>(
      p.laser_profiles.profile_list());
  p.published.output_groups =
      std::make_shared<const std::vector<output_group::OutputGroup>>(p.output_groups->groups());

  for (const auto& laser : p.lasers.laser_list()) p.output.bump_laser_epoch(laser.id);

  p.fx_editor_group.reset();
  const auto keep = [&](std::optional<std::uint32_t>& group) {
    if (group && !p.output_groups->group(*group)) group.reset();
  };
  keep(p.selected_output_group);
  keep(p.last_addressed_output_group);
  p.services.output_hooks->clear_dmx_output_groups();
  p.services.output_hooks->invalidate_raster_jobs(p);
}

}  // namespace quorvexia::runtime::handlers
