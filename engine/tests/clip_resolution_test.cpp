// The resolution levels: labels, point densities, outline point counts,
// fixed sample counts and the levels of legacy counts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/shape_settings.hpp"

namespace clip_resolution_test {

namespace qc = quorvexia::engine::clip;
using qc::ResolutionSetting;

constexpr ResolutionSetting kLevels[] = {ResolutionSetting::Low, ResolutionSetting::Medium,
                                         ResolutionSetting::High, ResolutionSetting::VeryHigh};

TEST(ClipResolution, LevelTable) {
  struct Row {
    std::string_view label;
    float per_unit;
    std::uint32_t samples;
  };
  const Row rows[] = {
      {"Low", 12.0f, 128}, {"Medium", 20.0f, 256}, {"High", 32.0f, 512}, {"Very High", 80.0f, 2048}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(qc::label(kLevels[i]), rows[i].label);
    EXPECT_EQ(qc::points_per_unit(kLevels[i]), rows[i].per_unit);
    EXPECT_EQ(qc::sample_count(kLevels[i]), rows[i].samples);
  }
  // The label has a space; the written name does not.
  EXPECT_EQ(qc::name(ResolutionSetting::VeryHigh), "very_high");
}

TEST(ClipResolution, PointCountIsCeilingLimitedTo32Through4096) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    ResolutionSetting level;
    float length;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {ResolutionSetting::High, 0.0f, 32},         {ResolutionSetting::Low, 1.0f, 32},
      {ResolutionSetting::High, 10.0f, 320},       {ResolutionSetting::Medium, 2.5f, 50},
      {ResolutionSetting::VeryHigh, 100.0f, 4096}, {ResolutionSetting::High, -3.0f, 32},
      {ResolutionSetting::High, kNaN, 32},         {ResolutionSetting::High, kInf, 4096},
      {ResolutionSetting::Low, 10.01f, 121},  // 120.12 rounds up
      {ResolutionSetting::VeryHigh, 51.2f, 4096},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qc::point_count(c.level, c.length), c.expected) << qc::name(c.level) << " " << c.length;
}

TEST(ClipResolution, LegacyCountBands) {
  struct Case {
    std::uint64_t n;
    ResolutionSetting expected;
  };
  const Case cases[] = {
      {0, ResolutionSetting::Low},
      {181, ResolutionSetting::Low},
      {182, ResolutionSetting::Medium},
      {362, ResolutionSetting::Medium},
      {363, ResolutionSetting::High},
      {1024, ResolutionSetting::High},
      {1025, ResolutionSetting::VeryHigh},
      // A square that would overflow 64 bits is still the top level.
      {std::numeric_limits<std::uint64_t>::max(), ResolutionSetting::VeryHigh},
      {std::uint64_t{1} << 32, ResolutionSetting::VeryHigh},
  };
  for (const Case& c : cases) EXPECT_EQ(qc::resolution_from_legacy_count(c.n), c.expected) << c.n;
}

}  // namespace clip_resolution_test
