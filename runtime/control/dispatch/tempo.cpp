// The tempo and master-DMX requests read from their bodies, and the tempo
// reply.

#include "runtime/control/dispatch/tempo.hpp"

#include <cmath>

#include "engine/json/record.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace {

const auto kSetTempo = engine::json::record<SetTempoMutation>(
    "SetTempoMutation", engine::json::field("source", &SetTempoMutation::source),
    engine::json::field("bpm", &SetTempoMutation::bpm),
    engine::json::field("speed_multiplier", &SetTempoMutation::speed_multiplier));

const auto kMasterDmx = engine::json::record<MasterDmxMutation>(
    "MasterDmxMutation", engine::json::field("universe", &MasterDmxMutation::universe).required(),
    engine::json::field("start_address", &MasterDmxMutation::start_address).required());

bool in_closed_range(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

ControlError tempo_refusal(std::string message) { return ControlError{ErrorCode::BadRequest, std::move(message)}; }

}  // namespace

QV_JSON_DEFINE(SetTempoMutation, kSetTempo);
QV_JSON_DEFINE(MasterDmxMutation, kMasterDmx);

MutationResult SetTempoMutation::apply(const ControlContext&) && {
  if (bpm && !in_closed_range(*bpm, 20.0, 300.0)) return std::unexpected(tempo_refusal("bpm must be in 20..300"));
  if (speed_multiplier && !in_closed_range(*speed_multiplier, 0.0, 8.0)) {
    return std::unexpected(tempo_refusal("speed_multiplier must be in 0..8"));
  }
  std::vector<PipelineCommand> commands;
  if (source) commands.push_back(PipelineCommand::control(ControlCommand(ControlCommand::SetBpmSource{*source})));
  if (bpm) {
    commands.push_back(
        PipelineCommand::control(ControlCommand(ControlCommand::SetBpm{static_cast<float>(*bpm)})));
  }
  if (speed_multiplier) {
    commands.push_back(PipelineCommand(PipelineCommand::Output{
        OutputCommand(OutputCommand::SetSpeedMultiplier{static_cast<float>(*speed_multiplier)})}));
  }
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{snapshot::Empty{}}});
}

MutationResult MasterDmxMutation::apply(const ControlContext&) && {
  if (start_address < 1 || start_address > 507) {
    return std::unexpected(tempo_refusal("master DMX start_address must be in 1..507"));
  }
  std::vector<PipelineCommand> commands;
  commands.push_back(
      PipelineCommand::control(ControlCommand(ControlCommand::SetMasterDmxPatch{universe, start_address})));
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{snapshot::Empty{}}});
}

engine::json::Value tempo_json(const PipelineState& state) {
  // f32 values widened as every reply widens them.
  auto wide = [](float f) { return engine::json::Value(static_cast<double>(f)); };
  engine::json::Object members;
  members.push_back({"source", engine::json::Value(engine::name(state.bpm_source))});
  members.push_back({"bpm", wide(state.bpm)});
  members.push_back({"base_bpm", wide(state.base_bpm)});
  members.push_back({"timeline_drives_tempo", engine::json::Value(state.bpm_from_timeline)});
  members.push_back({"beat_phase", wide(state.beat_phase)});
  members.push_back({"total_beats", engine::json::Value(state.total_beats)});
  members.push_back({"link_peers", engine::json::Value(state.link_peers)});
  members.push_back({"speed_multiplier", wide(state.project.speed_multiplier)});
  return sorted_object(std::move(members));
}

}  // namespace quorvexia::runtime
