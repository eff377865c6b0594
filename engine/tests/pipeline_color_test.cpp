#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "engine/pipeline/output/conversion/color_transform.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_color_test {

using laser_profile::LaserProfile;
using laser_profile::ProfileType;

TEST(ColorTransform, Identity) {
  const FrameColorTransform t = FrameColorTransform::identity();
  EXPECT_EQ(t.point(pack_rgb(255, 0, 0), 1.0f, 1.0f), (DacColor{65535, 0, 0, 65535}));
  EXPECT_EQ(t.point(pack_rgb(0, 0, 0), 1.0f, 1.0f), (DacColor{0, 0, 0, 0}));
  EXPECT_EQ(t.point(pack_rgb(0, 128, 0), 0.5f, 1.0f).g, 16448);  // round(128 * 257 * 0.5) / 65535 linear
  EXPECT_TRUE(t.is_dark(pack_rgb(0, 0, 0), 1.0f));
  EXPECT_TRUE(t.is_dark(pack_rgb(255, 255, 255), 0.0f));
  EXPECT_FALSE(t.is_dark(pack_rgb(0, 0, 1), 1.0f));
  // A brightness that is not a number darkens instead of lighting anything.
  EXPECT_TRUE(t.is_dark(pack_rgb(255, 255, 255), std::numeric_limits<float>::quiet_NaN()));
}

TEST(ColorTransform, AnalogVoltageRangeAndGamma) {
  LaserProfile p;
  p.red_gamma = 1.0f;
  p.red_voltage = {0.2f, 0.8f};
  const FrameColorTransform t = FrameColorTransform::from_profile(p);
  struct Case {
    std::uint8_t r8;
    std::uint16_t out;
  };
  for (const Case c : {Case{255, 52428}, Case{1, 13261}, Case{0, 0}}) {
    EXPECT_EQ(t.point(pack_rgb(c.r8, 0, 0), 1.0f, 1.0f).r, c.out) << int(c.r8);
  }
  // Gain 0 leaves a lit channel at the range minimum: still lit.
  const DacColor floor = t.point(pack_rgb(200, 0, 0), 1.0f, 0.0f);
  EXPECT_EQ(floor.r, 13107);
  EXPECT_EQ(floor.intensity, 65535);
  // Gain 2 saturates wherever the table reads at least 0.5.
  EXPECT_EQ(t.point(pack_rgb(128, 0, 0), 1.0f, 2.0f).r, 52428);

  const GammaTable g22 = build_gamma_table(2.2f);
  EXPECT_NEAR(g22[32768], 0.2176f, 1e-4f);
  EXPECT_EQ(g22[0], 0.0f);
  EXPECT_EQ(g22[65535], 1.0f);
}

TEST(ColorTransform, Ttl) {
  LaserProfile p;
  p.profile_type = ProfileType::Ttl;
  p.green_voltage = {0.0f, 0.0f};
  const FrameColorTransform t = FrameColorTransform::from_profile(p);
  EXPECT_EQ(t.point(pack_rgb(128, 0, 0), 1.0f, 1.0f).r, 65535);
  EXPECT_EQ(t.point(pack_rgb(127, 0, 0), 1.0f, 1.0f).r, 0);
  EXPECT_EQ(t.point(pack_rgb(255, 0, 0), 0.4f, 1.0f).r, 0);
  // An on channel whose maximum is 0 stays dark.
  EXPECT_EQ(t.point(pack_rgb(0, 255, 0), 1.0f, 1.0f), (DacColor{0, 0, 0, 0}));
  EXPECT_TRUE(t.is_dark(pack_rgb(0, 255, 0), 1.0f));
}

// Every 8-bit level of an analog channel against the calibration worked
// out with the library's rounding: gamma table, gain held to 0..1 (a gain
// that is not a number darkens), range, level rounded half away and held
// to 16 bits; gains on and around the rounding and clamping edges.
TEST(ColorTransform, AnalogLevelsMatchTheLibraryRounding) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float gamma;
    laser_profile::VoltageRange range;
  } channels[] = {{1.0f, {0.0f, 1.0f}}, {2.2f, {0.2f, 0.8f}}, {0.45f, {0.9f, 0.1f}}, {1.7f, {0.5f, 0.5f}}};
  for (const auto& c : channels) {
    LaserProfile p;
    p.red_gamma = p.green_gamma = p.blue_gamma = c.gamma;
    p.red_voltage = p.green_voltage = p.blue_voltage = c.range;
    const FrameColorTransform t = FrameColorTransform::from_profile(p);
    const GammaTable table = build_gamma_table(c.gamma);
    for (const float brightness : {1.0f, 0.37f}) {
      for (const float gain : {1.0f, 0.0f, 0.5f, 0.99999994f, 1.0000001f, 3.0f, -1.0f, 1e-30f, inf, nan}) {
        for (int v = 0; v < 256; ++v) {
          const auto value = static_cast<std::uint8_t>(v);
          const auto level = saturating_cast<std::uint16_t>(round_half_away(v * 257.0f * brightness));
          std::uint16_t want = 0;
          if (level != 0) {
            float f = table[level] * gain;
            f = f > 0.0f ? std::min(f, 1.0f) : 0.0f;
            want = saturating_cast<std::uint16_t>(
                round_half_away((c.range.min + (c.range.max - c.range.min) * f) * 65535.0f));
          }
          const DacColor got = t.point(pack_rgb(value, value, 255 - value), brightness, gain);
          ASSERT_EQ(got.r, want) << c.gamma << " " << brightness << " " << gain << " " << v;
          ASSERT_EQ(got.g, want);
          ASSERT_EQ(got.intensity, got.r | got.g | got.b ? 65535 : 0);
        }
      }
    }
  }
}

TEST(GammaLutCache, FirstInFirstOutByBitPattern) {
  std::thread([] {
    GammaLutCache& cache = GammaLutCache::this_thread();
    const SharedGammaTable first = cache.resolve(1.5f);
    EXPECT_EQ(cache.resolve(1.5f), first);  // a hit returns the same table
    cache.resolve(1.6f);
    cache.resolve(1.7f);
    EXPECT_EQ(cache.resolve(1.5f), first);  // used last, still the oldest
    cache.resolve(1.8f);
    EXPECT_EQ(cache.size(), 4u);
    cache.resolve(1.9f);  // the fifth evicts 1.5
    EXPECT_NE(cache.resolve(1.5f), first);
    // -0.0 and 0.0 are different keys.
    const SharedGammaTable zero = cache.resolve(0.0f);
    EXPECT_NE(cache.resolve(-0.0f), zero);
  }).join();
}

}  // namespace pipeline_color_test
}  // namespace quorvexia::engine::pipeline
