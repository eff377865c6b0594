// The configuration file set: loading four files that each may be missing
// or damaged, the debounced and the shut-down save, read-only and damaged
// files, and clearing a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/prefs/all_configs.hpp"
#include "env_guard.hpp"
#include "log_capture.hpp"
#include "temp_dir.hpp"

namespace all_configs_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorvexia::app::AllConfigs;
using quorvexia::app::clear_config_file;
using quorvexia::app::ConfigClock;
using quorvexia::engine::config_file::AppPrefs;
using quorvexia::engine::log::Level;
using quorvexia::engine::test::entry_count;
using quorvexia::engine::test::EnvGuard;
using quorvexia::engine::test::file_mode;
using quorvexia::engine::test::LogCapture;
using quorvexia::engine::test::read_text;
using quorvexia::engine::test::TempDir;
using quorvexia::runtime::MidiConfig;
using quorvexia::runtime::OscConfig;

std::size_t count(const LogCapture& logs, Level level, const std::string& text) {
  std::size_t n = 0;
  for (const auto& r : logs.records()) n += r.level == level && r.message.find(text) != std::string::npos;
  return n;
}

TEST(AllConfigs, AnEmptyFolderGivesFourDefaultsAndWritesNothing) {
  LogCapture logs;
  TempDir dir;
  auto loaded = AllConfigs::load_from(dir.path());
  EXPECT_TRUE(loaded.errors.empty());
  AllConfigs& c = loaded.configs;
  EXPECT_EQ(c.prefs.value, AppPrefs{});
  EXPECT_EQ(c.midi.value, MidiConfig::defaults());
  EXPECT_EQ(c.midi.value.all_mappings().size(), 136u);
  EXPECT_EQ(c.osc.value, OscConfig{});
  EXPECT_EQ(c.lasers.value.version, 0u);
  EXPECT_TRUE(c.lasers.value.lasers.empty());
  EXPECT_EQ(c.midi.path, dir.path() / "midi-mappings.json");
  for (bool dirty : {c.prefs.dirty, c.midi.dirty, c.osc.dirty, c.lasers.dirty}) EXPECT_FALSE(dirty);
  EXPECT_EQ(count(logs, Level::Info, "does not exist, using defaults"), 4u);
  EXPECT_TRUE(logs.contains(Level::Info, "Config file \"" + (dir.path() / "lasers.json").string() +
                                             "\" does not exist, using defaults"));

  const ConfigClock::time_point t0{};
  c.save_all_dirty(t0);
  c.save_all_dirty(t0 + 10s);
  c.force_save_all();
  EXPECT_EQ(entry_count(dir.path()), 0u);
}

TEST(AllConfigs, AnUnreadableFileCostsOnlyItselfAndIsReportedInLoadOrder) {
  struct Case {
    std::string prefs, midi, osc, lasers;
    std::vector<std::string> errors;  // the start of each error text
  };
  const std::string bad_parse = ": Failed to parse config: ";
  const Case cases[] = {
      {R"({"fps": 30})",
       "{not json",
       R"({"connection": {"enabled": true}})",
       R"({"version": 2})",
       {"Failed to load midi-mappings.json" + bad_parse}},
      {R"({"fps": "fast"})",
       "{}",
       R"({"connection": {"enabled": true}})",
       "[]",
       {"Failed to load prefs.json" + bad_parse, "Failed to load lasers.json" + bad_parse}},
      {"{}",
       R"({"ports": {}, "ports": {}})",
       R"({"connection": {"input_port": 70000}})",
       "{}",
       {"Failed to load midi-mappings.json" + bad_parse, "Failed to load osc-mappings.json" + bad_parse}},
  };
  for (const Case& k : cases) {
    TempDir dir;
    dir.write("prefs.json", k.prefs);
    dir.write("midi-mappings.json", k.midi);
    dir.write("osc-mappings.json", k.osc);
    dir.write("lasers.json", k.lasers);
    auto loaded = AllConfigs::load_from(dir.path());
    ASSERT_EQ(loaded.errors.size(), k.errors.size()) << k.midi;
    for (std::size_t i = 0; i < k.errors.size(); ++i)
      EXPECT_TRUE(loaded.errors[i].to_string().starts_with(k.errors[i])) << loaded.errors[i].to_string();
    // Whatever failed, the MIDI record holds the built-in ports.
    EXPECT_EQ(loaded.configs.midi.value, MidiConfig::defaults());
    EXPECT_EQ(entry_count(dir.path()), 4u);
  }
  TempDir dir;
  dir.write("prefs.json", R"({"fps": 30})");
  dir.write("midi-mappings.json", "{not json");
  dir.write("osc-mappings.json", R"({"connection": {"enabled": true}})");
  dir.write("lasers.json", R"({"version": 2})");
  auto one = AllConfigs::load_from(dir.path());
  ASSERT_EQ(one.errors.size(), 1u);
  EXPECT_EQ(one.errors[0].file_name, "midi-mappings.json");
  EXPECT_EQ(one.configs.prefs.value.fps, 30u);
  EXPECT_TRUE(one.configs.osc.value.connection.enabled);
  EXPECT_EQ(one.configs.osc.value.connection.input_port, 8000u);
  EXPECT_EQ(one.configs.lasers.value.version, 2u);
}

TEST(AllConfigs, MidiPortsLeftAsBuiltInStayOutOfTheFileAndComeBackOnLoad) {
  TempDir dir;
  auto loaded = AllConfigs::load_from(dir.path()).configs;
  MidiConfig edited = loaded.midi.value;
  edited.ports.at("APC40 mkII").output_enabled = false;
  edited.ports["My Pad"].input_enabled = true;
  // What the host's persistence hands over: the record without untouched
  // built-in ports.
  MidiConfig stored = edited;
  stored.strip_defaults();
  loaded.midi.value = stored;
  loaded.midi.dirty = true;
  loaded.force_save_all();
  const std::string text = read_text(dir.path() / "midi-mappings.json");
  EXPECT_EQ(text.find("Midi Fighter Twister"), std::string::npos);
  EXPECT_NE(text.find("\"APC40 mkII\""), std::string::npos);
  EXPECT_EQ(entry_count(dir.path()), 1u);  // nothing else was dirty

  auto again = AllConfigs::load_from(dir.path());
  EXPECT_TRUE(again.errors.empty());
  EXPECT_EQ(again.configs.midi.value, edited);
  EXPECT_EQ(again.configs.midi.value.ports.at("APC40 mkII").mappings.size(), 96u);
  EXPECT_FALSE(again.configs.midi.dirty);
}

TEST(AllConfigs, ADirtyFileIsWrittenHalfASecondAfterTheCallThatFirstSawIt) {
  TempDir dir;
  auto c = AllConfigs::load_from(dir.path()).configs;
  const fs::path prefs = dir.path() / "prefs.json";
  const fs::path osc = dir.path() / "osc-mappings.json";
  const ConfigClock::time_point t0{};
  c.prefs.value.fps = 30;
  c.prefs.dirty = true;
  c.save_all_dirty(t0);
  c.osc.value.connection.enabled = true;
  c.osc.dirty = true;
  c.save_all_dirty(t0 + 300ms);
  c.prefs.value.fps = 40;  // a later change does not move the wait
  c.save_all_dirty(t0 + 499ms);
  EXPECT_FALSE(fs::exists(prefs));
  c.save_all_dirty(t0 + 500ms);
  ASSERT_TRUE(fs::exists(prefs));
  EXPECT_NE(read_text(prefs).find("\"fps\": 40"), std::string::npos);
  EXPECT_FALSE(c.prefs.dirty);
  EXPECT_FALSE(fs::exists(osc));
  c.save_all_dirty(t0 + 799ms);
  EXPECT_FALSE(fs::exists(osc));
  c.save_all_dirty(t0 + 800ms);
  EXPECT_TRUE(fs::exists(osc));
  EXPECT_EQ(entry_count(dir.path()), 2u);
}

TEST(AllConfigs, AReadOnlyFileIsNeverReplacedAndStaysDirty) {
  LogCapture logs;
  TempDir dir;
  const std::string before = R"({"version": 2})";
  const fs::path lasers = dir.write("lasers.json", before);
  ::chmod(lasers.c_str(), 0444);
  auto c = AllConfigs::load_from(dir.path()).configs;
  c.lasers.value.version = 3;
  c.lasers.dirty = true;
  c.prefs.dirty = true;
  const ConfigClock::time_point t0{};
  c.save_all_dirty(t0);
  c.save_all_dirty(t0 + 500ms);
  c.save_all_dirty(t0 + 600ms);  // no retry before another debounce
  c.save_all_dirty(t0 + 1000ms);  // retried, not logged again
  const std::string failure = "Failed to save lasers.json: IO error: Permission denied";
  EXPECT_EQ(count(logs, Level::Error, failure), 1u);
  EXPECT_TRUE(c.lasers.dirty);
  EXPECT_TRUE(c.lasers.dirty_since);
  EXPECT_FALSE(c.prefs.dirty);  // the other files are still written
  EXPECT_TRUE(fs::exists(dir.path() / "prefs.json"));
  c.force_save_all();
  EXPECT_EQ(count(logs, Level::Error, failure), 2u);  // the shut-down save always says so
  EXPECT_EQ(read_text(lasers), before);
  EXPECT_EQ(file_mode(lasers), 0444u);
  EXPECT_EQ(entry_count(dir.path()), 2u);  // no temporary file left
}

TEST(AllConfigs, ADamagedMappingFileIsKeptAsideByItsFirstSave) {
  LogCapture logs;
  TempDir dir;
  const std::string damaged = R"({"connection": {"enabled": tru)";
  dir.write("osc-mappings.json", damaged);
  auto loaded = AllConfigs::load_from(dir.path());
  ASSERT_EQ(loaded.errors.size(), 1u);
  auto& c = loaded.configs;
  EXPECT_EQ(c.osc.value, OscConfig{});
  EXPECT_EQ(read_text(dir.path() / "osc-mappings.json"), damaged);  // loading touches nothing
  c.osc.value.connection.output_port = 9100;
  c.osc.dirty = true;
  c.force_save_all();
  fs::path kept;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with("osc-mappings.json.corrupt-")) kept = entry.path();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(read_text(kept), damaged);
  EXPECT_EQ(count(logs, Level::Warn, "Kept the damaged osc-mappings.json"), 1u);
  auto again = AllConfigs::load_from(dir.path());
  EXPECT_TRUE(again.errors.empty());
  EXPECT_EQ(again.configs.osc.value.connection.output_port, 9100u);
  EXPECT_EQ(file_mode(dir.path() / "osc-mappings.json"), 0600u);
  // The next save replaces the file as usual; the kept copy stays alone.
  c.osc.dirty = true;
  c.force_save_all();
  EXPECT_EQ(entry_count(dir.path()), 2u);
  EXPECT_EQ(count(logs, Level::Warn, "Kept the damaged"), 1u);
}

TEST(AllConfigs, SavingIntoAMissingFolderMakesItPrivate) {
  TempDir dir;
  const fs::path folder = dir.path() / "cfg" / "quorvexia-2";
  auto c = AllConfigs::load_from(folder).configs;
  c.midi.dirty = true;
  c.force_save_all();
  EXPECT_EQ(file_mode(folder), 0700u);
  EXPECT_EQ(file_mode(dir.path() / "cfg"), 0700u);
  EXPECT_EQ(file_mode(folder / "midi-mappings.json"), 0600u);
}

TEST(AllConfigs, TheLasersFileIsConvertedInMemoryOnly) {
  TempDir dir;
  const std::string legacy =
      R"({"lasers": [{"id": 1, "name": "A", "ndi": {"enabled": true, "line_width": 50}}]})";
  const fs::path path = dir.write("lasers.json", legacy);
  auto loaded = AllConfigs::load_from(dir.path());
  ASSERT_TRUE(loaded.errors.empty()) << loaded.errors[0].to_string();
  const auto& lasers = loaded.configs.lasers;
  EXPECT_EQ(lasers.value.version, 2u);
  ASSERT_EQ(lasers.value.lasers.size(), 1u);
  EXPECT_EQ(lasers.value.lasers[0].raster_output_style.line_width, 20.0f);
  EXPECT_FALSE(lasers.dirty);
  EXPECT_EQ(read_text(path), legacy);
}

TEST(AllConfigs, ClearingAFileRemovesItAndAMissingOneIsFine) {
  TempDir dir;
  EnvGuard env;
  env.set("QUORVEXIA_CONFIG_DIR", dir.path().string());
  EXPECT_TRUE(clear_config_file("midi-mappings.json"));
  dir.write("midi-mappings.json", "{broken");
  EXPECT_EQ(AllConfigs::load().errors.size(), 1u);
  ASSERT_TRUE(clear_config_file("midi-mappings.json"));
  EXPECT_FALSE(fs::exists(dir.path() / "midi-mappings.json"));
  {
    LogCapture logs;
    auto loaded = AllConfigs::load();
    EXPECT_TRUE(loaded.errors.empty());
    EXPECT_TRUE(logs.contains(Level::Info, "midi-mappings.json\" does not exist, using defaults"));
  }
  fs::create_directories(dir.path() / "lasers.json" / "inside");
  auto refused = clear_config_file("lasers.json");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "IO error: Directory not empty");
}

}  // namespace all_configs_test
