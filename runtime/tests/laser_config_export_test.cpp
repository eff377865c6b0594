// The laser configuration export: what is selected, and reading documents
// of every age.
#include <gtest/gtest.h>

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "runtime/laser_config_export.hpp"

namespace quorvexia::runtime {
namespace laser_config_export_test {

using engine::laser::Laser;
using engine::laser_profile::LaserProfile;
using output_group::OutputGroup;

std::expected<LaserConfigExport, engine::json::Error> read_text(std::string_view text) {
  auto parsed = engine::json::parse(text);
  EXPECT_TRUE(parsed.has_value());
  return LaserConfigExport::deserialize(std::move(*parsed));
}

TEST(LaserConfigExport, SelectsGroupsLasersAndProfilesInSetupOrder) {
  std::vector<OutputGroup> groups(3);
  groups[0].id = 1, groups[0].laser_ids = {20, 10};
  groups[1].id = 2, groups[1].laser_ids = {10, 99};
  groups[2].id = 3, groups[2].laser_ids = {30};
  std::vector<Laser> lasers(3);
  lasers[0].id = 10, lasers[0].laser_profile_id = 5;
  lasers[1].id = 20, lasers[1].laser_profile_id = 5;
  lasers[2].id = 30, lasers[2].laser_profile_id = 6;
  std::vector<LaserProfile> profiles(3);
  profiles[0].id = 6, profiles[1].id = 5, profiles[2].id = 7;

  auto out = build_export({2, 1, 42}, groups, lasers, profiles);
  EXPECT_EQ(out.version, 2u);
  ASSERT_EQ(out.output_groups.size(), 2u);
  EXPECT_EQ(out.output_groups[0].id, 1u);
  ASSERT_EQ(out.lasers.size(), 2u);
  EXPECT_EQ(out.lasers[0].id, 10u);
  EXPECT_EQ(out.lasers[1].id, 20u);
  ASSERT_EQ(out.laser_profiles.size(), 1u);
  EXPECT_EQ(out.laser_profiles[0].id, 5u);

  EXPECT_EQ(engine::json::to_json_text(build_export({}, groups, lasers, profiles)),
            R"({"version":2,"output_groups":[],"lasers":[],"laser_profiles":[]})");
}

TEST(LaserConfigExport, ReadsEveryShapeOfDocument) {
  struct Case {
    const char* text;
    std::uint32_t version;
  };
  for (const Case& c : {Case{"{}", 2}, Case{"null", 2}, Case{"[2, [], [], []]", 2}, Case{"[]", 0},
                        Case{R"({"version": "2"})", 2}, Case{R"({"version": 3, "newer": true})", 3},
                        Case{R"({"version": 2.0})", 2}}) {
    auto read = read_text(c.text);
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().message;
    EXPECT_EQ(read->version, c.version) << c.text;
    EXPECT_TRUE(read->output_groups.empty() && read->lasers.empty() && read->laser_profiles.empty())
        << c.text;
  }
}

TEST(LaserConfigExport, RefusesDocumentsWithTheReadersTexts) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {
           Case{"42", "invalid type: integer `42`, expected struct LaserConfigExportData"},
           Case{R"({"lasers": [], "lasers": []})", "duplicate field `lasers`"},
           Case{"[1, [], [], [], []]", "invalid length 5, expected fewer elements in array"},
           Case{"[2, [], [], [], [], 7]", "invalid length 6, expected fewer elements in array"},
       }) {
    auto read = read_text(c.text);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error().message, c.error) << c.text;
  }
}

TEST(LaserConfigExport, MigratesLegacyLineWidthsAndNormalisesStyles) {
  auto legacy = read_text(R"({"lasers": [{"id": 1, "name": "L",
      "ndi": {"enabled": false, "line_width": 3}, "syphon": {"enabled": true, "line_width": 6}}]})");
  ASSERT_TRUE(legacy.has_value()) << legacy.error().message;
  EXPECT_EQ(legacy->version, 2u);
  ASSERT_EQ(legacy->lasers.size(), 1u);
  EXPECT_EQ(legacy->lasers[0].raster_output_style.line_width, 6.0f);

  auto wild = read_text(R"({"version": 2, "lasers": [{"id": 1, "name": "L",
      "raster_output_style": {"line_width": 50, "afterglow": 0.5, "afterglow_blur": 0.3,
      "glow": -1, "laser_limitations": false, "velocity_dimming": false}}]})");
  ASSERT_TRUE(wild.has_value()) << wild.error().message;
  EXPECT_EQ(wild->lasers[0].raster_output_style.line_width, 20.0f);
  EXPECT_EQ(wild->lasers[0].raster_output_style.glow, 0.0f);
}

}  // namespace laser_config_export_test
}  // namespace quorvexia::runtime
