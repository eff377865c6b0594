#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/json/record.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "engine/tests/json_test_support.hpp"

namespace quorvexia::engine::laser_profile {
namespace laser_profile_json_test {

// The profile read from `members` added to an id and a name.
LaserProfile read_with(std::string_view members) {
  return test::read_ok<LaserProfile>(R"({"id": 1, "name": "P", )" + std::string(members) + "}");
}

std::string error_with(std::string_view members) {
  return test::read_error<LaserProfile>(R"({"id": 1, "name": "P", )" + std::string(members) + "}");
}

LaserProfile named_default(std::uint32_t id, std::string name) {
  LaserProfile p = default_laser_profile();
  p.id = id;
  p.name = std::move(name);
  return p;
}

TEST(LaserProfileJson, IdAndNameAloneReadAsTheDefaultProfile) {
  EXPECT_EQ(test::read_ok<LaserProfile>(R"({"id": 1, "name": "P"})"), named_default(1, "P"));
  EXPECT_EQ(test::read_error<LaserProfile>("{}"), "missing field `id`");
  EXPECT_EQ(test::read_error<LaserProfile>(R"({"name": "P"})"), "missing field `id`");
  EXPECT_EQ(test::read_error<LaserProfile>(R"({"id": 1})"), "missing field `name`");
}

TEST(LaserProfileJson, ReadingRepairsTheLimitedFields) {
  EXPECT_EQ(read_with(R"("profile_type": "Ttl")").profile_type, ProfileType::Ttl);
  for (std::string_view type : {R"("ttl")", R"("TTL")", R"("Analog")", "null"}) {
    EXPECT_EQ(read_with(R"("profile_type": )" + std::string(type)).profile_type, ProfileType::Analog) << type;
  }
  const std::pair<std::string_view, std::uint32_t> rates[] = {
      {"0", 1000}, {"500", 1000}, {"1000", 1000}, {"1001", 1001}, {"250000", 100000}};
  for (const auto& [text, pps] : rates)
    EXPECT_EQ(read_with(R"("pps": )" + std::string(text)).pps, pps) << text;
  EXPECT_EQ(read_with(R"("dot_max_points": 0)").dot_max_points, 1u);
  EXPECT_EQ(read_with(R"("dot_max_points": 51)").dot_max_points, 50u);
  EXPECT_EQ(read_with(R"("dot_max_points": 80)").dot_max_points, 50u);
  EXPECT_EQ(read_with(R"("corner_settle_us": 5000)").corner_settle_us, 1000u);
  EXPECT_EQ(read_with(R"("red_gamma": null)").red_gamma, 2.2f);
  EXPECT_EQ(read_with(R"("red_gamma": 0.5)").red_gamma, 1.0f);
  EXPECT_EQ(read_with(R"("green_gamma": 9)").green_gamma, 4.0f);
  EXPECT_EQ(read_with(R"("motion_response": -3)").motion_response, 0.0f);
  EXPECT_EQ(read_with(R"("motion_response": null)").motion_response, 50.0f);
  EXPECT_EQ(read_with(R"("scan_response": 70)").motion_response, 70.0f);
  EXPECT_EQ(read_with(R"("velocity_brightness_compensation": 1.5)").velocity_brightness_compensation, 1.0f);

  // Taken as read: scan speed, travel speed, voltages, dwells.
  const LaserProfile loose = read_with(
      R"("scan_speed": 1, "travel_profile": {"peak_velocity": 0}, "red_voltage": {"min": -1, "max": 3},
         "green_voltage": [0.1, 0.9], "blue_voltage": {"min": 0.8, "max": 0.2},
         "travel_dwells": {"blank_after_travel_us": 900}, "beam_appearance": {"power": 2}, "future": 1)");
  EXPECT_EQ(loose.scan_speed, 1.0f);
  EXPECT_EQ(loose.travel_profile.peak_velocity, 0.0f);
  EXPECT_EQ(loose.red_voltage, (VoltageRange{-1.0f, 3.0f}));
  EXPECT_EQ(loose.green_voltage, (VoltageRange{0.1f, 0.9f}));
  EXPECT_EQ(loose.blue_voltage, (VoltageRange{0.8f, 0.2f}));
  EXPECT_EQ(loose.travel_dwells, (TravelDwells{100, 0, 900, 65}));
  EXPECT_EQ(loose.beam_appearance, (BeamAppearance{0.003f, 0.7853982f, 2.0f}));
}

TEST(LaserProfileJson, RefusedValues) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"("profile_type": 1)", "invalid type: integer `1`, expected a string"},
      {R"("pps": -5)", "invalid value: integer `-5`, expected u32"},
      {R"("pps": 30000.0)", "invalid type: floating point `30000.0`, expected u32"},
      {R"("corner_settle_us": 70000)", "invalid value: integer `70000`, expected u16"},
      {R"("travel_dwells": {"lit_before_travel_us": 65536})", "invalid value: integer `65536`, expected u16"},
      {R"("scan_speed": null)", "invalid type: unit value, expected f32"},
      {R"("red_voltage": {"min": 0.2})", "missing field `max`"},
      {R"("motion_response": 1, "scan_response": 2)", "duplicate field `motion_response`"},
      {R"("optimize_path_order": 1)", "invalid type: integer `1`, expected a boolean"},
  };
  for (const auto& [members, message] : cases) EXPECT_EQ(error_with(members), message) << members;

  EXPECT_EQ(test::read_error<LaserProfile>(R"([1])"),
            "invalid length 1, expected struct Raw with 21 elements");
  EXPECT_EQ(test::read_ok<LaserProfile>(R"([1, "P"])"), named_default(1, "P"));
  const auto lists =
      json::from_text_tree<std::vector<LaserProfile>>(R"([{"id": 1, "name": "A"}, {"id": 2}])");
  ASSERT_FALSE(lists);
  EXPECT_EQ(lists.error().message, "missing field `name`");
}

LaserProfile unusual_profile() {
  LaserProfile p = named_default(12, "Galvo A");
  p.profile_type = ProfileType::Ttl;
  p.red_gamma = 1.5f;
  p.blue_gamma = 3.25f;
  p.green_voltage = {0.15f, 0.85f};
  p.beam_appearance = {0.0015f, 1.1f, 2.5f};
  p.pps = 45000;
  p.travel_dwells = {10, 20, 30, 40};
  p.travel_profile.peak_velocity = 900.5f;
  p.color_shift_us = 80;
  p.scan_speed = 333.0f;
  p.motion_response = 12.5f;
  p.corner_settle_us = 0;
  p.velocity_brightness_compensation = 0.25f;
  p.dot_max_points = 9;
  p.optimize_path_order = false;
  return p;
}

TEST(LaserProfileJson, WrittenAndReadBack) {
  const LaserProfile p = unusual_profile();
  EXPECT_EQ(json::from_text<LaserProfile>(json::to_json_text(p)), p);
  EXPECT_EQ(json::from_text<LaserProfile>(json::to_file_text(p)), p);
  EXPECT_EQ(json::from_tree<LaserProfile>(json::to_json_tree(p)), p);

  const std::string text = json::to_json_text(named_default(1, "P"));
  EXPECT_EQ(text.rfind(R"({"id":1,"name":"P","profile_type":"Analog","red_gamma":2.2,)", 0), 0u) << text;
  EXPECT_NE(text.find(R"("dot_max_points":4,"optimize_path_order":true,"allow_path_reversal":true})"),
            std::string::npos)
      << text;

  const std::string value = test::tree_text(named_default(1, "P"));
  EXPECT_EQ(value.rfind(R"({"allow_path_reversal":true,"beam_appearance":)", 0), 0u) << value;
  EXPECT_NE(value.find(R"("blue_gamma":2.200000047683716)"), std::string::npos) << value;
  EXPECT_TRUE(value.ends_with(R"("velocity_brightness_compensation":1.0})")) << value;
}

TEST(LaserProfileJson, NonFiniteNumbersInFiles) {
  LaserProfile p = named_default(3, "N");
  p.red_gamma = std::numeric_limits<float>::quiet_NaN();
  p.scan_speed = std::numeric_limits<float>::infinity();
  EXPECT_NE(json::to_json_text(p).find(R"("scan_speed":null)"), std::string::npos);
  const auto back = json::from_text<LaserProfile>(json::to_file_text(p));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->red_gamma, 2.2f);
  EXPECT_EQ(back->scan_speed, 200.0f);
}

TEST(LaserProfileJson, ProfileTypeOnItsOwnIsStrict) {
  const auto read = [](std::string_view text) {
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed);
    return read_profile_type_strict(*parsed);
  };
  EXPECT_EQ(read("null").value_or(ProfileType::Ttl), std::nullopt);
  EXPECT_EQ(read(R"("Ttl")").value_or(std::nullopt), std::optional{ProfileType::Ttl});
  EXPECT_EQ(read(R"("Analog")").value_or(std::nullopt), std::optional{ProfileType::Analog});
  EXPECT_EQ(test::error_text(read(R"("ttl")")), "unknown variant `ttl`, expected `Ttl` or `Analog`");
  EXPECT_EQ(test::error_text(read("3")), "invalid type: integer `3`, expected variant identifier");
}

}  // namespace laser_profile_json_test
}  // namespace quorvexia::engine::laser_profile
