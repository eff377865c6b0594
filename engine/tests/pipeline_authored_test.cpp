#include <gtest/gtest.h>

#include "engine/pipeline/output/conversion/conversion.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_authored_test {

AuthoredPoint ap(float x, float y, bool blanked = false, std::uint8_t c = 255) {
  return AuthoredPoint{x, y, c, c, c, blanked};
}

laser::Laser identity_laser() {
  laser::Laser l;
  l.corners = LaserCorners{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  return l;
}

TEST(AuthoredConversion, EmptyRunGivesTheBlankFrame) {
  const laser::LaserFrame f =
      convert_authored_frame_for_laser_with_state({}, identity_laser(), nullptr, 25000, 1);
  ASSERT_EQ(f.size(), 100u);
  EXPECT_EQ(f.pps, 25000u);
  for (const LaserPoint& p : *f.points) EXPECT_EQ(p, LaserPoint{});
}

TEST(AuthoredConversion, PlayedPointForPointWithoutPadding) {
  std::vector<AuthoredPoint> run;
  for (int i = 0; i < 40; ++i) run.push_back(ap(-0.5f + 0.02f * static_cast<float>(i), 0.1f));
  run[7].blanked = true;
  const laser::LaserFrame f =
      convert_authored_frame_for_laser_with_state(run, identity_laser(), nullptr, 30000, 1);
  ASSERT_EQ(f.size(), 40u);
  EXPECT_FALSE(f.unpadded_len);
  for (int i = 0; i < 40; ++i) EXPECT_NEAR((*f.points)[i].x, run[i].x, 1e-6f);
  EXPECT_TRUE((*f.points)[7].is_blank());
  EXPECT_NEAR((*f.points)[7].x, run[7].x, 1e-6f);
  EXPECT_EQ((*f.points)[8].intensity, 65535);
}

TEST(AuthoredConversion, OutsideTheProjectionIsBlankedAtTheBorder) {
  laser::Laser wide = identity_laser();
  wide.corners.top_right = {2, 0};
  wide.corners.bottom_right = {2, 1};
  const std::vector<AuthoredPoint> run{ap(-1, 0), ap(0.8f, 0)};
  const laser::LaserFrame f = convert_authored_frame_for_laser_with_state(run, wide, nullptr, 30000, 1);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ((*f.points)[1], LaserPoint::blank_at(1.0f, 0.0f));
}

TEST(AuthoredConversion, LongBlankedJumpsAreRetimed) {
  const std::vector<AuthoredPoint> run{ap(-0.9f, 0), ap(0.9f, 0, true), ap(0.9f, 0, true), ap(0.9f, 0, true),
                                       ap(0.9f, 0)};
  const laser::LaserFrame f =
      convert_authored_frame_for_laser_with_state(run, identity_laser(), nullptr, 30000, 1);
  ASSERT_EQ(f.size(), 1u + 14 + 2 + 1);
  const LaserPoints& p = *f.points;
  for (int i = 1; i <= 14; ++i) {
    EXPECT_TRUE(p[i].is_blank());
    EXPECT_NEAR(p[i].x, -0.9f + 1.8f * static_cast<float>(i) / 15.0f, 1e-5f) << i;
  }
  EXPECT_EQ(p[15], LaserPoint::blank_at(0.9f, 0));
  EXPECT_EQ(p[16], LaserPoint::blank_at(0.9f, 0));
  EXPECT_EQ(p[17].intensity, 65535);

  // One settling point only: left as authored.
  const std::vector<AuthoredPoint> short_tail{ap(-0.9f, 0), ap(0.9f, 0, true), ap(0.9f, 0)};
  EXPECT_EQ(
      convert_authored_frame_for_laser_with_state(short_tail, identity_laser(), nullptr, 30000, 1).size(),
      3u);
  // A blank run at the end: left as authored.
  const std::vector<AuthoredPoint> trailing{ap(-0.9f, 0), ap(0.9f, 0, true), ap(0.9f, 0, true),
                                            ap(0.9f, 0, true)};
  EXPECT_EQ(convert_authored_frame_for_laser_with_state(trailing, identity_laser(), nullptr, 30000, 1).size(),
            4u);
}

TEST(AuthoredConversion, BrightnessAndZoneDimming) {
  laser::Laser l = identity_laser();
  l.blind_zones.push_back(laser::BlindZone{1, LaserCorners{{0.6f, 0}, {1, 0}, {0.6f, 1}, {1, 1}}, 0.4f});
  const std::vector<AuthoredPoint> run{ap(0, 0, false, 255), ap(0.5f, 0, false, 255)};
  const laser::LaserFrame f = convert_authored_frame_for_laser_with_state(run, l, nullptr, 30000, 0.5f);
  EXPECT_EQ((*f.points)[0].r, 32768);  // round(255 * 257 * 0.5)
  EXPECT_EQ((*f.points)[1].r, 19661);  // round(255 * 257 * 0.6 * 0.5)
}

}  // namespace pipeline_authored_test
}  // namespace quorvexia::engine::pipeline
