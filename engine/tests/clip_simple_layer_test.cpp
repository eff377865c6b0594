// A simple layer's settings record: switching sources, installing a file
// source, deep copies and the JSON forms of the source enumerations.
#include <gtest/gtest.h>

#include "engine/clip/simple_layer.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_simple_layer_test {

namespace qc = quorvexia::engine::clip;
using namespace quorvexia::engine::test;
using qc::InputMode;
using qc::SimpleLayerCommon;

TEST(ClipSimpleLayer, Defaults) {
  const SimpleLayerCommon s;
  EXPECT_EQ(s.input_mode(), InputMode::Shape);
  EXPECT_EQ(*s.source.get_if<qc::ShapeSettings>(), qc::ShapeSettings{});
  EXPECT_EQ(s.source_fidelity.upstream_cap, 500u);
  EXPECT_EQ(s.color, qc::LayerColor::hsl(360, 1, 0.5f));
  EXPECT_TRUE(s.output.scale_lock);
  EXPECT_EQ(s.duplicator.amount, 1u);
  // Every mode's new source, by index.
  for (std::uint8_t i = 0; i < qc::kInputModeNames.size(); ++i) {
    const auto mode = static_cast<InputMode>(i);
    EXPECT_EQ(qc::SourceConfig::for_mode(mode).mode(), mode);
    EXPECT_EQ(qc::SourceConfig::for_mode(mode).variant().index(), i);
  }
  const auto file = *qc::SourceConfig::for_mode(InputMode::File).get_if<qc::FileSettings>();
  EXPECT_FALSE(file.image_path);
  EXPECT_EQ(file.ilda_frame_rate, 25.0f);
  const auto rx = *qc::SourceConfig::for_mode(InputMode::LaserReceiver).get_if<qc::LaserReceiverSettings>();
  EXPECT_EQ(rx.receiver_protocol, qc::ReceiverProtocol::Idn);
  EXPECT_EQ(rx.laser_receiver_point_mode, qc::LaserReceiverPointMode::PreserveSamples);
  EXPECT_EQ(*qc::SourceConfig::for_mode(InputMode::Ndi).get_if<qc::NdiSettings>(), qc::NdiSettings{});
  const auto lj = *qc::SourceConfig::for_mode(InputMode::Lissajous).get_if<qc::LissajousSettings>();
  EXPECT_EQ(lj.x, qc::Oscillator{});
  EXPECT_EQ(lj.resolution, qc::ResolutionSetting::High);
}

TEST(ClipSimpleLayer, SetInputModeKeepsTheActiveSourceAndNothingElseChanges) {
  SimpleLayerCommon s;
  s.color_override = true;
  s.source_fidelity.upstream_cap = 800;
  s.vectorization_params.threshold = 10;
  s.set_input_mode(InputMode::Text);
  s.source.get_if<qc::TextSettings>()->text = "Hi";
  s.set_input_mode(InputMode::Text);
  EXPECT_EQ(s.source.get_if<qc::TextSettings>()->text, "Hi");
  s.set_input_mode(InputMode::Lissajous);
  s.source.get_if<qc::LissajousSettings>()->x.level = 1;
  s.set_input_mode(InputMode::Lissajous);
  EXPECT_EQ(s.source.get_if<qc::LissajousSettings>()->x.level, 1.0f);
  s.set_input_mode(InputMode::Shape);
  s.set_input_mode(InputMode::Text);
  EXPECT_EQ(s.source.get_if<qc::TextSettings>()->text, "");
  s.set_input_mode(InputMode::Lissajous);
  EXPECT_EQ(*s.source.get_if<qc::LissajousSettings>(), qc::LissajousSettings{});
  EXPECT_TRUE(s.color_override);
  EXPECT_EQ(s.source_fidelity.upstream_cap, 800u);
  EXPECT_EQ(s.vectorization_params.threshold, 10.0f);
}

TEST(ClipSimpleLayer, SetFileSourceResetsTheFileRelatedSettings) {
  SimpleLayerCommon s;
  s.color_override = true;
  s.source_fidelity.upstream_cap = 800;
  s.vectorization_params.threshold = 10;
  s.color = qc::LayerColor::hsv(0, 1, 1);
  s.duplicator.amount = 4;
  s.set_file_source("/shows/a.ild");
  EXPECT_FALSE(s.color_override);
  EXPECT_EQ(s.source_fidelity.upstream_cap, 500u);
  EXPECT_EQ(s.vectorization_params.threshold, 50.0f);
  EXPECT_EQ(s.color, qc::LayerColor::hsv(0, 1, 1));
  EXPECT_EQ(s.duplicator.amount, 4u);
  // A file source is replaced too: speed and crease angle go back.
  s.source.get_if<qc::FileSettings>()->ilda_speed = 2.0f;
  s.source.get_if<qc::FileSettings>()->obj_crease_angle = 45.0f;
  s.set_file_source("/shows/b.ild");
  const auto& f = *s.source.get_if<qc::FileSettings>();
  EXPECT_EQ(f.image_path, "/shows/b.ild");
  EXPECT_EQ(f.ilda_speed, 1.0f);
  EXPECT_EQ(f.obj_crease_angle, 30.0f);
  EXPECT_EQ(f.ilda_frame_rate, 25.0f);
  EXPECT_FALSE(f.extra_path);
}

TEST(ClipSimpleLayer, CopiesAreDeep) {
  SimpleLayerCommon s;
  s.set_input_mode(InputMode::Draw);
  s.source.get_if<qc::DrawSettings>()->objects.push_back(
      qc::DrawObject::line(1, {0, 0}, {1, 1}, {255, 0, 0}));
  SimpleLayerCommon copy = s;
  EXPECT_EQ(copy, s);
  copy.source.get_if<qc::DrawSettings>()->objects[0].closed = true;
  EXPECT_FALSE(s.source.get_if<qc::DrawSettings>()->objects[0].closed);
  EXPECT_NE(copy, s);
  SimpleLayerCommon moved = std::move(copy);
  EXPECT_TRUE(moved.source.get_if<qc::DrawSettings>()->objects[0].closed);
}

TEST(ClipSimpleLayer, SourceEnumerationForms) {
  const JsonCase protocol[] = {
      {R"({"Ponk":null})", R"("Ponk")"},
      {R"({"Ponk":{}})", "!invalid type: map, expected unit", R"("Ponk")"},
      {R"("Ponk")", R"("Ponk")"},
      {R"({"Ponk":1})", "!invalid type: integer `1`, expected unit"},
      {R"({"Idn":null,"Ponk":null})", "!invalid value: map, expected map with a single key"},
      {R"("idn")", "!unknown variant `idn`, expected `Idn` or `Ponk`"},
      {"3", "!invalid type: integer `3`, expected string or map"},
  };
  run_json_cases<qc::ReceiverProtocol>(protocol);
  const JsonCase mode[] = {
      {R"("RebuildPaths")", R"("RebuildPaths")"},
      {R"("rebuild")", "!unknown variant `rebuild`, expected `PreserveSamples` or `RebuildPaths`"},
  };
  run_json_cases<qc::LaserReceiverPointMode>(mode);
  const JsonCase visibility[] = {
      {R"("All")", R"("BackfaceCull")"},
      {R"({"HiddenLine":null})", R"("HiddenLine")"},
      {R"("all")", "!unknown variant `all`, expected one of `All`, `BackfaceCull`, `HiddenLine`"},
  };
  run_json_cases<qc::ObjVisibilityMode>(visibility);
  const JsonCase fidelity[] = {
      {R"({"UpstreamCap":0})", R"({"UpstreamCap":0})"},
      {R"("UpstreamCap")", "!invalid type: unit variant, expected newtype variant"},
      {R"({"UpstreamCap":-5})", "!invalid value: integer `-5`, expected u64"},
      {R"({"Cap":5})", "!unknown variant `Cap`, expected `UpstreamCap`"},
  };
  run_json_cases<qc::SourceFidelity>(fidelity);
}

}  // namespace clip_simple_layer_test
