// The show thread's start configuration and its start-up commands.

#include "app/startup/pipeline_start.hpp"

#include <algorithm>
#include <limits>

#include "engine/json/record.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/loop/handle.hpp"

namespace quorvexia::app::startup {

namespace {

namespace cf = engine::config_file;
using runtime::AudioInputCommand;
using runtime::ControlCommand;
using runtime::PipelineCommand;

const engine::log::Logger& pipeline_start_log() {
  static const auto& l = engine::log::get("quorvexia::startup");
  return l;
}

dac::DacType dac_type(const cf::DacTypeName& name) {
  using Kind = cf::DacTypeName::Kind;
  switch (name.kind) {
    case Kind::Helios:
      return dac::DacFamily::Helios;
    case Kind::EtherDream:
      return dac::DacFamily::EtherDream;
    case Kind::Idn:
      return dac::DacFamily::Idn;
    case Kind::LaserCubeNetwork:
      return dac::DacFamily::LaserCubeNetwork;
    case Kind::LaserCubeUsb:
      return dac::DacFamily::LaserCubeUsb;
    case Kind::Oscilloscope:
      return dac::DacFamily::Oscilloscope;
    case Kind::Avb:
      return dac::DacFamily::Avb;
    case Kind::Custom:
      break;
  }
  return dac::DacType::custom(name.custom);
}

// The groups of lasers.json as records; a group that no longer reads is
// left out of the show with a warning (the file keeps it).
std::vector<runtime::output_group::OutputGroup> output_groups(const cf::LasersConfig& lasers) {
  std::vector<runtime::output_group::OutputGroup> groups;
  groups.reserve(lasers.output_groups.size());
  for (std::size_t i = 0; i < lasers.output_groups.size(); ++i) {
    auto group = engine::json::from_buffered<runtime::output_group::OutputGroup>(lasers.output_groups[i]);
    if (!group) {
      pipeline_start_log().warn("Skipping output group {} of {}: {}", i, cf::LasersConfig::kFileName,
                                group.error().message);
      continue;
    }
    groups.push_back(std::move(*group));
  }
  return groups;
}

template <class T>
T saturate(std::uint64_t value) {
  return static_cast<T>(std::min<std::uint64_t>(value, std::numeric_limits<T>::max()));
}

PipelineCommand control(ControlCommand::Variant command) {
  return PipelineCommand::control(ControlCommand{std::move(command)});
}

PipelineCommand audio_input(AudioInputCommand::Variant command) {
  return control(ControlCommand::AudioInput{AudioInputCommand{std::move(command)}});
}

}  // namespace

runtime::PipelineConfig pipeline_config(const AppPrefs& prefs, const cf::LasersConfig& lasers,
                                        const runtime::MidiConfig& midi,
                                        const runtime::laser_receiver::UnitId& unit_id, bool uncapped_fps,
                                        const std::optional<runtime::dac::VirtualDacConfig>& virtual_dacs) {
  runtime::PipelineConfig config;
  config.selected_clip = std::nullopt;
  config.lasers = lasers.lasers;
  config.output_groups = output_groups(lasers);
  config.laser_profiles = lasers.laser_profiles;
  config.midi_mappings = midi.all_mappings();
  config.midi_input_ports = midi.input_ports();
  config.midi_output_ports = midi.output_ports();
  config.midi_clock_ports = midi.clock_ports();
  config.audio_input_settings = prefs.audio_channel_configs;
  // No extra NDI sender to ask: discovery finds the senders that announce
  // themselves, local ones included.
  config.ndi_discovery_address = std::nullopt;
  config.ndi_discovery_flag = true;
  config.audio_input_device = prefs.audio_input_device;
  auto preferred = dac::EnabledDacTypes::none();
  for (const auto& type : prefs.enabled_dac_types.types) preferred.enable(dac_type(type));
  config.enabled_dac_types = runtime::dac::launch_enabled_types(std::move(preferred), virtual_dacs);
  config.point_rate = 30000;
  config.master_intensity = 1.0f;
  config.laser_receiver_settings = unit_id;
  config.bpm = 120.0f;
  config.bpm_source = engine::BpmSource::Internal;
  config.frame_rate = prefs.fps;
  config.speed_multiplier = 1.0f;
  config.virtual_dacs = virtual_dacs;
  config.uncapped = uncapped_fps;
  return config;
}

std::vector<PipelineCommand> startup_commands(const AppPrefs& prefs, const runtime::OscConfig& osc) {
  std::vector<PipelineCommand> commands;
  commands.push_back(control(ControlCommand::SetOscMappings{
      runtime::make_box<runtime::OscMappingSet>(runtime::OscMappingSet{osc.mappings})}));
  if (const runtime::OscPrefs& c = osc.connection; c.enabled) {
    commands.push_back(
        control(ControlCommand::SetOscConfig{true, c.input_port, c.output_host, c.output_port}));
  }
  if (prefs.dmx.enabled) commands.push_back(control(ControlCommand::SetDmxInput{true, prefs.dmx.interface}));
  if (prefs.ponk.interface)
    commands.push_back(control(ControlCommand::SetPonkInterface{*prefs.ponk.interface}));
  if (prefs.timeline_audio_analysis_off) {
    commands.push_back(control(ControlCommand::Audio{
        runtime::AudioTrackCommand{runtime::AudioTrackCommand::SetAnalysisEnabled{false}}}));
  }
  if (prefs.timecode_source == engine::TimecodeSource::Smpte) {
    const cf::LtcPrefs& ltc = prefs.ltc;
    if (ltc.device_id) commands.push_back(audio_input(AudioInputCommand::SetLtcDevice{ltc.device_id}));
    if (ltc.frame_rate_override) {
      commands.push_back(audio_input(AudioInputCommand::SetLtcFrameRateOverride{ltc.frame_rate_override}));
    }
    if (ltc.channel != 0) {
      commands.push_back(audio_input(AudioInputCommand::SetLtcChannel{saturate<std::uint16_t>(ltc.channel)}));
    }
    commands.push_back(
        audio_input(AudioInputCommand::SetLtcFreewheel{saturate<std::uint32_t>(ltc.freewheel_ms)}));
    commands.push_back(audio_input(AudioInputCommand::SetLtcKeepRunningOnLoss{ltc.keep_running_on_loss}));
  }
  return commands;
}

void send_startup_commands(const runtime::PipelineHandle& handle, const AppPrefs& prefs,
                           const runtime::OscConfig& osc) {
  for (auto& command : startup_commands(prefs, osc)) handle.send(std::move(command));
}

}  // namespace quorvexia::app::startup
