// lasers.json: versions, the raster-style conversion on reading, and the
// strict stream resolutions.
#include <gtest/gtest.h>

#include <string>

#include "engine/config_file/config_file.hpp"
#include "engine/config_file/lasers_config.hpp"
#include "temp_dir.hpp"

namespace config_file_lasers_test {

namespace fs = std::filesystem;
using quorvexia::engine::config_file::ConfigFile;
using quorvexia::engine::config_file::LasersConfig;
using quorvexia::engine::test::TempDir;

std::string read_file(const fs::path& p) {
  const auto bytes = quorvexia::engine::test::read_bytes(p.string());
  return {bytes.begin(), bytes.end()};
}

// Loads `text` as lasers.json: the config or the error text.
std::expected<LasersConfig, std::string> load_text(const std::string& text) {
  TempDir dir;
  auto file = ConfigFile<LasersConfig>::load(dir.write("lasers.json", text));
  if (!file) return std::unexpected(file.error().to_string());
  return file->value;
}

std::string with_resolution(std::string_view resolution) {
  return R"({"version": 2, "lasers": [{"id": 1, "name": "A", "ndi": {"enabled": false, "resolution": )" +
         std::string(resolution) + "}}]}";
}

TEST(LasersFile, ANewSetupIsWrittenAtVersionZeroAndReadBackAsTwo) {
  TempDir dir;
  const fs::path path = dir.path() / "lasers.json";
  auto file = *ConfigFile<LasersConfig>::load(path);
  ASSERT_TRUE(file.save());
  EXPECT_EQ(read_file(path),
            "{\n  \"version\": 0,\n  \"lasers\": [],\n  \"output_groups\": [],\n  \"laser_profiles\": []\n}");
  auto again = *ConfigFile<LasersConfig>::load(path);
  EXPECT_EQ(again.value.version, 2u);
  ASSERT_TRUE(again.save());
  EXPECT_NE(read_file(path).find("\"version\": 2,"), std::string::npos);
}

TEST(LasersFile, VersionsBelowTwoOrUnusableAreConverted) {
  struct Case {
    std::string_view version;
    std::uint32_t read;
  };
  const Case cases[] = {{"2", 2},   {"7", 7}, {"\"2\"", 2}, {"2.0", 2},
                        {"1.5", 2}, {"0", 2}, {"-3", 2},    {"null", 2}};
  for (const Case& c : cases) {
    auto config = load_text(R"({"version": )" + std::string(c.version) + "}");
    ASSERT_TRUE(config) << c.version << ": " << config.error();
    EXPECT_EQ(config->version, c.read) << c.version;
    EXPECT_TRUE(config->lasers.empty());
  }
  auto older =
      load_text(R"({"lasers": [{"id": 1, "name": "A", "ndi": {"enabled": true, "line_width": 7.0}}]})");
  ASSERT_TRUE(older) << older.error();
  ASSERT_EQ(older->lasers.size(), 1u);
  EXPECT_EQ(older->version, 2u);
}

TEST(LasersFile, TheTopLevelIsAnObjectOrNull) {
  for (std::string_view text : {"{}", "null"}) {
    auto config = load_text(std::string(text));
    ASSERT_TRUE(config) << text << ": " << config.error();
    EXPECT_EQ(config->version, 2u) << text;
    EXPECT_TRUE(config->lasers.empty() && config->output_groups.empty() && config->laser_profiles.empty());
  }
  for (std::string_view text : {"[]", "[2, [], [], []]", "3", "\"lasers\"", "true"}) {
    auto config = load_text(std::string(text));
    ASSERT_FALSE(config) << text;
    EXPECT_NE(config.error().find("expected struct LasersConfigData"), std::string::npos) << config.error();
  }
}

TEST(LasersFile, CurrentStylesAreNormalisedToo) {
  auto config = load_text(
      R"({"version": 2, "lasers": [{"id": 1, "name": "A", "raster_output_style": {"line_width": 6.0,
          "afterglow": 0.0, "afterglow_blur": 0.3, "glow": 3.0, "laser_limitations": true,
          "velocity_dimming": false, "antialiasing": "x2"}}]})");
  ASSERT_TRUE(config) << config.error();
  const auto& style = config->lasers.at(0).raster_output_style;
  EXPECT_EQ(style.glow, 1.0f);
  EXPECT_EQ(style.line_width, 6.0f);  // not migrated
  EXPECT_TRUE(style.laser_limitations);
}

TEST(LasersFile, OutputGroupsAreKeptAsStoredInOrder) {
  auto config = load_text(R"({"version": 2, "output_groups": [{"id": 2, "x": [1]}, {"id": 1}]})");
  ASSERT_TRUE(config);
  ASSERT_EQ(config->output_groups.size(), 2u);
  TempDir dir;
  ConfigFile<LasersConfig> file = ConfigFile<LasersConfig>::after_failed_load(dir.path() / "lasers.json");
  file.keep_damaged = false;
  file.value = *config;
  ASSERT_TRUE(file.save());
  EXPECT_NE(
      read_file(file.path).find("\"output_groups\": [\n    {\n      \"id\": 2,\n      \"x\": [\n        1\n"),
      std::string::npos);
}

TEST(LasersFile, RepeatedKeysAndBadResolutionsFailTheWholeFile) {
  const std::string prefix = "Failed to load lasers.json: Failed to parse config: ";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {R"({"version": 2, "lasers": [], "lasers": []})", "duplicate field `lasers`"},
      {with_resolution("[1]"), "invalid length 1, expected struct NdiResolution with 2 elements"},
      {with_resolution("[1, 2, 3]"), "invalid length 3, expected fewer elements in array"},
      {with_resolution("[1080.0, 1080]"), "invalid type: floating point `1080.0`, expected u32"},
      {with_resolution("[4294967296, 1]"), "invalid value: integer `4294967296`, expected u32"},
      {with_resolution("[-1, 1]"), "invalid value: integer `-1`, expected u32"},
      {with_resolution(R"({"width": 5})"), "missing field `height`"},
      {with_resolution(R"({})"), "missing field `width`"},
      {with_resolution(R"({"width": 5, "width": 6, "height": 1})"), "duplicate field `width`"},
      {with_resolution("\"big\""), "invalid type: string \"big\", expected struct NdiResolution"},
  };
  for (const Case& c : cases) {
    auto r = load_text(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().rfind(prefix, 0), 0u) << r.error();
    EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
  }
  auto largest = load_text(with_resolution("[4294967295, 7]"));
  ASSERT_TRUE(largest) << largest.error();
  EXPECT_EQ(largest->lasers[0].ndi.resolution.width, 4294967295u);
  auto keyed = load_text(with_resolution(R"({"height": 7, "width": 4294967295, "note": [1]})"));
  ASSERT_TRUE(keyed);
  EXPECT_EQ(keyed->lasers[0].ndi.resolution, largest->lasers[0].ndi.resolution);
  auto unset = load_text(R"({"version": 2, "lasers": [{"id": 1, "name": "A", "ndi": {"enabled": false}}]})");
  ASSERT_TRUE(unset);
  EXPECT_EQ(unset->lasers[0].ndi.resolution.width, 1080u);
}

}  // namespace config_file_lasers_test
