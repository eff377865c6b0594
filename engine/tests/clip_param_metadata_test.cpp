#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/param_metadata.hpp"
#include "engine/graph/schema/config_field.hpp"

namespace clip_param_metadata_test {

using quorvexia::engine::clip::metadata;
using quorvexia::engine::clip::parameter_type_at;
using quorvexia::engine::clip::ParameterType;
using PT = ParameterType;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ParamMetadata, ApplyBoundsWrapsClampsAndDefaults) {
  struct Case {
    PT type;
    float in;
    float out;
  };
  const Case cases[] = {
      {PT::OscPhase, 370.0f, 10.000005f},
      {PT::OscPhase, -30.0f, 330.0f},
      {PT::OscPhase, 720.0f, 0.0f},
      {PT::OscPhase, 360.0f, 360.0f},
      {PT::OscPhase, 0.0f, 0.0f},
      {PT::Rotation, 190.0f, -170.0f},
      {PT::Rotation, -190.0f, 170.0f},
      {PT::PhasorOffset, 1.25f, 0.25f},
      {PT::PhasorOffset, -0.25f, 0.75f},
      {PT::ScaleX, 2.5f, 2.0f},
      {PT::ScaleX, -1.0f, 0.0f},
      {PT::EnvelopeDuration, 0.0f, 0.01f},
      {PT::OscLevel, kNaN, 1.0f},
      {PT::DuplicatorRotation, kNaN, 360.0f},
      {PT::DotterCount, kInf, 20.0f},
      {PT::DotterCount, -kInf, 20.0f},
      // Degree-shown types that do not wrap still clamp.
      {PT::DuplicatorRotation, 800.0f, 720.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(metadata(c.type).apply_bounds(c.in), c.out)
        << quorvexia::engine::clip::name(c.type) << " " << c.in;
}

TEST(ParamMetadata, NormalizeLimitsToTheRange) {
  EXPECT_EQ(metadata(PT::EnvelopeDuration).normalize(0.01f), 0.0f);
  EXPECT_EQ(metadata(PT::EnvelopeDuration).normalize(10.0f), 1.0f);
  EXPECT_EQ(metadata(PT::ShiftX).normalize(0.0f), 0.5f);
  EXPECT_EQ(metadata(PT::ShiftX).normalize(5.0f), 1.0f);
  EXPECT_EQ(metadata(PT::ShiftX).normalize(-5.0f), 0.0f);
  EXPECT_TRUE(std::isnan(metadata(PT::ShiftX).normalize(kNaN)));
}

TEST(ParamMetadata, EveryRowHoldsItsDefaultInsideItsRange) {
  int wrapping = 0;
  for (std::uint64_t i = 0; auto t = parameter_type_at(i); ++i) {
    const auto m = metadata(*t);
    EXPECT_LE(m.min, m.max) << i;
    EXPECT_GE(m.default_value, m.min) << i;
    EXPECT_LE(m.default_value, m.max) << i;
    EXPECT_LE(m.decimals, 3) << i;
    wrapping += m.wraps;
  }
  EXPECT_EQ(wrapping, 11);
}

TEST(ParamMetadata, MaskRotationShowsItsRangeEndAsExactly180Degrees) {
  const auto m = metadata(PT::MaskRotation);
  EXPECT_EQ(m.multiplier * m.max, 180.0f);
  EXPECT_EQ(m.multiplier, 57.295776f);
  EXPECT_EQ(m.max, 3.1415927f);
  EXPECT_EQ(m.suffix, "°");
  EXPECT_TRUE(m.wraps);
}

TEST(ParamMetadata, HelpTextsAndSuffixes) {
  EXPECT_EQ(metadata(PT::PhasorSpread).help,
            "Offsets the phase per laser, creating chase patterns across multiple outputs");
  EXPECT_EQ(metadata(PT::OscLevel).help, metadata(PT::NoiseLevel).help);
  EXPECT_EQ(metadata(PT::ColorHue).help, std::nullopt);
  EXPECT_EQ(metadata(PT::PhasorSpeedHz).suffix, " Hz");
  EXPECT_EQ(metadata(PT::EnvelopeDuration).suffix, " s");
  EXPECT_EQ(metadata(PT::DuplicatorRotation).graph_scale, 720.0f);
  EXPECT_EQ(metadata(PT::CameraTranslateZ).graph_scale, 2.5f);
}

// The three node settings that share a modulatable parameter explain it with
// the parameter's own help text.
TEST(ParamMetadata, NodeSettingsShareTheParameterHelp) {
  namespace qg = quorvexia::engine::graph;
  EXPECT_EQ(qg::description(qg::ConfigField::DotterCornerMode),
            "Places a dot on every detected corner and spreads the remaining dots between them.");
  EXPECT_EQ(
      qg::description(qg::ConfigField::NoiseSyncAcrossLasers),
      "When enabled, all lasers show identical noise. When disabled, each laser gets a unique pattern.");
  EXPECT_EQ(qg::description(qg::ConfigField::SequencerBipolar),
            "When enabled, keyframes range from -1 to 1. When disabled, they range from 0 to 1.");
}

}  // namespace clip_param_metadata_test
