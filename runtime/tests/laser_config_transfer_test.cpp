// Laser configurations in and out: the strict check of an uploaded document,
// in its order of checks, and the export of the running show's setup, whole
// or by output group, read back by the import.
#include <gtest/gtest.h>

#include <string>

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/laser_config_transfer.hpp"
#include "support/control_show.hpp"
#include "support/output_rig.hpp"

namespace {

using namespace quorvexia::runtime;
namespace json = quorvexia::engine::json;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::group_with;
using quorvexia::runtime::testing::laser_with;
using quorvexia::runtime::testing::profile_with;

// Parsed in document order, as an upload is.
json::Value document(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return std::move(*parsed);
}

std::string outcome(const std::expected<LaserConfigExport, ControlError>& parsed) {
  if (parsed) return "ok";
  return std::string(wire_name(parsed.error().code)) + ": " + parsed.error().message;
}

TEST(LaserConfigTransfer, AnEmptyObjectIsAnEmptyConfiguration) {
  const auto config = parse_laser_config(document("{}"));
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config->version, 2u);
  EXPECT_TRUE(config->output_groups.empty());
  EXPECT_TRUE(config->lasers.empty());
  EXPECT_TRUE(config->laser_profiles.empty());
}

TEST(LaserConfigTransfer, ChecksRunInTheirOrder) {
  struct Case {
    const char* text;
    std::string expected;
  };
  const Case cases[] = {
      {"[]", "bad_request: config must be an object"},
      {R"({"version": 9, "comment": "site A", "lasers": 3})", "bad_request: unknown config field comment"},
      {R"({"zeta": 1, "alpha": 2})", "bad_request: unknown config field alpha"},
      {R"({"version": 2})", "ok"},
      {R"({"version": 0})", "ok"},
      {R"({"version": 2.0})", "bad_request: version must be an integer"},
      {R"({"version": -1})", "bad_request: version must be an integer"},
      {R"({"version": "2"})", "bad_request: version must be an integer"},
      {R"({"version": 3})", "bad_request: unsupported laser config version"},
      {R"({"version": 18446744073709551616})", "bad_request: unsupported laser config version"},
      {R"({"version": -18446744073709551616})", "bad_request: version must be an integer"},
      {R"({"laser_profiles": null})", "bad_request: laser_profiles must be an array"},
      {R"({"laser_profiles": [7]})", "bad_request: profile must be an object"},
      {R"({"laser_profiles": [{"colour": 1}]})",
       "bad_request: at laser_profiles[0]: unknown field `colour`, expected one of `name`, `profile_type`, "
       "`red_voltage`, "
       "`green_voltage`, "
       "`blue_voltage`, `red_gamma`, `green_gamma`, `blue_gamma`, `beam_appearance`, `pps`, `travel_dwells`, "
       "`travel_profile`, `color_shift_us`, `scan_speed`, `motion_response`, `corner_settle_us`, "
       "`velocity_brightness_compensation`, `dot_max_points`, `optimize_path_order`, `allow_path_reversal`"},
      {R"({"laser_profiles": [{"pps": 10}]})", "bad_request: pps must be in 1000..=100000"},
      // The request rules come before the profile reader's repairs.
      {R"({"laser_profiles": [{"id": 1, "name": "A", "green_gamma": 9}]})",
       "bad_request: gamma must be finite and in 1..=4"},
      {R"({"lasers": {}})", "bad_request: lasers must be an array"},
      {R"({"lasers": [{}, {"raster_output_style": {"glow": 3}}]})",
       "bad_request: at lasers[1].raster_output_style: missing field `line_width`"},
      {R"({"laser_profiles": [{}, {"pps": "fast"}]})",
       "bad_request: at laser_profiles[1].pps: invalid type: string \"fast\", expected u32"},
      // A profile checked before the lasers.
      {R"({"lasers": [{"raster_output_style": {"glow": 3}}], "laser_profiles": [{"pps": 10}]})",
       "bad_request: pps must be in 1000..=100000"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(parse_laser_config(document(c.text))), c.expected) << c.text;

  // A laser's style is checked before its other keys reach the reader.
  quorvexia::engine::laser::RasterOutputStyle glaring;
  glaring.glow = 3.0f;
  const std::string style_only =
      R"({"lasers": [{"name": 5, "raster_output_style": )" + json::to_json_text(glaring) + "}]}";
  EXPECT_EQ(outcome(parse_laser_config(document(style_only))),
            "bad_request: glow must be finite and in 0..=1");
}

TEST(LaserConfigTransfer, ProfilesMayNameTheMotionResponseByItsOlderName) {
  const auto older =
      parse_laser_config(document(R"({"laser_profiles": [{"id": 1, "name": "A", "scan_response": 40}]})"));
  ASSERT_TRUE(older) << older.error().message;
  ASSERT_EQ(older->laser_profiles.size(), 1u);
  EXPECT_EQ(older->laser_profiles[0].motion_response, 40.0f);

  // Both names pass the profile step and meet the reader's repeated key.
  const auto both = parse_laser_config(document(
      R"({"laser_profiles": [{"id": 1, "name": "A", "motion_response": 30, "scan_response": 40}]})"));
  EXPECT_EQ(outcome(both), "bad_request: at laser_profiles[0]: duplicate field `motion_response`");

  // The id is the import's: any type passes the profile step.
  EXPECT_EQ(outcome(parse_laser_config(document(R"({"laser_profiles": [{"id": "x", "name": "A"}]})"))),
            "bad_request: at laser_profiles[0].id: invalid type: string \"x\", expected u32");
}

TEST(LaserConfigTransfer, TheWholeConfigurationIsChecked) {
  LaserConfigExport config;
  config.laser_profiles = {profile_with(4), profile_with(4)};
  const auto twice = parse_laser_config(json::to_json_tree(config));
  EXPECT_EQ(outcome(twice), "bad_request: IDs must be unique and below u32::MAX");

  config.laser_profiles = {profile_with(4)};
  config.lasers = {laser_with(4, 4), laser_with(3)};
  config.output_groups = {group_with(1, {3, 4})};
  EXPECT_EQ(outcome(parse_laser_config(json::to_json_tree(config))), "ok") << "a profile and a laser share 4";

  config.output_groups = {group_with(1, {3, 3})};
  EXPECT_EQ(outcome(parse_laser_config(json::to_json_tree(config))),
            "bad_request: group laser references must exist in config and be unique");

  config.output_groups = {group_with(1, {3})};
  config.lasers[1].ndi.enabled = false;
  config.lasers[1].ndi.resolution.width = 0;
  EXPECT_EQ(outcome(parse_laser_config(json::to_json_tree(config))),
            "bad_request: video dimensions must be in 1..=8192");

  config.lasers[1].ndi.resolution.width = 640;
  config.lasers[1].id = 4294967295u;
  config.output_groups = {};
  EXPECT_EQ(outcome(parse_laser_config(json::to_json_tree(config))),
            "bad_request: IDs must be unique and below u32::MAX");
}

bool same(const LaserConfigExport& a, const LaserConfigExport& b) {
  return a.version == b.version && a.output_groups == b.output_groups && a.lasers == b.lasers &&
         a.laser_profiles == b.laser_profiles;
}

PipelineConfig site() {
  PipelineConfig c;
  c.laser_profiles = {profile_with(1), profile_with(2)};
  c.lasers = {laser_with(1, 1), laser_with(2, 2), laser_with(3)};
  c.output_groups = {group_with(3, {1, 3}), group_with(4, {2}), group_with(5, {})};
  c.lasers[0].blind_zones = {{1, {{0.1f, 0.1f}, {0.3f, 0.1f}, {0.1f, 0.3f}, {0.3f, 0.3f}}, 0.5f}};
  c.lasers[0].syphon.enabled = true;
  return c;
}

TEST(LaserConfigTransfer, ExportsByGroup) {
  ControlShow show(site());
  const auto three = laser_config_export(show.state, std::vector<std::uint32_t>{3});
  ASSERT_TRUE(three);
  EXPECT_EQ(three->output_groups.size(), 1u);
  EXPECT_EQ(three->lasers.size(), 2u);
  ASSERT_EQ(three->laser_profiles.size(), 1u);
  EXPECT_EQ(three->laser_profiles[0].id, 1u);
  const auto twice = laser_config_export(show.state, std::vector<std::uint32_t>{3, 3});
  ASSERT_TRUE(twice);
  EXPECT_TRUE(same(*twice, *three));

  const auto empty_group = laser_config_export(show.state, std::vector<std::uint32_t>{5});
  ASSERT_TRUE(empty_group);
  EXPECT_EQ(empty_group->output_groups.size(), 1u);
  EXPECT_TRUE(empty_group->lasers.empty());
  EXPECT_TRUE(empty_group->laser_profiles.empty());

  EXPECT_EQ(outcome(laser_config_export(show.state, std::vector<std::uint32_t>{3, 99})),
            "output_group_not_found: output group 99 not found");
  EXPECT_EQ(outcome(laser_config_export(show.state, std::vector<std::uint32_t>{98, 99})),
            "output_group_not_found: output group 98 not found");
}

TEST(LaserConfigTransfer, AnExportedConfigurationReadsBackEqual) {
  ControlShow show(site());
  const auto whole = laser_config_export(show.state, std::nullopt);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->version, 2u);
  EXPECT_EQ(whole->lasers, *show.state.lasers);
  EXPECT_EQ(whole->laser_profiles, *show.state.laser_profiles);
  EXPECT_EQ(whole->output_groups.size(), 3u);

  // Read from the text a client would receive; the Syphon setting passes.
  const auto text = json::to_json_text(*whole);
  const auto back = parse_laser_config(document(text));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->lasers, whole->lasers);
  EXPECT_EQ(back->laser_profiles, whole->laser_profiles);
  EXPECT_EQ(back->output_groups, whole->output_groups);
}

}  // namespace
