// Host persistence: what the show's own changes do to the preferences and
// the lasers record, and how learned mappings reach the MIDI and OSC files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/control_learn/control_learn_manager.hpp"
#include "app/persistence/config_persistence.hpp"
#include "app/persistence/control_sync.hpp"
#include "app/prefs/all_configs.hpp"
#include "app/prefs/prefs_manager.hpp"
#include "runtime/midi/defaults.hpp"

namespace config_persistence_test {

using quorvexia::app::AllConfigs;
using quorvexia::app::AppPrefs;
using quorvexia::app::ConfigPersistence;
using quorvexia::app::ControlLearnManager;
using quorvexia::app::PrefsManager;
namespace rt = quorvexia::runtime;
namespace control = quorvexia::app::control;

PrefsManager settled_prefs(std::optional<std::string> last_project = std::nullopt) {
  AppPrefs prefs;
  prefs.laser_receiver_idn_unit_id = std::array<std::uint8_t, 16>{1};
  prefs.last_project_path = std::move(last_project);
  return PrefsManager(std::move(prefs));
}

rt::PipelineState state_at(std::uint64_t generation, std::optional<std::string> path,
                           std::uint32_t fps = 60) {
  auto state = rt::PipelineState::make_default();
  state.frame_rate = fps;
  state.project.project_generation = generation;
  state.project.project_path = std::make_shared<const std::optional<std::string>>(std::move(path));
  return state;
}

bool observe(ConfigPersistence& p, const rt::PipelineState& state, AllConfigs& configs, PrefsManager& prefs) {
  return p.observe(state, quorvexia::app::project_path_of(state), configs, prefs);
}

TEST(ConfigPersistence, FrameRateIsClampedIntoThePreferencesAndAnUnchangedOneMarksNothing) {
  struct Case {
    std::uint32_t show_fps;
    std::uint32_t stored;
  };
  for (const Case& c : {Case{200, 144}, Case{1, 5}, Case{90, 90}}) {
    AllConfigs configs;
    auto prefs = settled_prefs();
    ConfigPersistence persistence(false);
    observe(persistence, state_at(0, std::nullopt, c.show_fps), configs, prefs);
    EXPECT_EQ(prefs.prefs().fps, c.stored);
    EXPECT_TRUE(prefs.dirty());
  }
  AllConfigs configs;
  auto prefs = settled_prefs();
  ConfigPersistence persistence(false);
  const auto state = state_at(0, std::nullopt, 60);
  observe(persistence, state, configs, prefs);
  EXPECT_FALSE(prefs.dirty());
  EXPECT_EQ(prefs.revision(), 0u);
}

TEST(ConfigPersistence, LaserSetupIsCopiedOncePerPublishedSnapshot) {
  AllConfigs configs;
  auto prefs = settled_prefs();
  ConfigPersistence persistence(false);
  auto state = state_at(0, std::nullopt);
  rt::output_group::OutputGroup group;
  group.id = 4;
  group.name = "Front";
  quorvexia::engine::laser::Laser left;
  left.id = 7;
  left.name = "Left";
  state.lasers = std::make_shared<const std::vector<quorvexia::engine::laser::Laser>>(std::vector{left});
  state.output_groups =
      std::make_shared<const std::vector<rt::output_group::OutputGroup>>(std::vector{group});
  observe(persistence, state, configs, prefs);
  EXPECT_TRUE(configs.lasers.dirty);
  EXPECT_EQ(configs.lasers.value.version, 2u);
  ASSERT_EQ(configs.lasers.value.lasers.size(), 1u);
  EXPECT_EQ(configs.lasers.value.lasers[0].name, "Left");
  ASSERT_EQ(configs.lasers.value.output_groups.size(), 1u);

  // The same snapshot again: nothing is copied, even over a changed record.
  configs.lasers.dirty = false;
  configs.lasers.value.lasers.clear();
  observe(persistence, state, configs, prefs);
  EXPECT_FALSE(configs.lasers.dirty);
  // A new snapshot with equal content is another setup.
  state.lasers = std::make_shared<const std::vector<quorvexia::engine::laser::Laser>>(*state.lasers);
  observe(persistence, state, configs, prefs);
  EXPECT_TRUE(configs.lasers.dirty);
  EXPECT_EQ(configs.lasers.value.lasers.size(), 1u);
}

TEST(ConfigPersistence, LastProjectPathFollowsTheShowExceptForTheProjectThatReplacedAFailedStart) {
  struct Step {
    std::uint64_t generation;
    std::optional<std::string> path;
    bool changed;
    std::optional<std::string> stored;
  };
  // After a failed start: the untitled project keeps the failed path; a
  // later open records its path; a later new project clears it.
  const std::vector<Step> fell_back{{0, std::nullopt, false, "/shows/broken.quor"},
                                    {1, std::nullopt, false, "/shows/broken.quor"},
                                    {2, "/shows/good.quor", true, "/shows/good.quor"},
                                    {2, "/shows/good.quor", false, "/shows/good.quor"},
                                    {3, std::nullopt, true, std::nullopt}};
  AllConfigs configs;
  auto prefs = settled_prefs("/shows/broken.quor");
  ConfigPersistence persistence(true);
  for (const Step& s : fell_back) {
    EXPECT_EQ(observe(persistence, state_at(s.generation, s.path), configs, prefs), s.changed)
        << s.generation;
    EXPECT_EQ(prefs.prefs().last_project_path, s.stored) << s.generation;
  }

  // Without a failed start, the first untitled project clears it at once.
  auto fresh = settled_prefs("/shows/old.quor");
  ConfigPersistence normal(false);
  EXPECT_TRUE(observe(normal, state_at(1, std::nullopt), configs, fresh));
  EXPECT_FALSE(fresh.prefs().last_project_path);
  EXPECT_TRUE(fresh.dirty());
}

TEST(ControlPersist, DefaultMappingsLeaveNoPortAndSwitchedOnPortsAreKept) {
  AllConfigs configs;
  configs.midi.value = rt::default_midi_config();
  ControlLearnManager learn(rt::default_midi_config().all_mappings(), configs.osc.value);
  learn.midi_changed = true;
  // The show reports the built-in ports switched on as their defaults say.
  auto state = rt::PipelineState::make_default();
  const auto defaults = rt::default_midi_config();
  state.midi_input_ports = std::make_shared<const std::vector<std::string>>(defaults.input_ports());
  state.midi_output_ports = std::make_shared<const std::vector<std::string>>(defaults.output_ports());
  state.midi_clock_ports = std::make_shared<const std::vector<std::string>>(defaults.clock_ports());
  control::persist(learn, state, configs);
  EXPECT_TRUE(configs.midi.value.ports.empty());
  EXPECT_TRUE(configs.midi.dirty);
  EXPECT_FALSE(learn.midi_changed);

  // Without the built-in mappings, only the learned one and the switched-on
  // ports remain.
  learn.midi_mappings.clear();
  rt::MidiMapping learned;
  learned.source = rt::MidiSource::cc(7);
  learned.target = rt::target::Macro{1};
  learn.midi_mappings.emplace_back("Pad", learned);
  learn.midi_changed = true;
  state = rt::PipelineState::make_default();
  state.midi_input_ports = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"Keys"});
  state.midi_clock_ports = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"Keys"});
  control::persist(learn, state, configs);
  const auto& ports = configs.midi.value.ports;
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_TRUE(ports.at("Keys").input_enabled);
  EXPECT_TRUE(ports.at("Keys").clock_enabled);
  EXPECT_FALSE(ports.at("Keys").output_enabled);
  EXPECT_TRUE(ports.at("Keys").mappings.empty());
  EXPECT_EQ(ports.at("Pad").mappings, std::vector{learned});
  EXPECT_FALSE(ports.at("Pad").input_enabled);
}

TEST(ControlPersist, OscListAndConnectionAreWrittenOnlyWhenChanged) {
  AllConfigs configs;
  rt::OscConfig osc;
  osc.connection.enabled = true;
  osc.connection.input_port = 7000;
  ControlLearnManager learn({}, osc);
  learn.osc_mappings.push_back(rt::OscMapping{"/x", rt::target::Macro{0}, {0.0f, 1.0f}});
  const auto state = rt::PipelineState::make_default();
  control::persist(learn, state, configs);
  EXPECT_FALSE(configs.osc.dirty);
  EXPECT_FALSE(configs.midi.dirty);

  learn.osc_changed = true;
  control::persist(learn, state, configs);
  EXPECT_TRUE(configs.osc.dirty);
  EXPECT_EQ(configs.osc.value.mappings, learn.osc_mappings);
  EXPECT_EQ(configs.osc.value.connection, osc.connection);
  EXPECT_FALSE(learn.osc_changed);
}

}  // namespace config_persistence_test
