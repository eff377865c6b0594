#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/laser/laser_manager.hpp"

namespace quorvexia::engine::laser {
namespace laser_manager_test {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

Laser with_id(std::uint32_t id, std::string name = "L") {
  Laser l;
  l.id = id;
  l.name = std::move(name);
  return l;
}

std::string captured(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

const LaserCorners kBowTie{{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}};

TEST(RasterOutputStyle, Normalized) {
  RasterOutputStyle s{0.5f, kNan, 7.0f, -1.0f, true, false, Antialiasing::X2};
  const RasterOutputStyle n = s.normalized();
  EXPECT_EQ(n, (RasterOutputStyle{1.0f, 0.0f, 1.0f, 0.0f, true, false, Antialiasing::X2}));
  s.line_width = std::numeric_limits<float>::infinity();
  EXPECT_EQ(s.normalized().line_width, 4.0f);
}

TEST(SanitizeLaser, RepairsCornersStyleAndZones) {
  Laser l = with_id(3);
  l.corners.top_left = {kNan, 0.2f};
  l.raster_output_style.glow = 3.0f;
  l.blind_zones = {BlindZone{1, kBowTie, 1.0f}, BlindZone{2, kNewBlindZoneCorners, 1.5f},
                   BlindZone{4, kNewBlindZoneCorners, 0.5f}};
  const std::string log = captured([&] { sanitize_laser_config(l); });
  EXPECT_EQ(l.corners.top_left, (Point2{0.5f, 0.2f}));
  EXPECT_EQ(l.raster_output_style.glow, 1.0f);
  ASSERT_EQ(l.blind_zones.size(), 2u);
  EXPECT_EQ(l.blind_zones[0].power_reduction, 1.0f);
  EXPECT_EQ(l.blind_zones[1].power_reduction, 0.5f);
  EXPECT_NE(log.find("Laser 3: dropped 1 invalid blind laser(s) on load"), std::string::npos) << log;
  EXPECT_NE(log.find("Laser 3 blind zone 2: corrected invalid power reduction 1.5 -> 1"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("blind zone 4"), std::string::npos);

  Laser collapsed = with_id(1);
  collapsed.corners = LaserCorners{{0.4f, 0.4f}, {0.4f, 0.4f}, {0.4f, 0.4f}, {0.4f, 0.4f}};
  sanitize_laser_config(collapsed);
  EXPECT_TRUE(collapsed.corners.is_default());
}

TEST(LaserManager, IdsAreNeverReused) {
  LaserManager fresh = LaserManager::from_lasers({});
  ASSERT_EQ(fresh.lasers().size(), 1u);
  EXPECT_EQ(fresh.lasers()[0].name, "Laser 1");
  EXPECT_FALSE(fresh.dirty());
  EXPECT_EQ(fresh.add_laser(), 2u);
  EXPECT_EQ(fresh.get_laser(2)->name, "Laser 2");
  EXPECT_TRUE(fresh.dirty());

  LaserManager m = LaserManager::from_lasers({with_id(3), with_id(7)});
  EXPECT_EQ(m.next_id(), 8u);
  EXPECT_TRUE(m.remove_laser(7));
  EXPECT_FALSE(m.remove_laser(7));
  EXPECT_EQ(m.add_laser(), 8u);

  Laser imported = with_id(3, "Imported");
  imported.blind_zones = {BlindZone{9, kNewBlindZoneCorners, 1.0f}};
  EXPECT_EQ(m.import_laser(imported), 9u);
  EXPECT_EQ(m.get_laser(9)->name, "Imported");
  EXPECT_EQ(m.get_laser(9)->blind_zones[0].id, 9u);

  LaserManager full = LaserManager::from_lasers({with_id(std::numeric_limits<std::uint32_t>::max())});
  std::optional<std::uint32_t> id{0};
  EXPECT_NE(captured([&] { id = full.add_laser(); }).find("ID space exhausted"), std::string::npos);
  EXPECT_FALSE(id);
  EXPECT_FALSE(full.duplicate_laser(std::numeric_limits<std::uint32_t>::max()));
  EXPECT_FALSE(full.import_laser(with_id(1)));
  EXPECT_EQ(full.lasers().size(), 1u);
  EXPECT_FALSE(full.dirty());
}

TEST(LaserManager, DuplicateAndSetters) {
  Laser stage = with_id(1, "Stage");
  stage.dac = "helios:a";
  stage.ndi.enabled = true;
  stage.ndi.resolution = {640, 480};
  stage.blind_zones = {BlindZone{5, kNewBlindZoneCorners, 0.3f}};
  LaserManager m = LaserManager::from_lasers({stage});
  const auto copy = m.duplicate_laser(1);
  ASSERT_EQ(copy, 2u);
  const Laser& c = *m.get_laser(2);
  EXPECT_EQ(c.name, "Stage Copy");
  EXPECT_FALSE(c.dac);
  EXPECT_FALSE(c.ndi.enabled);
  EXPECT_EQ(c.ndi.resolution, (NdiResolution{640, 480}));
  EXPECT_EQ(c.blind_zones, stage.blind_zones);
  EXPECT_FALSE(m.duplicate_laser(42));

  m.clear_dirty();
  m.set_laser_ndi_output(42, true);
  EXPECT_TRUE(m.dirty());
  m.set_laser_dac(2, "ether:b");
  m.set_laser_laser_profile(2, 6u);
  EXPECT_EQ(m.laser_ids_with_laser_profile(6), std::vector<std::uint32_t>{2});
  EXPECT_TRUE(m.laser_ids_with_laser_profile(7).empty());
  EXPECT_EQ(m.active_dac_names(), (std::set<std::string>{"ether:b", "helios:a"}));

  m.clear_dirty();
  m.set_laser_raster_output_style(1, RasterOutputStyle{});
  EXPECT_FALSE(m.dirty());
  m.set_laser_raster_output_style(1, RasterOutputStyle{30.0f});
  EXPECT_TRUE(m.dirty());
  EXPECT_EQ(m.get_laser(1)->raster_output_style.line_width, 20.0f);
}

TEST(LaserManager, BlindZones) {
  Laser l = with_id(1);
  l.blind_zones = {BlindZone{1, kNewBlindZoneCorners, 1.0f}, BlindZone{4, kNewBlindZoneCorners, 1.0f}};
  LaserManager m = LaserManager::from_lasers({l, with_id(2)});
  EXPECT_EQ(m.add_blind_zone(1), 5u);
  EXPECT_EQ(m.add_blind_zone(2), 1u);
  EXPECT_EQ(m.get_laser(2)->blind_zones[0].corners, kNewBlindZoneCorners);
  EXPECT_FALSE(m.add_blind_zone(9));
  m.get_laser_mut(2)->blind_zones[0].id = 4294967294u;
  EXPECT_FALSE(m.add_blind_zone(2));

  m.clear_dirty();
  EXPECT_TRUE(m.set_blind_zone_power_reduction(1, 4, 1.7f) == false);  // already 1.0
  EXPECT_FALSE(m.dirty());
  EXPECT_TRUE(m.set_blind_zone_power_reduction(1, 4, 0.25f));
  EXPECT_TRUE(m.set_blind_zone_power_reduction(1, 4, kNan));
  EXPECT_EQ(m.get_laser(1)->blind_zones[1].power_reduction, 1.0f);

  std::string log = captured([&] { EXPECT_FALSE(m.set_blind_zone_corners(77, 1, kBowTie)); });
  EXPECT_NE(log.find("Rejected invalid blind laser corners for laser 77 blind laser 1"), std::string::npos);
  EXPECT_TRUE(m.set_blind_zone_corners(1, 1, LaserCorners{}));
  EXPECT_FALSE(m.set_blind_zone_corners(1, 99, LaserCorners{}));
  EXPECT_TRUE(m.remove_blind_zone(1, 1));
  EXPECT_FALSE(m.remove_blind_zone(1, 1));
  EXPECT_EQ(m.get_laser(1)->blind_zones.front().id, 4u);
}

TEST(LaserManager, MigrateDacIds) {
  Laser a = with_id(1);
  a.dac = "A";
  Laser b = with_id(2);
  b.dac = "A";
  Laser c = with_id(3);
  c.dac = "C";
  LaserManager m = LaserManager::from_lasers({a, b, c});
  EXPECT_FALSE(m.migrate_dac_ids({}));
  std::string log;
  bool changed = false;
  log = captured([&] { changed = m.migrate_dac_ids({{"A", "B"}, {"C", "C"}}); });
  EXPECT_TRUE(changed);
  EXPECT_EQ(*m.get_laser(2)->dac, "B");
  EXPECT_EQ(*m.get_laser(3)->dac, "C");
  EXPECT_NE(log.find("[DAC Discovery] Migrating laser 2 DAC binding 'A' -> 'B'"), std::string::npos);
  EXPECT_EQ(log.find("laser 3"), std::string::npos);
  EXPECT_FALSE(m.migrate_dac_ids({{"A", "B"}}));
}

}  // namespace laser_manager_test
}  // namespace quorvexia::engine::laser
