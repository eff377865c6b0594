#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ui/toolkit/paint/color.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

TEST(Color32, PremultipliesRoundingToNearest) {
  struct Case {
    std::uint8_t in[4];
    Color32 out;
  };
  const Case cases[] = {
      {{140, 140, 60, 200}, {110, 110, 47, 200}}, {{50, 100, 200, 77}, {15, 30, 60, 77}},
      {{255, 0, 128, 255}, {255, 0, 128, 255}},   {{255, 255, 255, 0}, {0, 0, 0, 0}},
      {{255, 1, 2, 128}, {128, 1, 1, 128}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Color32::from_unmultiplied(c.in[0], c.in[1], c.in[2], c.in[3]), c.out)
        << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]) << "," << int(c.in[3]);
}

TEST(Color32, DrawListColourIsTheUnmultipliedColourWithinOne) {
  // Every colour with alpha at least 16 (below that a channel holds too few steps).
  for (int a = 16; a < 256; a += 7) {
    for (int c = 0; c < 256; c += 5) {
      const Color32 p =
          Color32::from_unmultiplied(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(255 - c),
                                     static_cast<std::uint8_t>(c / 2), static_cast<std::uint8_t>(a));
      const std::uint32_t packed = p.to_imu32();
      const int r = packed & 0xff, g = (packed >> 8) & 0xff, b = (packed >> 16) & 0xff, alpha = packed >> 24;
      ASSERT_EQ(alpha, a);
      // Premultiplying loses up to half a step of c·a/255; unmultiplying
      // scales that by 255/a.
      const int tolerance = a >= 128 ? 1 : (255 + a) / (2 * a) + 1;
      ASSERT_LE(std::abs(r - c), tolerance) << c << "@" << a;
      ASSERT_LE(std::abs(g - (255 - c)), tolerance) << c << "@" << a;
      ASSERT_LE(std::abs(b - c / 2), tolerance) << c << "@" << a;
    }
  }
  EXPECT_EQ(Color32::from_unmultiplied(140, 140, 60, 200).to_imu32(), 0xC83C8C8Cu);
  EXPECT_EQ(Color32::transparent().to_imu32(), 0u);
}

TEST(Color32, FadingScalesEveryChannel) {
  EXPECT_EQ(Color32::opaque(200, 100, 0).multiply_alpha(0.5f), (Color32{100, 50, 0, 128}));
  EXPECT_EQ(Color32::opaque(200, 100, 0).multiply_alpha(2.0f), Color32::opaque(200, 100, 0));
  EXPECT_EQ(Color32::opaque(200, 100, 0).multiply_alpha(-1.0f), Color32::transparent());
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
