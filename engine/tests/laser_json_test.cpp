#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/json/record.hpp"
#include "engine/laser/laser.hpp"
#include "engine/tests/json_test_support.hpp"

namespace quorvexia::engine::laser {
namespace laser_json_test {

using test::JsonCase;

Laser default_laser(std::uint32_t id, std::string name) {
  Laser l;
  l.id = id;
  l.name = std::move(name);
  return l;
}

// A laser with every optional part present and nothing at its default.
Laser full_laser() {
  Laser l = default_laser(7, "Stage left");
  l.dac = "EtherDream:0a1b";
  l.corners = LaserCorners{{0.1f, 0.2f}, {0.9f, 0.15f}, {0.05f, 0.95f}, {0.97f, 0.9f}};
  l.perspective_correction = true;
  l.ndi = {true, {1920, 1080}};
  l.syphon = {false, {640, 480}};
  l.spout = {true, {800, 600}};
  l.raster_output_style = {2.5f, 0.4f, 0.6f, 0.2f, true, true, Antialiasing::X2};
  l.ponk.enabled = true;
  l.laser_profile_id = 4;
  l.laser_cube_position = LaserCubePosition{{BeamViewPlacement::Pinned{0.75f}}, -0.5f, 1.25f, {0.3f, -0.1f}};
  l.blind_zones = {BlindZone{1, kNewBlindZoneCorners, 1.0f}, BlindZone{4, kNewBlindZoneCorners, 0.4f}};
  return l;
}

constexpr std::string_view kDefaultLaserText =
    R"({"id":3,"name":"A","dac":null,"corners":{"top_left":[0.35,0.35],"top_right":[0.65,0.35],)"
    R"("bottom_left":[0.35,0.65],"bottom_right":[0.65,0.65]},"perspective_correction":false,)"
    R"("ndi":{"enabled":false,"resolution":{"width":1080,"height":1080}},)"
    R"("syphon":{"enabled":false,"resolution":{"width":1080,"height":1080}},)"
    R"("spout":{"enabled":false,"resolution":{"width":1080,"height":1080}},)"
    R"("raster_output_style":{"line_width":4.0,"afterglow":0.0,"afterglow_blur":0.3,"glow":0.0,)"
    R"("laser_limitations":false,"velocity_dimming":false,"antialiasing":"x4"},"ponk":{"enabled":false},)"
    R"("laser_profile_id":null,"laser_cube_position":null,"blind_zones":[]})";

TEST(LaserJson, IdAndNameAloneReadAsTheDefaultLaser) {
  const Laser l = test::read_ok<Laser>(R"({"id": 3, "name": "A"})");
  EXPECT_EQ(l, default_laser(3, "A"));
  EXPECT_EQ(l.corners.top_left[0], 0.35f);
  EXPECT_EQ(l.ndi.resolution.width, 1080u);
  EXPECT_EQ(l.raster_output_style.antialiasing, Antialiasing::X4);
  // Every key is written, in field order, absent values as null.
  EXPECT_EQ(json::to_json_text(l), kDefaultLaserText);
}

TEST(LaserJson, WrittenAndReadBackOnEveryPath) {
  const Laser l = full_laser();
  EXPECT_EQ(json::from_text<Laser>(json::to_json_text(l)), l);
  EXPECT_EQ(json::from_text<Laser>(json::to_file_text(l)), l);
  // The value form carries the widened floats, which narrow back exactly.
  EXPECT_EQ(json::from_tree<Laser>(json::to_json_tree(l)), l);
  const Laser bare = default_laser(9, "B");
  EXPECT_EQ(json::from_text<Laser>(json::to_json_text(bare)), bare);
}

TEST(LaserJson, ValueFormSortsKeysAndWidensFloats) {
  const std::string text = test::tree_text(default_laser(3, "A"));
  EXPECT_EQ(text.rfind(R"({"blind_zones":[],"corners":{"bottom_left":[0.3499999940395355,)", 0), 0u) << text;
  EXPECT_LT(text.find(R"("spout")"), text.find(R"("syphon")"));
  EXPECT_EQ(text.find(R"("syphon")", text.find(R"("syphon")") + 1), std::string::npos);
  EXPECT_NE(text.find(R"("laser_profile_id":null,"name":"A","ndi")"), std::string::npos) << text;
}

constexpr JsonCase kLaserCases[] = {
    {R"({"id": 3})", "!missing field `name`"},
    {R"({"name": "A"})", "!missing field `id`"},
    {R"({"id": -1, "name": "A"})", "!invalid value: integer `-1`, expected u32"},
    {R"({"id": 4294967296, "name": "A"})", "!invalid value: integer `4294967296`, expected u32"},
    {R"({"id": 1, "name": "A", "ndi_output": true})",
     "!invalid type: boolean `true`, expected struct VideoOutputSettings"},
    {R"({"id": 1, "name": "A", "ndi": {"enabled": true}, "ndi_resolution": {"enabled": false}})",
     "!duplicate field `ndi`"},
    {R"({"id": 1, "name": "A", "ndi": {"resolution": {"width": 5}}})", "!missing field `height`"},
    {R"({"id": 1, "name": "A", "blind_zones": [{"corners": [[0, 0], [1, 0], [0, 1], [1, 1]]}]})",
     "!missing field `id`"},
    {R"({"id": 1, "name": "A", "blind_zones": [{"id": 2}]})", "!missing field `corners`"},
    {R"({"id": 1, "name": "A", "laser_cube_position": {"placement": {}}})", "!missing field `mode`"},
    {R"({"id": 1, "name": "A", "laser_cube_position": {"placement": {"mode": "Auto"}}})",
     "!unknown variant `Auto`, expected `auto` or `pinned`"},
    {R"({"id": 1, "name": "A", "laser_cube_position": {"placement": {"mode": "pinned"}}})",
     "!missing field `x`"},
    {R"({"id": 1, "name": "A", "laser_cube_position": {"rotation": [1]}})",
     "!invalid length 1, expected an array of length 2"},
    {R"({"id": 1, "name": "A", "raster_output_style": {}})", "!missing field `line_width`"},
    {R"("A")", "!invalid type: string \"A\", expected struct Laser"},
    {R"([1, "A"])", "!invalid length 2, expected struct Laser with 13 elements"},
    {R"([1, "A", null, [[0, 0], [1, 0], [0, 1], [1, 1]], false, {}, {}, {}, [4, 0, 0.3, 0, false, false], {},
        null, null, [], 5])",
     "!invalid length 14, expected fewer elements in array",
     "!invalid length 14, expected 13 elements in sequence"},
};

TEST(LaserJson, RefusedRecordsNameTheirFault) {
  test::run_json_cases<Laser>(kLaserCases);
  // An older name given twice collapses in a document tree but is a
  // repeated field in buffered content, named by the current key.
  constexpr std::string_view kTwice = R"({"id": 1, "name": "A", "ndi_output": {}, "ndi_output": {}})";
  EXPECT_EQ(test::buffered_outcome<Laser>(kTwice), "!duplicate field `ndi`");
  EXPECT_EQ(test::read_error<Laser>(kTwice), "ok");
}

TEST(LaserJson, OlderNamesOptionalPartsAndArrays) {
  const Laser older = test::read_ok<Laser>(R"({"id": 1, "name": "A", "ndi_output": {"enabled": true}})");
  EXPECT_TRUE(older.ndi.enabled);
  EXPECT_EQ(older.ndi.resolution, (NdiResolution{1080, 1080}));
  const std::string written = json::to_json_text(older);
  EXPECT_NE(written.find(R"("ndi":{"enabled":true)"), std::string::npos);
  EXPECT_EQ(written.find("ndi_output"), std::string::npos);

  // An unknown key is dropped and gone when written back.
  const Laser coloured = test::read_ok<Laser>(R"({"id": 1, "name": "A", "colour": "red"})");
  EXPECT_EQ(json::to_json_text(coloured).find("colour"), std::string::npos);

  const Laser zone = test::read_ok<Laser>(
      R"({"id": 1, "name": "A", "blind_zones": [{"id": 2, "corners": {"top_left": [0.4, 0.4],
          "top_right": [0.6, 0.4], "bottom_left": [0.4, 0.6], "bottom_right": [0.6, 0.6]}}]})");
  ASSERT_EQ(zone.blind_zones.size(), 1u);
  EXPECT_EQ(zone.blind_zones[0], (BlindZone{2, kNewBlindZoneCorners, 1.0f}));

  const Laser empty_position = test::read_ok<Laser>(R"({"id": 1, "name": "A", "laser_cube_position": {}})");
  EXPECT_EQ(empty_position.laser_cube_position, LaserCubePosition{});
  EXPECT_FALSE(
      test::read_ok<Laser>(R"({"id": 1, "name": "A", "laser_cube_position": null})").laser_cube_position);

  const Laser pinned = test::read_ok<Laser>(
      R"({"id": 1, "name": "A", "laser_cube_position": {"placement": {"x": 0.5, "mode": "pinned"}, "y_offset": 1}})");
  ASSERT_TRUE(pinned.laser_cube_position);
  EXPECT_EQ(
      pinned.laser_cube_position->placement.value,
      (std::variant<BeamViewPlacement::Auto, BeamViewPlacement::Pinned>{BeamViewPlacement::Pinned{0.5f}}));
  EXPECT_EQ(pinned.laser_cube_position->y_offset, 1.0f);

  // The array form needs the id, name and DAC; later values default.
  const Laser short_form = test::read_ok<Laser>(R"([5, "Short", "Helios:1"])");
  Laser expected = default_laser(5, "Short");
  expected.dac = "Helios:1";
  EXPECT_EQ(short_form, expected);
}

TEST(LaserJson, FilesNeverHoldNullForANumber) {
  Laser l = default_laser(2, "N");
  l.blind_zones = {BlindZone{1, kNewBlindZoneCorners, std::numeric_limits<float>::quiet_NaN()}};
  l.raster_output_style.glow = std::numeric_limits<float>::infinity();
  const std::string plain = json::to_json_text(l);
  EXPECT_NE(plain.find(R"("power_reduction":null)"), std::string::npos) << plain;
  EXPECT_NE(plain.find(R"("glow":null)"), std::string::npos) << plain;
  // A file takes each field's default instead, and reads back.
  const auto from_file = json::from_text<Laser>(json::to_file_text(l));
  ASSERT_TRUE(from_file) << from_file.error().message;
  EXPECT_EQ(from_file->blind_zones[0].power_reduction, 1.0f);
  EXPECT_EQ(from_file->raster_output_style.glow, 0.0f);
}

TEST(LaserJson, ListsFailWhole) {
  const auto lasers = json::from_text_tree<std::vector<Laser>>(R"([{"id": 1, "name": "A"}, {"id": 2}])");
  ASSERT_FALSE(lasers);
  EXPECT_EQ(lasers.error().message, "missing field `name`");
  EXPECT_EQ(lasers.error().path, "[1]");
}

}  // namespace laser_json_test
}  // namespace quorvexia::engine::laser
