// Parameter ids: the grammar both ways, tokens, the validated parts and the
// engine write address.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/control/param_id/param_id.hpp"

namespace param_id_test {

using namespace quorvexia::runtime;
namespace clip = quorvexia::engine::clip;

TEST(ParamIdGrammar, RefusedTexts) {
  const char* refused[] = {
      "clip:5",
      "clip:/layer:1/name",
      "clip:+5/macro:1",
      "clip: 5/macro:1",
      "clip:18446744073709551616/macro:1",
      "clip:1/macro:0",
      "clip:1/macro:7",
      "clip:1/macro:256",
      "group:4294967296/opacity",
      "clip:1/layer:2/node:3/input:Gain",
      "clip:1/layer:2/node:3/input:",
      "clip:1/dotter/kind",
      "clip:1/text/rgb",
      "clip:1/camera/reset_phasor",
      "output/Blackout",
      "Project/bpm",
      "project/bpm/",
      "clip:1/layer:2/name/",
      "",
      "/",
      "clip:1/modulator:x/osc_cycles",
      "clip:1/modulator:2/OscCycles",
      "clip:1/layer:2/shape/kind/x",
      "group:1/fx:a/b/c",
      "group:1",
      "output/dim",
      "clip:1/layer:-1/name",
  };
  for (const char* text : refused) {
    auto id = ParamId::parse(text);
    ASSERT_FALSE(id) << text << " parsed as " << id->to_string();
    EXPECT_EQ(id.error().text, text);
  }
}

TEST(ParamIdGrammar, AcceptedTextsAndTheirCanonicalForm) {
  using namespace param_id;
  struct Case {
    const char* text;
    ParamId id;
    const char* canonical;  // empty: the text itself
  };
  const Case cases[] = {
      {"clip:18446744073709551615/macro:1", Macro{18446744073709551615ull, *MacroIndex::create(1)}, ""},
      {"clip:1/macro:006", Macro{1, *MacroIndex::create(6)}, "clip:1/macro:6"},
      {"clip:007/layer:03/name", LayerName{7, 3}, "clip:7/layer:3/name"},
      {"group:4294967295/opacity", GroupOpacity{4294967295u}, ""},
      {"group:0/fx:/", GroupFx{0, "", ""}, ""},
      {"group:2/fx:Strobe/rate", GroupFx{2, "Strobe", "rate"}, ""},
      {"clip:1/layer:2/node:3/input:gain_2", NodeInput{1, 2, 3, *InputKey::create("gain_2")}, ""},
      {"clip:1/shape/kind", Choice{1, std::nullopt, clip::ComponentOwner::Shape, ChoiceParam::Kind}, ""},
      {"clip:1/layer:4/y_oscillator/waveform",
       Choice{1, 4, clip::ComponentOwner::YOscillator, ChoiceParam::Waveform}, ""},
      {"clip:1/file/playback_mode",
       Choice{1, std::nullopt, clip::ComponentOwner::File, ChoiceParam::PlaybackMode}, ""},
      {"clip:1/dot_color/rgb", Rgb{1, std::nullopt, clip::ComponentOwner::DotColor}, ""},
      {"clip:1/dotter/reset_phasor", ResetPhasor{1, std::nullopt, PhasorTarget::Dotter}, ""},
      {"clip:1/layer:9/shape/reset_phasor", ResetPhasor{1, 9, PhasorTarget::Shape}, ""},
      {"clip:1/shape/osc_cycles",
       Component{1, std::nullopt, clip::ComponentOwner::Shape, clip::ParameterType::OscCycles}, ""},
      {"clip:12/layer:3/x_oscillator/osc_cycles",
       Component{12, 3, clip::ComponentOwner::XOscillator, clip::ParameterType::OscCycles}, ""},
      {"clip:1/shape/shape_3d_depth",
       Component{1, std::nullopt, clip::ComponentOwner::Shape, clip::ParameterType::Shape3DDepth}, ""},
      {"clip:5/modulator:9/noise_detail", Modulator{5, 9, clip::ParameterType::NoiseDetail}, ""},
      {"clip:1/text/content", TextContent{1, std::nullopt}, ""},
      {"clip:1/layer:2/text/font", TextFont{1, 2}, ""},
      {"clip:1/file/path", FilePath{1, std::nullopt}, ""},
      {"output/blackout", Output{quorvexia::engine::GlobalOutputParam::Blackout}, ""},
      {"output/speed", Output{quorvexia::engine::GlobalOutputParam::Speed}, ""},
      {"project/bpm", param_id::Bpm{}, ""},
      {"project/fps", Fps{}, ""},
      {"project/tap", Tap{}, ""},
  };
  for (const auto& c : cases) {
    auto id = ParamId::parse(c.text);
    ASSERT_TRUE(id) << c.text;
    EXPECT_EQ(*id, c.id) << c.text;
    const std::string canonical = *c.canonical ? c.canonical : c.text;
    EXPECT_EQ(id->to_string(), canonical);
    auto again = ParamId::parse(canonical);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *id);
  }
}

TEST(ParamIdGrammar, OverlongTextIsRefused) {
  const std::string key(kMaxParamIdLength, 'k');
  EXPECT_FALSE(ParamId::parse("group:1/fx:a/" + key));
  EXPECT_TRUE(ParamId::parse("group:1/fx:a/" + key.substr(0, kMaxParamIdLength - 13)));
}

TEST(ParamIdTokens, SnakeCaseOfEveryType) {
  ASSERT_EQ(all_parameter_types().size(), 89u);
  std::set<std::string_view> seen;
  for (auto t : all_parameter_types()) {
    const auto token = parameter_token(t);
    EXPECT_TRUE(seen.insert(token).second) << token;
    EXPECT_EQ(parameter_from_token(token), t);
  }
  EXPECT_EQ(parameter_token(clip::ParameterType::OscPulseWidth), "osc_pulse_width");
  EXPECT_EQ(parameter_token(clip::ParameterType::Shape3DDepth), "shape_3d_depth");
  EXPECT_EQ(parameter_token(clip::ParameterType::PhasorSpeedHz), "phasor_speed_hz");
  EXPECT_EQ(parameter_token(clip::ParameterType::ShapeRoseN), "shape_rose_n");
  EXPECT_EQ(parameter_token(clip::ParameterType::DotterDotColorInherit), "dotter_dot_color_inherit");
  EXPECT_EQ(parameter_token(clip::ParameterType::DrawExplode), "draw_explode");
}

TEST(ParamIdParts, MacroIndexAndInputKeyMessages) {
  EXPECT_EQ(MacroIndex::create(0).error(), "macro index 0 must be in 1..=6");
  EXPECT_EQ(MacroIndex::create(7).error(), "macro index 7 must be in 1..=6");
  EXPECT_EQ(MacroIndex::create(6)->get(), 6);
  EXPECT_EQ(InputKey::create("Gain").error(), "input key \"Gain\" must match [a-z0-9_]+");
  EXPECT_EQ(InputKey::create("").error(), "input key \"\" must match [a-z0-9_]+");
  EXPECT_EQ(InputKey::create("a\"b\n").error(), "input key \"a\\\"b\\n\" must match [a-z0-9_]+");
  EXPECT_EQ(parse_id("007"), 7u);
  EXPECT_EQ(parse_id("18446744073709551616"), std::nullopt);
  EXPECT_EQ(parse_id("+1"), std::nullopt);
}

TEST(ParamIdWriteTarget, ClipFormsOnly) {
  auto component = ParamId::parse("clip:4/layer:2/color/color_hue")->write_target();
  ASSERT_TRUE(component);
  EXPECT_EQ(component->clip, 4u);
  EXPECT_EQ(component->scope, clip::LayerScope::specific(2));
  EXPECT_EQ(component->target,
            clip::WriteTarget::component(clip::ComponentOwner::Color, clip::ParameterType::ColorHue));

  auto whole = ParamId::parse("clip:4/color/color_hue")->write_target();
  EXPECT_EQ(whole->scope, clip::LayerScope::all());

  auto modulator = ParamId::parse("clip:4/modulator:8/osc_level")->write_target();
  EXPECT_EQ(modulator->scope, clip::LayerScope::all());
  EXPECT_EQ(modulator->target,
            clip::WriteTarget::modulator(clip::ModulatorRef::by_id(8), clip::ParameterType::OscLevel));

  auto input = ParamId::parse("clip:4/layer:2/node:6/input:gain")->write_target();
  EXPECT_EQ(input->scope, clip::LayerScope::specific(2));
  EXPECT_EQ(input->target, clip::WriteTarget::node_input(6, "gain"));

  EXPECT_FALSE(ParamId::parse("clip:4/macro:1")->write_target());
  EXPECT_FALSE(ParamId::parse("project/bpm")->write_target());
}

}  // namespace param_id_test
