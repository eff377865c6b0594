// PipelineConfig: what the host hands to the show thread at start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dac/device/enabled_types.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "engine/show/tempo.hpp"
#include "runtime/dac/virtual_dac.hpp"
#include "runtime/laser_receiver/unit_id.hpp"
#include "runtime/midi/mapping.hpp"
#include "runtime/output_group/output_group.hpp"

namespace quorvexia::runtime {

struct PipelineConfig {
  std::optional<std::uint64_t> selected_clip;
  std::vector<engine::laser::Laser> lasers;
  std::vector<output_group::OutputGroup> output_groups;
  std::vector<engine::laser_profile::LaserProfile> laser_profiles;
  std::vector<engine::clip::Clip> clips;
  // The MIDI processor's mappings and the ports it switches on.
  MidiMappingPairs midi_mappings;
  std::vector<std::string> midi_input_ports;
  std::vector<std::string> midi_output_ports;
  std::vector<std::string> midi_clock_ports;
  // Gate and limit per audio input channel, in channel order.
  std::vector<engine::config_file::AudioChannelConfig> audio_input_settings;
  // NDI discovery: an extra sender address to ask, and whether senders on
  // this machine are listed.
  std::optional<std::string> ndi_discovery_address;
  bool ndi_discovery_flag = true;
  std::optional<std::string> audio_input_device;
  ::quorvexia::dac::EnabledDacTypes enabled_dac_types = ::quorvexia::dac::EnabledDacTypes::all();
  std::uint32_t point_rate = 30000;
  float master_intensity = 1.0f;
  // The IDN unit id the laser receiver announces.
  laser_receiver::UnitId laser_receiver_settings{};
  float bpm = 120.0f;
  std::uint32_t frame_rate = 60;
  float speed_multiplier = 1.0f;
  std::optional<dac::VirtualDacConfig> virtual_dacs;
  bool uncapped = false;
  engine::BpmSource bpm_source = engine::BpmSource::Internal;
};

}  // namespace quorvexia::runtime
