#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser/raster/raster_output_style.hpp"
#include "engine/tests/json_test_support.hpp"

namespace quorvexia::engine::laser {
namespace raster_output_style_json_test {

using test::JsonCase;

constexpr std::string_view kSixKeys =
    R"("line_width": 100, "afterglow": 0.5, "afterglow_blur": 0.25, "glow": 1, "laser_limitations": true, )"
    R"("velocity_dimming": false)";

constexpr JsonCase kStyleCases[] = {
    {"{}", "!missing field `line_width`"},
    {R"({"line_width": 2, "afterglow": 0, "afterglow_blur": 0, "laser_limitations": true, "velocity_dimming": true})",
     "!missing field `glow`"},
    {R"({"line_width": 100, "afterglow": 0.5, "afterglow_blur": 0.25, "glow": 1, "laser_limitations": true,
         "velocity_dimming": false})",
     R"({"line_width":100.0,"afterglow":0.5,"afterglow_blur":0.25,"glow":1.0,"laser_limitations":true,)"
     R"("velocity_dimming":false,"antialiasing":"x4"})"},
    {R"({"line_width": 1, "afterglow": 0, "afterglow_blur": 0, "glow": 0, "laser_limitations": false,
         "velocity_dimming": false, "antialiasing": "X2"})",
     "!unknown variant `X2`, expected one of `off`, `x2`, `x4`"},
    {R"({"line_width": true})", "!invalid type: boolean `true`, expected f32"},
    {R"([4.0])", "!invalid length 1, expected struct RasterOutputStyle with 7 elements"},
    {R"([3, 0, 0.5, 0, false, true])",
     R"({"line_width":3.0,"afterglow":0.0,"afterglow_blur":0.5,"glow":0.0,"laser_limitations":false,)"
     R"("velocity_dimming":true,"antialiasing":"x4"})"},
    {"5", "!invalid type: integer `5`, expected struct RasterOutputStyle"},
};

TEST(RasterOutputStyleJson, ReadingTakesValuesAsTheyCome) {
  test::run_json_cases<RasterOutputStyle>(kStyleCases);
  const RasterOutputStyle defaults;
  EXPECT_EQ(json::from_text<RasterOutputStyle>(json::to_json_text(defaults)), defaults);
  EXPECT_EQ(json::to_json_text(defaults),
            R"({"line_width":4.0,"afterglow":0.0,"afterglow_blur":0.3,"glow":0.0,"laser_limitations":false,)"
            R"("velocity_dimming":false,"antialiasing":"x4"})");
  EXPECT_EQ(test::tree_text(defaults),
            R"({"afterglow":0.0,"afterglow_blur":0.30000001192092896,"antialiasing":"x4","glow":0.0,)"
            R"("laser_limitations":false,"line_width":4.0,"velocity_dimming":false})");
}

TEST(RasterOutputStyleJson, UnknownKeysAreReportedWithTheirPath) {
  std::vector<std::string> reported;
  const auto collect = [&](std::string_view parent, std::string_view key) {
    reported.push_back(std::string(parent) + "|" + std::string(key));
  };
  const std::string style = "{" + std::string(kSixKeys) + R"(, "blur": 2})";
  auto parsed = json::parse(style);
  ASSERT_TRUE(parsed);
  ASSERT_TRUE(json::from_tree<RasterOutputStyle>(json::to_tree(*parsed), collect));
  EXPECT_EQ(reported, std::vector<std::string>{"|blur"});
  ASSERT_TRUE(json::from_tree<RasterOutputStyle>(json::to_tree(*parsed)));

  reported.clear();
  const std::string laser = R"({"id": 1, "name": "A", "raster_output_style": )" + style + "}";
  ASSERT_TRUE(json::from_text<Laser>(laser, collect));
  EXPECT_EQ(reported, std::vector<std::string>{"raster_output_style|blur"});
}

json::Value tree_of(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? json::to_tree(std::move(*parsed)) : json::Value{};
}

TEST(RasterOutputStyleJson, OlderDocumentsTakeTheirLineWidthFromTheFirstEnabledOutput) {
  json::Value doc = tree_of(R"({"lasers": [
      {"id": 1, "name": "A", "ndi": {"enabled": false, "line_width": 3},
       "spout": {"enabled": true, "line_width": 6}, "raster_output_style": {"glow": 1}},
      {"id": 2, "name": "B", "ndi": {"enabled": false, "line_width": 2.5}, "syphon": {"enabled": false}},
      {"id": 3, "name": "C", "ndi": {"enabled": false, "line_width": "wide"}},
      7]})");
  EXPECT_TRUE(needs_raster_style_migration(doc));
  migrate_legacy_raster_output_styles(doc);
  EXPECT_EQ(doc.find("version"), nullptr);

  const auto lasers = json::from_tree<std::vector<json::Value>>(*doc.find("lasers"));
  ASSERT_TRUE(lasers);
  const auto first = json::from_tree<Laser>((*lasers)[0]);
  ASSERT_TRUE(first) << first.error().message;
  RasterOutputStyle wide;
  wide.line_width = 6.0f;
  EXPECT_EQ(first->raster_output_style, wide);
  EXPECT_EQ(json::to_text((*lasers)[0]).find("line_width\":3"), std::string::npos);
  EXPECT_EQ(json::to_text(*(*lasers)[0].find("spout")), R"({"enabled":true})");

  // None enabled: the NDI output's width; a width that is no number: 4.0.
  EXPECT_EQ(json::from_tree<Laser>((*lasers)[1])->raster_output_style.line_width, 2.5f);
  EXPECT_EQ(json::from_tree<Laser>((*lasers)[2])->raster_output_style.line_width, 4.0f);
  EXPECT_EQ((*lasers)[3], json::Value(std::uint64_t{7}));
}

TEST(RasterOutputStyleJson, VersionDecidesWhetherToConvert) {
  const std::pair<std::string_view, bool> cases[] = {
      {"{}", true},
      {R"({"version": 0})", true},
      {R"({"version": 1})", true},
      {R"({"version": 2})", false},
      {R"({"version": 7})", false},
      {R"({"version": 2.0})", true},
      {R"({"version": -2})", true},
      {R"({"version": "2"})", true},
  };
  for (const auto& [text, migrate] : cases)
    EXPECT_EQ(needs_raster_style_migration(tree_of(text)), migrate) << text;

  std::vector<Laser> lasers(2);
  lasers[1].raster_output_style.line_width = 50.0f;
  normalize_raster_output_styles(lasers);
  EXPECT_EQ(lasers[1].raster_output_style.line_width, 20.0f);
  EXPECT_EQ(lasers[0].raster_output_style, RasterOutputStyle{});
}

}  // namespace raster_output_style_json_test
}  // namespace quorvexia::engine::laser
