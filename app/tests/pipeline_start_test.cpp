// The show thread's start configuration and the start-up commands.

#include <gtest/gtest.h>

#include <mutex>

#include "app/startup/pipeline_start.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/json/record.hpp"
#include "log_capture.hpp"
#include "runtime/pipeline/loop/handle.hpp"
#include "support/eventually.hpp"
#include "support/pipeline_fakes.hpp"

namespace pipeline_start_test {

using quorvexia::app::AppPrefs;
using quorvexia::app::startup::pipeline_config;
using quorvexia::app::startup::startup_commands;
using quorvexia::runtime::AudioInputCommand;
using quorvexia::runtime::AudioTrackCommand;
using quorvexia::runtime::ControlCommand;
using quorvexia::runtime::OscConfig;
using quorvexia::runtime::PipelineCommand;
namespace cf = quorvexia::engine::config_file;
namespace json = quorvexia::engine::json;
namespace dac = quorvexia::dac;
namespace rdac = quorvexia::runtime::dac;

template <class... F>
struct Overload : F... {
  using F::operator()...;
};

std::string text(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "none"; }

// One line per command, for comparing whole lists.
std::string describe(const PipelineCommand& command) {
  const auto* control = std::get_if<PipelineCommand::Control>(&command.value);
  if (!control) return "not a control command";
  return std::visit(
      Overload{[](const ControlCommand::SetOscMappings& c) {
                 std::string line = "osc mappings [";
                 for (const auto& m : c.mappings->mappings) line += m.address + " ";
                 return line + "]";
               },
               [](const ControlCommand::SetOscConfig& c) {
                 return fmt::format("osc {} in {} out {}:{}", c.enabled, c.input_port, c.output_host,
                                    c.output_port);
               },
               [](const ControlCommand::SetDmxInput& c) {
                 return fmt::format("dmx {} {}", c.enabled, text(c.interface));
               },
               [](const ControlCommand::SetPonkInterface& c) { return "ponk " + c.address; },
               [](const ControlCommand::Audio& c) {
                 const auto* analysis = std::get_if<AudioTrackCommand::SetAnalysisEnabled>(&c.command.value);
                 return analysis ? fmt::format("analysis {}", analysis->enabled) : std::string("audio track");
               },
               [](const ControlCommand::AudioInput& c) {
                 return std::visit(Overload{[](const AudioInputCommand::SetLtcDevice& l) {
                                              return "ltc device " + text(l.device);
                                            },
                                            [](const AudioInputCommand::SetLtcFrameRateOverride& l) {
                                              return fmt::format("ltc rate {}",
                                                                 l.rate ? name(*l.rate) : "none");
                                            },
                                            [](const AudioInputCommand::SetLtcChannel& l) {
                                              return fmt::format("ltc channel {}", l.channel);
                                            },
                                            [](const AudioInputCommand::SetLtcFreewheel& l) {
                                              return fmt::format("ltc freewheel {}", l.millis);
                                            },
                                            [](const AudioInputCommand::SetLtcKeepRunningOnLoss& l) {
                                              return fmt::format("ltc keep running {}", l.on);
                                            },
                                            [](const auto&) { return std::string("other audio input"); }},
                                   c.command.value);
               },
               [](const auto&) { return std::string("other control command"); }},
      control->command.value);
}

std::vector<std::string> described(const AppPrefs& prefs, const OscConfig& osc) {
  std::vector<std::string> lines;
  for (const auto& command : startup_commands(prefs, osc)) lines.push_back(describe(command));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(StartupCommands, FreshPreferencesSendOnlyTheEmptyOscList) {
  EXPECT_EQ(described(AppPrefs{}, OscConfig{}), Lines{"osc mappings []"});
}

TEST(StartupCommands, EverythingSwitchedOnIsSentInItsOrder) {
  OscConfig osc;
  osc.mappings.push_back({"/show/dimmer", {}, {}});
  osc.connection = {true, 8000, "127.0.0.1", 9000};
  AppPrefs prefs;
  prefs.dmx = {true, "eth1"};
  prefs.ponk.interface = " 192.168.1.20 ";
  prefs.timeline_audio_analysis_off = true;
  prefs.timecode_source = quorvexia::engine::TimecodeSource::Smpte;
  prefs.ltc = {"hw:2", quorvexia::engine::FrameRate::Fps25, 3, 9000, true};
  EXPECT_EQ(described(prefs, osc),
            (Lines{"osc mappings [/show/dimmer ]", "osc true in 8000 out 127.0.0.1:9000", "dmx true \"eth1\"",
                   "ponk  192.168.1.20 ", "analysis false", "ltc device \"hw:2\"", "ltc rate Fps25",
                   "ltc channel 3", "ltc freewheel 9000", "ltc keep running true"}));
}

TEST(StartupCommands, LtcSettingsGoOnlyWithLtcAsTheTimecodeSource) {
  AppPrefs prefs;
  prefs.timecode_source = quorvexia::engine::TimecodeSource::Smpte;
  EXPECT_EQ(described(prefs, OscConfig{}),
            (Lines{"osc mappings []", "ltc freewheel 500", "ltc keep running false"}));

  prefs.ltc = {"hw:2", quorvexia::engine::FrameRate::Fps25, 3, 900, true};
  for (const auto source :
       {quorvexia::engine::TimecodeSource::Mtc, quorvexia::engine::TimecodeSource::Internal}) {
    prefs.timecode_source = source;
    EXPECT_EQ(described(prefs, OscConfig{}), Lines{"osc mappings []"});
  }

  // A DMX input switched off sends nothing, whatever interface it names.
  prefs.dmx = {false, "eth1"};
  EXPECT_EQ(described(prefs, OscConfig{}), Lines{"osc mappings []"});
}

// Keeps the control commands the show thread carries out, in order.
class RecordingHandlers final : public quorvexia::runtime::CommandHandlers {
 public:
  void handle_control_command(quorvexia::runtime::Pipeline&, ControlCommand command) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(describe(PipelineCommand::control(std::move(command))));
  }
  Lines lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  Lines lines_;
};

TEST(StartupCommands, TheShowThreadTakesThemFirstAndInOrder) {
  quorvexia::runtime::testing::PipelineRig rig;
  auto handlers = std::make_shared<RecordingHandlers>();
  quorvexia::runtime::PipelineConfig config;
  config.uncapped = true;
  auto handle = quorvexia::runtime::PipelineHandle::start(std::move(config), rig.services(handlers));
  OscConfig osc;
  osc.connection = {true, 8000, "127.0.0.1", 9000};
  quorvexia::app::startup::send_startup_commands(*handle, AppPrefs{}, osc);
  handle->send(PipelineCommand::control(ControlCommand{ControlCommand::SetPonkInterface{"sent later"}}));
  ASSERT_TRUE(quorvexia::runtime::testing::eventually([&] { return handlers->lines().size() == 3; }));
  EXPECT_EQ(handlers->lines(),
            (Lines{"osc mappings []", "osc true in 8000 out 127.0.0.1:9000", "ponk sent later"}));
}

cf::LasersConfig lasers_config() {
  auto lasers = json::from_text<cf::LasersConfig>(R"({
    "version": 2,
    "lasers": [{"id": 1, "name": "Left"}, {"id": 2, "name": "Right"}],
    "output_groups": [{"id": 5, "name": "Both", "laser_ids": [1, 2]}, {"id": "bad"}, {"id": 6, "name": "Solo"}],
    "laser_profiles": [{"id": 3, "name": "Club"}]
  })");
  EXPECT_TRUE(lasers.has_value()) << lasers.error().message;
  return lasers ? *lasers : cf::LasersConfig{};
}

TEST(PipelineConfig, CarriesTheLaserSetupMidiAndPreferencesAsStored) {
  const cf::LasersConfig lasers = lasers_config();
  quorvexia::runtime::MidiConfig midi;
  midi.ports["Pad"] = {true, true, false, {}};
  midi.ports["Clock"] = {false, false, true, {}};
  midi.ports["Pad"].mappings.push_back({});
  AppPrefs prefs;
  prefs.fps = 1000;  // passed on as it is: the show thread limits it
  prefs.audio_input_device = "Line In";
  prefs.audio_channel_configs = {{0.1f, 0.9f}, {0.0f, 1.0f}};
  const quorvexia::runtime::laser_receiver::UnitId unit_id{9, 8, 7};

  quorvexia::engine::test::LogCapture logs;
  const auto config = pipeline_config(prefs, lasers, midi, unit_id, true, std::nullopt);
  EXPECT_TRUE(logs.contains(quorvexia::engine::log::Level::Warn, "Skipping output group 1 of lasers.json"));
  EXPECT_EQ(config.frame_rate, 1000u);
  EXPECT_FALSE(config.selected_clip);
  EXPECT_TRUE(config.clips.empty());
  ASSERT_EQ(config.lasers.size(), 2u);
  EXPECT_EQ(config.lasers[1].name, "Right");
  ASSERT_EQ(config.output_groups.size(), 2u);
  EXPECT_EQ(config.output_groups[0].laser_ids, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(config.output_groups[1].name, "Solo");
  ASSERT_EQ(config.laser_profiles.size(), 1u);
  EXPECT_EQ(config.laser_profiles[0].name, "Club");
  EXPECT_EQ(config.midi_input_ports, Lines{"Pad"});
  EXPECT_EQ(config.midi_output_ports, Lines{"Pad"});
  EXPECT_EQ(config.midi_clock_ports, Lines{"Clock"});
  EXPECT_EQ(config.midi_mappings, midi.all_mappings());
  EXPECT_EQ(config.audio_input_settings, prefs.audio_channel_configs);
  EXPECT_EQ(config.audio_input_device, "Line In");
  EXPECT_EQ(config.laser_receiver_settings, unit_id);
  EXPECT_EQ(config.point_rate, 30000u);
  EXPECT_EQ(config.master_intensity, 1.0f);
  EXPECT_EQ(config.bpm, 120.0f);
  EXPECT_EQ(config.bpm_source, quorvexia::engine::BpmSource::Internal);
  EXPECT_EQ(config.speed_multiplier, 1.0f);
  EXPECT_TRUE(config.ndi_discovery_flag);
  EXPECT_TRUE(config.uncapped);
  EXPECT_FALSE(config.virtual_dacs);
}

TEST(PipelineConfig, VirtualDacsAddTheirTypeForThisLaunchOnly) {
  AppPrefs prefs;
  prefs.enabled_dac_types.types = {{cf::DacTypeName::Kind::Helios, ""},
                                   {cf::DacTypeName::Kind::Custom, "Bench"}};
  const AppPrefs before = prefs;
  const auto plain = pipeline_config(prefs, {}, {}, {}, false, std::nullopt);
  auto expected = dac::EnabledDacTypes::none();
  expected.enable(dac::DacFamily::Helios).enable(dac::DacType::custom("Bench"));
  EXPECT_EQ(plain.enabled_dac_types, expected);

  const rdac::VirtualDacConfig two{2, rdac::VirtualDacEmulation::Helios};
  const auto with_virtual = pipeline_config(prefs, {}, {}, {}, false, two);
  expected.enable(rdac::virtual_dac_type());
  EXPECT_EQ(with_virtual.enabled_dac_types, expected);
  EXPECT_EQ(with_virtual.virtual_dacs, two);
  EXPECT_EQ(prefs, before);

  // The default preferences: every built-in family but the oscilloscope.
  const auto defaults = pipeline_config(AppPrefs{}, {}, {}, {}, false, std::nullopt);
  EXPECT_FALSE(defaults.enabled_dac_types.is_enabled(dac::DacFamily::Oscilloscope));
  EXPECT_TRUE(defaults.enabled_dac_types.is_enabled(dac::DacFamily::Avb));
  EXPECT_EQ(defaults.enabled_dac_types.types.size(), 6u);
}

}  // namespace pipeline_start_test
