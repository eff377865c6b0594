// The value rules of laser-setup requests and imported configurations, as
// tables of values and the exact refusal each gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runtime/control/dispatch/laser_setup_validation.hpp"
#include "support/output_rig.hpp"

namespace {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::laser_setup_validation;
using quorvexia::engine::LaserCorners;
using quorvexia::engine::laser_profile::LaserProfile;
using quorvexia::engine::laser_profile::VoltageRange;
using quorvexia::runtime::testing::group_with;
using quorvexia::runtime::testing::laser_with;
using quorvexia::runtime::testing::profile_with;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const std::string kCornerShape =
    "bad_request: corners must form a finite convex quadrilateral with nonzero area";

std::string text(const Check& check) {
  if (check) return "ok";
  return std::string(wire_name(check.error().code)) + ": " + check.error().message;
}

TEST(LaserSetupValidation, RangeBoundsPrintAsShortestFixedDecimals) {
  EXPECT_EQ(text(range("power_reduction", 1.0000001f, 0.0f, 1.0f)),
            "bad_request: power_reduction must be finite and in 0..=1");
  EXPECT_EQ(text(range("scan_speed", 9.99f, 10.0f, std::numeric_limits<float>::max())),
            "bad_request: scan_speed must be finite and in 10..=340282346638528859811704183484516925440");
  EXPECT_EQ(text(range("x", 0.5f, 0.25f, 100000.0f)), "ok");
  EXPECT_EQ(text(range("x", 0.1f, 0.25f, 2.5f)), "bad_request: x must be finite and in 0.25..=2.5");
  for (const float bad : {kNaN, kInf, -kInf}) EXPECT_NE(text(range("x", bad, -kInf, kInf)), "ok") << bad;
}

TEST(LaserSetupValidation, Corners) {
  struct Case {
    const char* what;
    LaserCorners corners;
    std::string expected;
  };
  const Case cases[] = {
      {"unit square", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, "ok"},
      {"bottom corners swapped", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, kCornerShape},
      {"four equal points", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, kCornerShape},
      {"mirrored winding", {{1, 0}, {0, 0}, {1, 1}, {0, 1}}, "ok"},
      {"a straight angle", {{0, 0}, {1, 0}, {0.5f, 0.5f}, {1, 1}}, "ok"},
      {"not finite", {{kNaN, 0}, {1, 0}, {0, 1}, {1, 1}}, kCornerShape},
      {"one x at 1.2",
       {{0, 0}, {1.2f, 0}, {0, 1}, {1, 1}},
       "bad_request: corner coordinate must be finite and in 0..=1"},
      {"a dart (concave)", {{0, 0}, {1, 0}, {0, 1}, {0.2f, 0.2f}}, kCornerShape},
  };
  for (const auto& c : cases) EXPECT_EQ(text(validate_corners(c.corners)), c.expected) << c.what;
}

TEST(LaserSetupValidation, ZonePatches) {
  struct Case {
    float power;
    std::string expected;
  };
  const std::string range_text = "bad_request: power_reduction must be finite and in 0..=1";
  const Case cases[] = {{0.0f, "ok"},        {1.0f, "ok"},       {1.0000001f, range_text},
                        {-0.1f, range_text}, {1.5f, range_text}, {kNaN, range_text}};
  for (const auto& c : cases) {
    ZonePatch patch;
    patch.power_reduction = c.power;
    EXPECT_EQ(text(validate_zone(patch)), c.expected) << c.power;
  }
  // The corners come first.
  ZonePatch both;
  both.corners = LaserCorners{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  both.power_reduction = kNaN;
  EXPECT_EQ(text(validate_zone(both)), kCornerShape);
}

TEST(LaserSetupValidation, ProfilePatches) {
  using Set = void (*)(ProfilePatch&);
  struct Case {
    const char* what;
    Set set;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", [](ProfilePatch&) {}, "ok"},
      {"red voltage crossed",
       [](ProfilePatch& p) {
         p.red_voltage = VoltageRange{0.6f, 0.4f};
       },
       "bad_request: red_voltage.min must not exceed max"},
      {"red voltage below",
       [](ProfilePatch& p) {
         p.red_voltage = VoltageRange{-0.1f, 0.4f};
       },
       "bad_request: red_voltage must be finite and in 0..=1"},
      {"blue voltage max",
       [](ProfilePatch& p) {
         p.blue_voltage = VoltageRange{0.1f, 1.5f};
       },
       "bad_request: blue_voltage must be finite and in 0..=1"},
      {"green gamma", [](ProfilePatch& p) { p.green_gamma = 0.5f; },
       "bad_request: gamma must be finite and in 1..=4"},
      {"blue gamma", [](ProfilePatch& p) { p.blue_gamma = 4.5f; },
       "bad_request: gamma must be finite and in 1..=4"},
      {"pps 1000", [](ProfilePatch& p) { p.pps = 1000; }, "ok"},
      {"pps 100000", [](ProfilePatch& p) { p.pps = 100000; }, "ok"},
      {"pps 999", [](ProfilePatch& p) { p.pps = 999; }, "bad_request: pps must be in 1000..=100000"},
      {"pps 100001", [](ProfilePatch& p) { p.pps = 100001; }, "bad_request: pps must be in 1000..=100000"},
      {"pps 0", [](ProfilePatch& p) { p.pps = 0; }, "bad_request: pps must be in 1000..=100000"},
      {"scan speed 9.99", [](ProfilePatch& p) { p.scan_speed = 9.99f; },
       "bad_request: scan_speed must be finite and in 10..=340282346638528859811704183484516925440"},
      {"scan speed 1e30", [](ProfilePatch& p) { p.scan_speed = 1e30f; }, "ok"},
      {"motion response", [](ProfilePatch& p) { p.motion_response = 101.0f; },
       "bad_request: motion_response must be finite and in 0..=100"},
      {"corner settle", [](ProfilePatch& p) { p.corner_settle_us = 1001; },
       "bad_request: corner_settle_us must be in 0..=1000"},
      {"compensation", [](ProfilePatch& p) { p.velocity_brightness_compensation = kNaN; },
       "bad_request: velocity_brightness_compensation must be finite and in 0..=1"},
      {"dot points 0", [](ProfilePatch& p) { p.dot_max_points = 0; },
       "bad_request: dot_max_points must be in 1..=50"},
      {"dot points 50", [](ProfilePatch& p) { p.dot_max_points = 50; }, "ok"},
      {"dot points 51", [](ProfilePatch& p) { p.dot_max_points = 51; },
       "bad_request: dot_max_points must be in 1..=50"},
      {"peak velocity", [](ProfilePatch& p) { p.travel_profile = TravelPatch{0.5f}; },
       "bad_request: peak_velocity must be finite and in 1..=100000"},
      {"scan angle",
       [](ProfilePatch& p) {
         p.beam_appearance = AppearancePatch{std::nullopt, -1.0f, std::nullopt};
       },
       "bad_request: scan_angle must be finite and in 0..=340282346638528859811704183484516925440"},
      {"name 256 bytes", [](ProfilePatch& p) { p.name = std::string(256, 'a'); }, "ok"},
      {"name 257 bytes", [](ProfilePatch& p) { p.name = std::string(257, 'a'); },
       "bad_request: name must contain 1..=256 bytes"},
      {"name of spaces", [](ProfilePatch& p) { p.name = "   "; },
       "bad_request: name must contain 1..=256 bytes"},
      {"name of an ideographic space", [](ProfilePatch& p) { p.name = "\xE3\x80\x80"; },
       "bad_request: name must contain 1..=256 bytes"},
      // The first failing rule decides: the name before the gammas.
      {"two faults",
       [](ProfilePatch& p) {
         p.name = "";
         p.red_gamma = 0.0f;
       },
       "bad_request: name must contain 1..=256 bytes"},
  };
  for (const auto& c : cases) {
    ProfilePatch patch;
    c.set(patch);
    EXPECT_EQ(text(validate_profile_patch(patch)), c.expected) << c.what;
  }
}

TEST(LaserSetupValidation, LaserPatches) {
  using Set = void (*)(LaserPatch&);
  struct Case {
    const char* what;
    Set set;
    std::string expected;
  };
  const std::string dims = "bad_request: video dimensions must be in 1..=8192";
  const Case cases[] = {
      {"empty", [](LaserPatch&) {}, "ok"},
      {"dac of spaces", [](LaserPatch& p) { p.dac = std::optional<std::string>("   "); },
       "bad_request: dac must be a nonempty device name or null"},
      {"dac null", [](LaserPatch& p) { p.dac = std::optional<std::string>(); }, "ok"},
      {"name 257 bytes", [](LaserPatch& p) { p.name = std::string(257, 'x'); },
       "bad_request: name must contain 1..=256 bytes"},
      {"profile 7 missing", [](LaserPatch& p) { p.laser_profile_id = std::optional<std::uint32_t>(7); },
       "laser_profile_not_found: laser profile 7 not found"},
      {"profile 2 present", [](LaserPatch& p) { p.laser_profile_id = std::optional<std::uint32_t>(2); },
       "ok"},
      {"profile detached", [](LaserPatch& p) { p.laser_profile_id = std::optional<std::uint32_t>(); }, "ok"},
      {"ndi width 0",
       [](LaserPatch& p) {
         p.ndi = StreamPatch{std::nullopt, StreamResolution{0, 1080}};
       },
       dims},
      {"ndi width 8192",
       [](LaserPatch& p) {
         p.ndi = StreamPatch{std::nullopt, StreamResolution{8192, 1080}};
       },
       "ok"},
      {"ndi only enabled",
       [](LaserPatch& p) {
         p.ndi = StreamPatch{true, std::nullopt};
       },
       "ok"},
      {"empty syphon", [](LaserPatch& p) { p.syphon = StreamPatch{}; },
       "bad_request: Syphon output is available only on macOS"},
      {"syphon 9000 wide",
       [](LaserPatch& p) {
         p.syphon = StreamPatch{std::nullopt, StreamResolution{9000, 10}};
       },
       dims},
      {"empty spout", [](LaserPatch& p) { p.spout = StreamPatch{}; },
       "bad_request: Spout output is available only on Windows"},
      {"style line width", [](LaserPatch& p) { p.raster_output_style.emplace().line_width = 0.5f; },
       "bad_request: line_width must be finite and in 1..=20"},
      {"style glow", [](LaserPatch& p) { p.raster_output_style.emplace().glow = 2.0f; },
       "bad_request: glow must be finite and in 0..=1"},
      {"preview position", [](LaserPatch& p) { p.laser_cube_position.emplace().emplace().z_offset = kInf; },
       "bad_request: preview position must be finite"},
      {"pinned preview position",
       [](LaserPatch& p) {
         p.laser_cube_position.emplace().emplace().placement.value =
             quorvexia::engine::laser::BeamViewPlacement::Pinned{kNaN};
       },
       "bad_request: preview position must be finite"},
  };
  const std::vector<LaserProfile> profiles = {profile_with(2)};
  for (const auto& c : cases) {
    LaserPatch patch;
    c.set(patch);
    EXPECT_EQ(text(validate_laser_patch(patch, profiles)), c.expected) << c.what;
  }
}

LaserConfigExport config_of_two() {
  LaserConfigExport config;
  config.laser_profiles = {profile_with(4)};
  config.lasers = {laser_with(4, 4), laser_with(5)};
  config.output_groups = {group_with(1, {4, 5})};
  return config;
}

TEST(LaserSetupValidation, Configurations) {
  using Set = void (*)(LaserConfigExport&);
  struct Case {
    const char* what;
    Set set;
    std::string expected;
  };
  const std::string ids = "bad_request: IDs must be unique and below u32::MAX";
  const Case cases[] = {
      {"as built (a profile and a laser share 4)", [](LaserConfigExport&) {}, "ok"},
      {"empty", [](LaserConfigExport& c) { c = LaserConfigExport{}; }, "ok"},
      {"version 3", [](LaserConfigExport& c) { c.version = 3; },
       "bad_request: unsupported laser config version"},
      {"two profiles with id 4", [](LaserConfigExport& c) { c.laser_profiles.push_back(profile_with(4)); },
       ids},
      {"a laser with the largest id", [](LaserConfigExport& c) { c.lasers[1].id = 4294967295u; }, ids},
      {"two groups with id 1", [](LaserConfigExport& c) { c.output_groups.push_back(group_with(1, {})); },
       ids},
      {"a profile out of range", [](LaserConfigExport& c) { c.laser_profiles[0].pps = 10; },
       "bad_request: pps must be in 1000..=100000"},
      {"a laser without a name", [](LaserConfigExport& c) { c.lasers[0].name = " "; },
       "bad_request: name must contain 1..=256 bytes"},
      {"a disabled NDI output of width 0", [](LaserConfigExport& c) { c.lasers[0].ndi.resolution.width = 0; },
       "bad_request: video dimensions must be in 1..=8192"},
      {"syphon and spout settings pass",
       [](LaserConfigExport& c) {
         c.lasers[0].syphon.enabled = true;
         c.lasers[0].spout.enabled = true;
       },
       "ok"},
      {"a spout of height 9000", [](LaserConfigExport& c) { c.lasers[0].spout.resolution.height = 9000; },
       "bad_request: video dimensions must be in 1..=8192"},
      {"a missing profile", [](LaserConfigExport& c) { c.lasers[1].laser_profile_id = 9; },
       "bad_request: laser profile reference does not exist in config"},
      {"two zones with id 2",
       [](LaserConfigExport& c) {
         c.lasers[0].blind_zones = {{2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1.0f},
                                    {2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1.0f}};
       },
       ids},
      {"a zone dimming too much",
       [](LaserConfigExport& c) {
         c.lasers[0].blind_zones = {{2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1.5f}};
       },
       "bad_request: power_reduction must be finite and in 0..=1"},
      {"a zone crossing itself",
       [](LaserConfigExport& c) {
         c.lasers[0].blind_zones = {{2, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0f}};
       },
       kCornerShape},
      {"a group opacity", [](LaserConfigExport& c) { c.output_groups[0].opacity = 1.5f; },
       "bad_request: opacity must be finite and in 0..=1"},
      {"a group listing laser 4 twice",
       [](LaserConfigExport& c) {
         c.output_groups[0].laser_ids = {4, 5, 4};
       },
       "bad_request: group laser references must exist in config and be unique"},
      {"a group listing a missing laser", [](LaserConfigExport& c) { c.output_groups[0].laser_ids = {6}; },
       "bad_request: group laser references must exist in config and be unique"},
  };
  for (const auto& c : cases) {
    LaserConfigExport config = config_of_two();
    c.set(config);
    EXPECT_EQ(text(validate_config(config)), c.expected) << c.what;
  }
}

}  // namespace
