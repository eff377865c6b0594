// The layer's effect records: dotter, duplicator, output transform and
// camera, their defaults and their JSON form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/layer_transforms.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_layer_transforms_test {

namespace qc = quorvexia::engine::clip;
namespace qj = quorvexia::engine::json;
using namespace quorvexia::engine::test;

TEST(ClipLayerTransforms, DefaultsWrittenWithEveryKey) {
  EXPECT_EQ(
      tree_text(qc::Dotter{}),
      R"({"corner_mode":false,"corner_threshold":30.0,"count":20.0,"dot_color":{"Hsl":{"hue":360.0,)"
      R"("lightness":0.5,"saturation":1.0}},"dot_color_inherit":true,"enabled":false,"offset_speed":0.0,)"
      R"("path_mix":0.0,"phase":0.0,"phase_bpm_sync":false,"phase_bpm_sync_rate":"bpm",)"
      R"("phase_speed_hz":0.0,"phase_spread":0.0})");
  EXPECT_EQ(tree_text(qc::Duplicator{}),
            R"({"amount":1,"mirror_mode":"Off","rotation":360.0,"scale":1.0,"shift_x":0.0,"shift_y":0.0})");
  EXPECT_EQ(tree_text(qc::OutputTransform{}),
            R"({"rotation":0.0,"scale_lock":true,"scale_x":1.0,"scale_y":1.0,"shift_x":0.0,"shift_y":0.0})");
  EXPECT_EQ(tree_text(qc::Camera{.translate_x = 0.1f}),
            R"({"pan":0.0,"roll":0.0,"tilt":0.0,"translate_x":0.10000000149011612,"translate_y":0.0,)"
            R"("translate_z":0.0})");
}

TEST(ClipLayerTransforms, DuplicatorForm) {
  const JsonCase cases[] = {
      {R"({"amount":8,"rotation":360.0,"scale":1.0,"shift_x":0.0,"shift_y":0.0})",
       R"({"amount":8,"rotation":360.0,"scale":1.0,"shift_x":0.0,"shift_y":0.0,"mirror_mode":"Off"})"},
      {R"({"amount":8.0,"rotation":360.0,"scale":1.0,"shift_x":0.0,"shift_y":0.0})",
       "!invalid type: floating point `8.0`, expected u32"},
      {R"({"amount":-1,"rotation":360.0,"scale":1.0,"shift_x":0.0,"shift_y":0.0})",
       "!invalid value: integer `-1`, expected u32"},
      {R"({"amount":4294967296,"rotation":360.0,"scale":1.0,"shift_x":0.0,"shift_y":0.0})",
       "!invalid value: integer `4294967296`, expected u32"},
      {R"({"amount":8,"rotation":360.0,"scale":1.0,"shift_x":0.0,"shift_y":0.0,"mirror_mode":"horizontal"})",
       "!unknown variant `horizontal`, expected one of `Off`, `Horizontal`, `Vertical`"},
      {R"({"amount":8,"rotation":360.0,"scale":1.0,"shift_x":0.0})", "!missing field `shift_y`"},
      {"[8, 360.0, 1.0, 0.0, 0.0]",
       R"({"amount":8,"rotation":360.0,"scale":1.0,"shift_x":0.0,"shift_y":0.0,"mirror_mode":"Off"})"},
      {"[8, 360.0, 1.0, 0.0]", "!invalid length 4, expected struct Duplicator with 6 elements"},
      {"true", "!invalid type: boolean `true`, expected struct Duplicator"},
  };
  run_json_cases<qc::Duplicator>(cases);
}

TEST(ClipLayerTransforms, OutputTransformMissingLockIsOff) {
  const auto t =
      read_ok<qc::OutputTransform>(R"({"scale_x":2,"scale_y":1,"shift_x":0,"shift_y":0,"rotation":0})");
  EXPECT_FALSE(t.scale_lock);
  EXPECT_TRUE(qc::OutputTransform{}.scale_lock);  // a new layer's transform has it on
  EXPECT_EQ(t.scale_x, 2.0f);
  const JsonCase cases[] = {
      {"[1,1,0,0,0]",
       R"({"scale_x":1.0,"scale_y":1.0,"shift_x":0.0,"shift_y":0.0,"rotation":0.0,"scale_lock":false})"},
      {R"({"scale_x":1,"scale_y":1,"shift_x":0,"shift_y":0})", "!missing field `rotation`"},
      {"[1,1,0,0]", "!invalid length 4, expected struct OutputTransform with 6 elements"},
  };
  run_json_cases<qc::OutputTransform>(cases);
}

TEST(ClipLayerTransforms, CameraForm) {
  const JsonCase cases[] = {
      {R"({"translate_x":0.5,"translate_y":-0.25,"pan":10,"tilt":0,"roll":0})",
       R"({"translate_x":0.5,"translate_y":-0.25,"translate_z":0.0,"pan":10.0,"tilt":0.0,"roll":0.0})"},
      {"[0,0,0,0,0]", "!invalid length 5, expected struct Camera with 6 elements"},
      {R"({"translate_x":0,"translate_y":0,"pan":0,"tilt":0})", "!missing field `roll`"},
      {R"("camera")", "!invalid type: string \"camera\", expected struct Camera"},
      // Older documents name the translation "offset": read, written back
      // under the current keys; either name twice is one repeated field.
      {R"({"offset_x":0.1,"offset_y":-0.2,"pan":10,"tilt":0,"roll":0})",
       R"({"translate_x":0.1,"translate_y":-0.2,"translate_z":0.0,"pan":10.0,"tilt":0.0,"roll":0.0})"},
      {R"({"offset_z":3,"translate_x":0,"translate_y":0,"pan":0,"tilt":0,"roll":0})",
       R"({"translate_x":0.0,"translate_y":0.0,"translate_z":3.0,"pan":0.0,"tilt":0.0,"roll":0.0})"},
      {R"({"translate_x":0.5,"offset_x":0.1,"translate_y":0,"pan":0,"tilt":0,"roll":0})",
       "!duplicate field `translate_x`"},
      {R"({"offset_x":0.5,"offset_x":0.1,"translate_y":0,"pan":0,"tilt":0,"roll":0})",
       R"({"translate_x":0.1,"translate_y":0.0,"translate_z":0.0,"pan":0.0,"tilt":0.0,"roll":0.0})",
       "!duplicate field `translate_x`"},
      {R"({"offset_y":0,"pan":0,"tilt":0,"roll":0})", "!missing field `translate_x`"},
  };
  run_json_cases<qc::Camera>(cases);
}

TEST(ClipLayerTransforms, DotterForm) {
  // An older dotter with a key that no longer exists reads with the dot
  // colour defaults.
  const auto d = read_ok<qc::Dotter>(
      R"({"corner_mode":false,"corner_threshold":30.0,"count":20.0,"enabled":false,"offset_speed":0.0,)"
      R"("path_mix":0.0,"phase":0.0,"phase_bpm_sync":false,"phase_bpm_sync_rate":"bpm","phase_speed_hz":0.0,)"
      R"("phase_spread":0.0,"repeat_count":1.0})");
  EXPECT_EQ(d, qc::Dotter{});
  EXPECT_TRUE(d.dot_color_inherit);
  EXPECT_EQ(d.dot_color, qc::LayerColor::hsl(360, 1, 0.5f));
  const JsonCase cases[] = {
      {R"({"phase":0,"path_mix":0,"corner_threshold":30})", "!missing field `count`"},
      {R"({"count":5,"path_mix":0,"corner_threshold":30})", "!missing field `phase`"},
      {R"({"count":5,"phase":0,"path_mix":0,"corner_threshold":30,"phase_bpm_sync_rate":"bpm2X"})",
       "!unknown variant `bpm2X`, expected one of `bpm_div32`, `bpm_div16`, `bpm_div8`, `bpm_div4`, "
       "`bpm_div2`, `bpm`, `bpm2x`, `bpm3x`, `bpm4x`, `bpm6x`, `bpm8x`"},
      {"[true, 5, 0, 0]", "!invalid length 5, expected struct Dotter with 13 elements"},
      {R"({"count":5,"offset":90,"phase":0,"path_mix":0,"corner_threshold":30})", "!duplicate field `phase`"},
  };
  run_json_cases<qc::Dotter>(cases);
  EXPECT_EQ(read_ok<qc::Dotter>(R"({"count":5,"offset":90,"path_mix":0,"corner_threshold":30})").phase,
            90.0f);
  const auto arr = read_ok<qc::Dotter>("[true, 5, 90, 0.5, true, 45]");
  EXPECT_TRUE(arr.enabled);
  EXPECT_EQ(arr.phase, 90.0f);
  EXPECT_EQ(arr.corner_threshold, 45.0f);
  EXPECT_EQ(arr.dot_color, qc::LayerColor{});
}

TEST(ClipLayerTransforms, NonFiniteNumbersReachFilesAsDefaults) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  qc::Dotter d;
  d.count = kNaN;
  EXPECT_NE(tree_text(d).find(R"("count":null)"), std::string::npos);
  qj::TreeWriter w;
  w.set_persistent(true);
  write_json(w, d);
  auto back = qj::from_tree<qc::Dotter>(w.take());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->count, 20.0f);
}

}  // namespace clip_layer_transforms_test
