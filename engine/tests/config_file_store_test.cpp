// The configuration file store: loading with defaults, saving in one piece
// with private permissions, the debounce, and damaged files kept aside.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/config_file/app_prefs.hpp"
#include "engine/config_file/config_file.hpp"
#include "engine/config_file/lasers_config.hpp"
#include "log_capture.hpp"
#include "temp_dir.hpp"

namespace config_file_store_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorvexia::engine::config_file::AppPrefs;
using quorvexia::engine::config_file::Clock;
using quorvexia::engine::config_file::ConfigFile;
using quorvexia::engine::config_file::LasersConfig;
using quorvexia::engine::log::Level;
using quorvexia::engine::test::entry_count;
using quorvexia::engine::test::file_mode;
using quorvexia::engine::test::LogCapture;
using quorvexia::engine::test::read_text;
using quorvexia::engine::test::TempDir;

TEST(ConfigFileStore, AMissingFileGivesDefaultsAndCreatesNothing) {
  LogCapture logs;
  TempDir dir;
  auto file = ConfigFile<AppPrefs>::load(dir.path() / "prefs.json");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->value, AppPrefs{});
  EXPECT_FALSE(file->dirty);
  EXPECT_FALSE(file->dirty_since);
  EXPECT_EQ(file->file_name, "prefs.json");
  EXPECT_EQ(entry_count(dir.path()), 0u);
  EXPECT_TRUE(logs.contains(Level::Info, "does not exist, using defaults"));
}

TEST(ConfigFileStore, DamagedTextIsAParseErrorNamingTheFile) {
  TempDir dir;
  const std::string cases[] = {"", "  \n ", "{}{}", "[1", "{\"fps\": \"fast\"}"};
  for (const std::string& text : cases) {
    const std::string path = dir.write("prefs.json", text);
    auto file = ConfigFile<AppPrefs>::load(path);
    ASSERT_FALSE(file) << text;
    EXPECT_EQ(file.error().to_string().rfind("Failed to load prefs.json: Failed to parse config: ", 0), 0u)
        << file.error().to_string();
    EXPECT_EQ(read_text(path), text);  // left untouched
  }
  auto wrong = ConfigFile<AppPrefs>::load(dir.write("prefs.json", "{\n  \"fps\": \"fast\"}"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(
      wrong.error().to_string(),
      "Failed to load prefs.json: Failed to parse config: fps: invalid type: string \"fast\", expected u32 "
      "at line 2 column 10");
  auto folder = ConfigFile<AppPrefs>::load(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().to_string(), "Failed to load prefs.json: IO error: Is a directory");
  EXPECT_EQ(folder.error().error.debug(), "Io(Is a directory)");
}

TEST(ConfigFileStore, SavingCreatesPrivateFoldersAndFileWithoutFinalNewline) {
  TempDir dir;
  const fs::path path = dir.path() / "a" / "b" / "prefs.json";
  auto file = ConfigFile<AppPrefs>::load(path);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->save());
  const std::string text = read_text(path);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(file_mode(path) & 0077, 0u);
  EXPECT_EQ(file_mode(dir.path() / "a") & 0077, 0u);
  EXPECT_EQ(file_mode(dir.path() / "a" / "b") & 0077, 0u);
  EXPECT_EQ(entry_count(dir.path() / "a" / "b"), 1u);  // no temporary file left
}

TEST(ConfigFileStore, TheDebouncedSaveWritesAfterHalfASecondOfBeingDirty) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.json";
  auto file = *ConfigFile<AppPrefs>::load(path);
  const Clock::time_point t0{};
  file.save_if_dirty(t0);
  EXPECT_FALSE(file.dirty_since);
  file.value.fps = 30;
  file.dirty = true;
  file.save_if_dirty(t0);
  EXPECT_FALSE(fs::exists(path));
  file.save_if_dirty(t0 + 499ms);
  EXPECT_FALSE(fs::exists(path));
  file.value.fps = 40;  // further changes do not move the start
  file.save_if_dirty(t0 + 500ms);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_FALSE(file.dirty);
  EXPECT_FALSE(file.dirty_since);
  EXPECT_NE(read_text(path).find("\"fps\": 40"), std::string::npos);

  const auto written = fs::last_write_time(path);
  fs::remove(path);
  file.force_save_if_dirty();  // clean: the file is not touched
  EXPECT_FALSE(fs::exists(path));
  file.dirty = true;
  file.force_save_if_dirty();
  EXPECT_TRUE(fs::exists(path));
  (void)written;
}

TEST(ConfigFileStore, AFailedSaveKeepsTheFileDirtyAndLogs) {
  LogCapture logs;
  TempDir dir;
  const std::string blocker = dir.write("not-a-folder", "x");
  auto file = *ConfigFile<LasersConfig>::load(fs::path(blocker) / "lasers.json");
  file.dirty = true;
  const Clock::time_point t0{};
  file.save_if_dirty(t0);
  file.save_if_dirty(t0 + 1s);
  EXPECT_TRUE(file.dirty);
  EXPECT_TRUE(file.dirty_since);
  EXPECT_TRUE(logs.contains(Level::Error, "Failed to save lasers.json: IO error: Not a directory"));

  // A loop calling every 10 ms retries once per debounce and logs nothing more.
  const auto failures = [&] {
    int n = 0;
    for (const auto& r : logs.records()) n += r.message.find("Failed to save") != std::string::npos;
    return n;
  };
  for (int i = 1; i <= 200; ++i) file.save_if_dirty(t0 + 1s + i * 10ms);
  EXPECT_EQ(failures(), 1);
  EXPECT_EQ(*file.dirty_since, t0 + 3s);  // retried at 1.5 s, 2 s, 2.5 s and 3 s

  // Once the folder can be made the save goes through and a later failure is logged again.
  std::filesystem::remove(blocker);
  file.save_if_dirty(t0 + 4s);
  EXPECT_FALSE(file.dirty);
  EXPECT_FALSE(file.failure_logged);
}

TEST(ConfigFileStore, ADamagedFileIsKeptBesideTheFirstSave) {
  LogCapture logs;
  TempDir dir;
  const std::string damaged = "{\"version\": 2, \"lasers\": [";
  const std::string path = dir.write("lasers.json", damaged);
  auto loaded = ConfigFile<LasersConfig>::load(path);
  ASSERT_FALSE(loaded);
  auto file = ConfigFile<LasersConfig>::after_failed_load(path);
  file.value.version = 2;
  file.dirty = true;
  file.force_save_if_dirty();
  EXPECT_FALSE(file.dirty);
  std::string copy;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("lasers.json.corrupt-")) copy = entry.path().string();
  }
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(read_text(copy), damaged);
  EXPECT_TRUE(ConfigFile<LasersConfig>::load(path));
  EXPECT_TRUE(logs.contains(Level::Warn, copy));
  EXPECT_EQ(entry_count(dir.path()), 2u);
  // Later saves replace the file as usual.
  ASSERT_TRUE(file.save());
  EXPECT_EQ(entry_count(dir.path()), 2u);
}

}  // namespace config_file_store_test
