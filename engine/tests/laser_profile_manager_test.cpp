#include <limits>

#include <gtest/gtest.h>

#include "engine/laser_profile/laser_profile_manager.hpp"

namespace quorvexia::engine::laser_profile {
namespace laser_profile_manager_test {

LaserProfile named(std::uint32_t id, std::string name) {
  LaserProfile p;
  p.id = id;
  p.name = std::move(name);
  return p;
}

TEST(LaserProfile, ResolveAndAvbDefaults) {
  const std::vector<LaserProfile> list{named(2, "first"), named(2, "second")};
  EXPECT_EQ(resolve_profile(2u, list).name, "first");
  EXPECT_EQ(&resolve_profile(9u, list), &default_laser_profile());
  EXPECT_EQ(&resolve_profile(std::nullopt, list), &default_laser_profile());
  EXPECT_EQ(default_laser_profile().scan_speed, 200.0f);

  LaserProfile avb = avb_default_profile(4, "Sound");
  EXPECT_TRUE(matches_avb_default_profile(avb));
  avb.beam_appearance.power = 1.0f;
  avb.name = "other";
  EXPECT_TRUE(matches_avb_default_profile(avb));
  avb.dot_max_points = 2;
  EXPECT_FALSE(matches_avb_default_profile(avb));
  EXPECT_FALSE(matches_avb_default_profile(default_laser_profile()));
}

TEST(LaserProfileManager, IdsAndNames) {
  EXPECT_EQ(LaserProfileManager::from_profiles({named(2, "a"), named(9, "b")}).next_id(), 10u);
  LaserProfileManager m = LaserProfileManager::from_profiles({});
  EXPECT_EQ(m.next_id(), 1u);
  EXPECT_EQ(m.add_profile(), 1u);
  EXPECT_EQ(m.profiles()[0].name, "Profile 1");
  EXPECT_EQ(m.add_avb_default_profile(), 2u);
  EXPECT_EQ(m.profiles()[1].name, "Profile 1 (AVB)");
  m.rename_profile(2, "Profile 1 (AVB) 2");
  m.add_avb_default_profile();
  m.add_avb_default_profile();
  EXPECT_EQ(m.profiles()[2].name, "Profile 1 (AVB)");
  EXPECT_EQ(m.profiles()[3].name, "Profile 1 (AVB) 3");

  LaserProfileManager galvo = LaserProfileManager::from_profiles({named(1, "Galvo A")});
  EXPECT_EQ(galvo.duplicate_profile(1), 2u);
  EXPECT_EQ(galvo.profiles()[1].name, "Galvo A Copy");
  EXPECT_FALSE(galvo.duplicate_profile(5));
  EXPECT_EQ(galvo.import_profile(named(1, "X")), 3u);
  EXPECT_TRUE(galvo.remove_profile(1));
  EXPECT_FALSE(galvo.remove_profile(1));
}

TEST(LaserProfileManager, EnsureAvbProfile) {
  LaserProfileManager m;
  const auto id = m.ensure_avb_default_profile();
  EXPECT_EQ(m.ensure_avb_default_profile(), id);
  EXPECT_EQ(m.profiles().size(), 1u);
  m.set_scan_speed(*id, 300.0f);
  EXPECT_NE(m.ensure_avb_default_profile(), id);
  EXPECT_EQ(m.profiles().size(), 2u);

  LaserProfileManager full =
      LaserProfileManager::from_profiles({named(std::numeric_limits<std::uint32_t>::max(), "x")});
  EXPECT_FALSE(full.can_ensure_avb_default_profile());
  EXPECT_FALSE(full.add_profile());
  EXPECT_TRUE(LaserProfileManager().can_ensure_avb_default_profile());
}

TEST(LaserProfileManager, SetterRepairs) {
  LaserProfileManager m = LaserProfileManager::from_profiles({named(1, "p")});
  auto p = [&] { return m.profiles()[0]; };
  m.set_pps(1, 500);
  EXPECT_EQ(p().pps, 1000u);
  m.set_pps(1, 200000);
  EXPECT_EQ(p().pps, 100000u);
  m.set_dot_max_points(1, 0);
  EXPECT_EQ(p().dot_max_points, 1u);
  m.set_dot_max_points(1, 80);
  EXPECT_EQ(p().dot_max_points, 50u);
  m.set_travel_peak_velocity(1, std::numeric_limits<float>::infinity());
  EXPECT_EQ(p().travel_profile.peak_velocity, 600.0f);
  m.set_travel_peak_velocity(1, 0.5f);
  EXPECT_EQ(p().travel_profile.peak_velocity, 1.0f);
  m.set_red_voltage(1, -0.2f, 1.3f);
  EXPECT_EQ(p().red_voltage, (VoltageRange{0.0f, 1.0f}));
  m.set_red_voltage(1, 0.9f, 0.1f);
  EXPECT_EQ(p().red_voltage, (VoltageRange{0.9f, 0.1f}));
  m.set_scan_speed(1, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(p().scan_speed, 10.0f);
  m.set_green_gamma(1, 9.0f);
  EXPECT_EQ(p().green_gamma, 4.0f);
  m.set_corner_settle_us(1, 5000);
  EXPECT_EQ(p().corner_settle_us, 1000);
  m.clear_dirty();
  m.set_power(7, 1.0f);
  EXPECT_FALSE(m.dirty());
}

}  // namespace laser_profile_manager_test
}  // namespace quorvexia::engine::laser_profile
