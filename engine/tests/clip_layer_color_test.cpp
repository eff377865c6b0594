// The layer colour: packed RGB of both models, setting a colour from RGB in
// its own model, and its JSON form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/layer_color.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_layer_color_test {

namespace qc = quorvexia::engine::clip;
using namespace quorvexia::engine::test;
using qc::LayerColor;

TEST(ClipLayerColor, PackedRgbOfBothModels) {
  struct Case {
    LayerColor color;
    std::uint32_t rgb;
  };
  const Case cases[] = {
      {LayerColor{}, 0x0000FF},  // the default, hue 360, is pure red
      {LayerColor::hsl(0, 1, 0.5f), 0x0000FF},
      {LayerColor::hsl(120, 1, 0.5f), 0x00FF00},
      {LayerColor::hsl(240, 1, 0.5f), 0xFF0000},
      {LayerColor::hsv(240, 1, 1), 0xFF0000},
      {LayerColor::hsv(-60, 1, 1), 0xFF00FF},
      {LayerColor::hsv(720, 1, 1), 0x0000FF},
      {LayerColor::hsl(30, 1, 0.25f), 0x004080},
      {LayerColor::hsl(77, 0, 0.5f), 0x808080},
      {LayerColor::hsv(200, 0, 0.5f), 0x808080},
      {LayerColor::hsv(0, 1, 2), 0x0000FF},  // channels clamp
  };
  for (const Case& c : cases) EXPECT_EQ(qc::color_to_rgb(c.color), c.rgb) << qc::to_string(c.color);
}

TEST(ClipLayerColor, SetFromRgbKeepsTheModel) {
  struct Case {
    LayerColor before;
    std::uint32_t rgb;
    LayerColor after;
  };
  const Case cases[] = {
      // Already showing that grey: nothing changes, hue kept.
      {LayerColor::hsl(200, 0, 0.5f), 0x808080, LayerColor::hsl(200, 0, 0.5f)},
      {LayerColor::hsl(10, 1, 0.5f), 0x808080, LayerColor::hsl(0, 0, 128.0f / 255.0f)},
      {LayerColor::hsv(0, 1, 1), 0xFF0000, LayerColor::hsv(240, 1, 1)},
      {LayerColor::hsl(360, 1, 0.5f), 0x00FF00, LayerColor::hsl(120, 1, 0.5f)},
      // Only the low 24 bits count: the top byte neither changes the result
      // nor defeats the "already shows it" test.
      {LayerColor::hsl(360, 1, 0.5f), 0xAB0000FF, LayerColor::hsl(360, 1, 0.5f)},
      {LayerColor::hsv(0, 0, 0), 0xFFFFFF, LayerColor::hsv(0, 0, 1)},
      // Magenta: red is largest and blue above green, so the hue wraps by 6.
      {LayerColor::hsl(0, 0, 0), 0xFF00FF, LayerColor::hsl(300, 1, 0.5f)},
      // Light colours use the upper saturation formula.
      {LayerColor::hsl(0, 0, 0), 0x8080FF, LayerColor::hsl(0, 1, (1.0f + 128.0f / 255.0f) / 2.0f)},
  };
  for (const Case& c : cases) {
    LayerColor col = c.before;
    qc::set_color_rgb(col, c.rgb);
    EXPECT_EQ(col, c.after) << qc::to_string(c.before) << " <- " << std::hex << c.rgb << " gave "
                            << qc::to_string(col);
  }
}

TEST(ClipLayerColor, JsonForm) {
  const JsonCase cases[] = {
      {R"({"Hsl":{"hue":360,"saturation":1,"lightness":0.5}})",
       R"({"Hsl":{"hue":360.0,"saturation":1.0,"lightness":0.5}})"},
      {R"({"Hsv":[200,0.5,1]})", R"({"Hsv":{"hue":200.0,"saturation":0.5,"value":1.0}})"},
      {R"({"Hsl":{"hue":0,"saturation":1,"lightness":0.5,"alpha":1}})",
       R"({"Hsl":{"hue":0.0,"saturation":1.0,"lightness":0.5}})"},
      {R"({"Hsl":{"hue":0,"saturation":1}})", "!missing field `lightness`"},
      {R"({"Hsl":{"hue":0,"hue":1,"saturation":1,"lightness":0.5}})",
       R"({"Hsl":{"hue":1.0,"saturation":1.0,"lightness":0.5}})", "!duplicate field `hue`"},
      {R"({"Rgb":{"r":1}})", "!unknown variant `Rgb`, expected `Hsl` or `Hsv`"},
      {R"("Hsl")", "!invalid type: unit variant, expected newtype variant"},
      {R"({"Hsl":{},"Hsv":{}})", "!invalid value: map, expected map with a single key"},
      {R"({"Hsl":"red"})", "!invalid type: string \"red\", expected struct HslColor"},
      {R"({"Hsv":[200,0.5]})", "!invalid length 2, expected struct HsvColor with 3 elements"},
      {R"({"Hsv":[200,0.5,1,1]})", "!invalid length 4, expected fewer elements in array",
       "!invalid length 4, expected 3 elements in sequence"},
      {R"({"Hsl":{"hue":"0","saturation":1,"lightness":0.5}})", "!invalid type: string \"0\", expected f32"},
  };
  run_json_cases<LayerColor>(cases);
  // Through the tree the inner keys come out sorted and the floats widened.
  EXPECT_EQ(tree_text(LayerColor::hsl(0.1f, 1, 0.5f)),
            R"({"Hsl":{"hue":0.10000000149011612,"lightness":0.5,"saturation":1.0}})");
}

TEST(ClipLayerColor, UnknownKeyInsideIsReportedWithoutTheModelName) {
  std::vector<std::string> reports;
  auto r = quorvexia::engine::json::from_text_tree<LayerColor>(
      R"({"Hsv":{"hue":1,"saturation":1,"value":1,"valu":2}})",
      [&](std::string_view parent, std::string_view key) {
        reports.push_back(std::string(parent) + "|" + std::string(key));
      });
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(reports, std::vector<std::string>{"|valu"});
}

}  // namespace clip_layer_color_test
