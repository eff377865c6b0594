// The laser-setup patch records as request bodies give them: what each key
// changes, what null means for plain and three-state keys, and what is
// refused with which path.
#include <gtest/gtest.h>

#include <string>

#include "engine/json/value.hpp"
#include "runtime/control/dispatch/laser_setup.hpp"

namespace {

using namespace quorvexia::runtime;
namespace json = quorvexia::engine::json;
using quorvexia::engine::laser_profile::ProfileType;

json::Value body(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return json::to_tree(std::move(*parsed));
}

template <class T>
std::string refusal(const std::expected<T, json::Error>& read) {
  if (read) return "read";
  return read.error().path + ": " + read.error().message;
}

TEST(LaserSetupPatch, AnEmptyObjectChangesNothing) {
  EXPECT_EQ(read_laser_patch(body("{}")), LaserPatch{});
  EXPECT_EQ(read_zone_patch(body("{}")), ZonePatch{});
  EXPECT_EQ(read_profile_patch(body("{}")), ProfilePatch{});
}

TEST(LaserSetupPatch, ThreeStateKeysTellLeaveClearAndSetApart) {
  struct Case {
    const char* text;
    ThreeState<std::string> dac;
    ThreeState<std::uint32_t> profile;
    bool cube_given;
    bool cube_set;
  };
  const Case cases[] = {
      {"{}", std::nullopt, std::nullopt, false, false},
      {R"({"dac": null, "laser_profile_id": null, "laser_cube_position": null})",
       std::optional<std::string>(), std::optional<std::uint32_t>(), true, false},
      {R"({"dac": "Helios 1", "laser_profile_id": 4, "laser_cube_position": {"y_offset": 0.5}})",
       std::optional<std::string>("Helios 1"), std::optional<std::uint32_t>(4), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto patch = read_laser_patch(body(c.text));
    ASSERT_TRUE(patch) << patch.error().message;
    EXPECT_EQ(patch->dac, c.dac);
    EXPECT_EQ(patch->laser_profile_id, c.profile);
    EXPECT_EQ(patch->laser_cube_position.has_value(), c.cube_given);
    EXPECT_EQ(patch->laser_cube_position && patch->laser_cube_position->has_value(), c.cube_set);
  }
  const auto set = read_laser_patch(body(R"({"laser_cube_position": {"y_offset": 0.5}})"));
  EXPECT_EQ((**set->laser_cube_position).y_offset, 0.5f);
}

TEST(LaserSetupPatch, PlainKeysGivenAsNullAreAbsent) {
  const auto patch = read_laser_patch(body(R"({"name": null, "ndi": null, "corners": null})"));
  EXPECT_EQ(patch, LaserPatch{});
  const auto ndi = read_laser_patch(body(R"({"ndi": {}})"));
  ASSERT_TRUE(ndi);
  EXPECT_EQ(ndi->ndi, StreamPatch{});
}

TEST(LaserSetupPatch, NestedKeysChangeOnlyThemselves) {
  const auto patch = read_profile_patch(body(R"({"travel_dwells": {"lit_after_travel_us": 70}})"));
  ASSERT_TRUE(patch);
  ProfilePatch expected;
  expected.travel_dwells = DwellPatch{};
  expected.travel_dwells->lit_after_travel_us = 70;
  EXPECT_EQ(*patch, expected);

  const auto typed = read_profile_patch(body(R"({"profile_type": "Ttl", "pps": 20000})"));
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->profile_type, ProfileType::Ttl);
  EXPECT_EQ(typed->pps, 20000u);
}

TEST(LaserSetupPatch, RefusalsNameTheKeyAndItsPath) {
  struct Case {
    const char* text;
    std::string expected;
  };
  const Case laser_cases[] = {
      {R"({"brightness": 1})",
       ".: unknown field `brightness`, expected one of `name`, `dac`, `corners`, `perspective_correction`, "
       "`ndi`, "
       "`syphon`, `spout`, `ponk`, `raster_output_style`, `laser_profile_id`, `laser_cube_position`"},
      {R"({"ponk": {}})", "ponk: missing field `enabled`"},
      {R"({"ndi": {"enabled": true, "fps": 30}})",
       "ndi: unknown field `fps`, expected `enabled` or `resolution`"},
      {R"({"name": 5})", "name: invalid type: integer `5`, expected a string"},
      {R"({"laser_profile_id": -1})", "laser_profile_id: invalid value: integer `-1`, expected u32"},
      {R"({"ndi": [true]})", "ndi: invalid length 1, expected struct StreamPatch with 2 elements"},
  };
  for (const auto& c : laser_cases) {
    EXPECT_EQ(refusal(read_laser_patch(body(c.text))), c.expected) << c.text;
  }
  const Case profile_cases[] = {
      {R"({"profile_type": "ttl"})", "profile_type: unknown variant `ttl`, expected `Ttl` or `Analog`"},
      {R"({"color_shift_us": 70000})", "color_shift_us: invalid value: integer `70000`, expected u16"},
      {R"({"beam_appearance": {"glow": 1}})",
       "beam_appearance: unknown field `glow`, expected one of `beam_divergence`, `scan_angle`, `power`"},
  };
  for (const auto& c : profile_cases) {
    EXPECT_EQ(refusal(read_profile_patch(body(c.text))), c.expected) << c.text;
  }
  EXPECT_EQ(refusal(read_zone_patch(body(R"([null, 0.5, 1])"))),
            ".: invalid length 3, expected struct ZonePatch with 2 elements");
}

TEST(LaserSetupPatch, TheArrayFormHoldsEveryKeyInOrder) {
  const auto zone = read_zone_patch(body(R"([null, 0.25])"));
  ASSERT_TRUE(zone) << zone.error().message;
  EXPECT_EQ(zone->power_reduction, 0.25f);
  EXPECT_FALSE(zone->corners);
  EXPECT_EQ(refusal(read_zone_patch(body("[null]"))),
            ".: invalid length 1, expected struct ZonePatch with 2 elements");

  // In the array form a three-state key is always given: null clears.
  const auto laser = read_laser_patch(
      body(R"(["Side", null, null, true, null, null, null, {"enabled": true}, null, 3, null])"));
  ASSERT_TRUE(laser) << laser.error().message;
  EXPECT_EQ(laser->name, "Side");
  EXPECT_EQ(laser->dac, ThreeState<std::string>(std::optional<std::string>()));
  EXPECT_EQ(laser->perspective_correction, true);
  EXPECT_EQ(laser->ponk, PonkPatch{true});
  EXPECT_EQ(laser->laser_profile_id, ThreeState<std::uint32_t>(std::optional<std::uint32_t>(3)));
}

}  // namespace
