#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/pipeline/laser_mapping.hpp"
#include "engine/pipeline/laser_transform.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_mapping_test {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

laser::BlindZone zone(float x0, float y0, float x1, float y1, float reduction, std::uint32_t id = 1) {
  return laser::BlindZone{id, LaserCorners{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}, reduction};
}

PathPoint pt(float x, float y) { return PathPoint{x, y, 0.0f, 255, 255, 255}; }

TEST(LaserMapping, DefaultCorners) {
  const LaserCorners corners;
  const auto low = map_point_to_laser(FlatPoint{-1, -1, Rgb8{1, 2, 3}, false}, corners, std::nullopt);
  ASSERT_TRUE(low);
  EXPECT_FLOAT_EQ(low->x, -0.3f);
  EXPECT_FLOAT_EQ(low->y, -0.3f);
  EXPECT_EQ(low->colour, (Rgb8{1, 2, 3}));
  const auto high = map_point_to_laser(FlatPoint{1, 1, std::nullopt, true}, corners, std::nullopt);
  EXPECT_FLOAT_EQ(high->x, 0.3f);
  EXPECT_TRUE(high->blank);
  // map_point_to_laser extrapolates; map_through_laser_corners clamps and says so.
  EXPECT_FLOAT_EQ(map_point_to_laser(FlatPoint{2, 0, std::nullopt, false}, corners, std::nullopt)->x, 0.6f);
  const auto m = map_through_laser_corners(corners, std::nullopt, {}, 2, 0);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->input_clamped);
  EXPECT_FALSE(m->outside_projection);
  EXPECT_FLOAT_EQ(m->position[0], 0.3f);
  EXPECT_EQ(m->power_reduction, 0.0f);
  EXPECT_FALSE(m->fully_blind);
}

TEST(LaserMapping, BlindZoneReduction) {
  const std::vector<laser::BlindZone> zones = {zone(0.2f, 0.2f, 0.8f, 0.8f, 0.7f),
                                               zone(0.4f, 0.4f, 0.6f, 0.6f, 0.4f)};
  EXPECT_FLOAT_EQ(blind_zone_reduction_at_mapped_point(zones, 0.5f, 0.5f).reduction, 0.7f);
  EXPECT_FLOAT_EQ(blind_zone_reduction_at_mapped_point(zones, 0.3f, 0.3f).reduction, 0.7f);
  EXPECT_EQ(blind_zone_reduction_at_mapped_point(zones, 0.1f, 0.5f).reduction, 0.0f);
  EXPECT_EQ(blind_zone_reduction_at_mapped_point({}, 0.5f, 0.5f).reduction, 0.0f);
  // Edges and corners count as inside.
  EXPECT_FLOAT_EQ(blind_zone_reduction_at_mapped_point(zones, 0.2f, 0.5f).reduction, 0.7f);
  EXPECT_FLOAT_EQ(blind_zone_reduction_at_mapped_point(zones, 0.8f, 0.8f).reduction, 0.7f);
  // Invalid reductions remove output like 1.0.
  for (float bad : {-0.2f, kNan, 1.5f}) {
    const std::vector<laser::BlindZone> one = {zone(0.2f, 0.2f, 0.8f, 0.8f, bad)};
    const ZoneReduction r = blind_zone_reduction_at_mapped_point(one, 0.5f, 0.5f);
    EXPECT_EQ(r.reduction, 1.0f) << bad;
    EXPECT_TRUE(r.fully_blind) << bad;
  }
}

TEST(LaserMapping, SplitsAtBlindZonesAndTheSquare) {
  const LaserCorners identity{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const std::vector<laser::BlindZone> zones = {zone(0.45f, 0.0f, 0.55f, 1.0f, 1.0f)};
  Stroke s;
  for (int i = 0; i <= 10; ++i) s.points.push_back(pt(-1.0f + 0.2f * static_cast<float>(i), 0));
  s.preordered = true;
  PathFrame out;
  map_and_split_exclusion_zones(s, identity, std::nullopt, zones, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].points.size(), 5u);
  EXPECT_EQ(out[1].points.size(), 5u);
  EXPECT_TRUE(out[0].preordered && out[1].preordered);
  EXPECT_FALSE(out[0].trimmed);

  // Entirely inside a fully blind zone: nothing; an empty stroke: nothing.
  const std::vector<laser::BlindZone> all = {zone(0, 0, 1, 1, 1.0f)};
  EXPECT_TRUE(map_and_split_exclusion_zones(std::span(&s, 1), identity, std::nullopt, all).empty());
  Stroke empty;
  EXPECT_TRUE(map_and_split_exclusion_zones(std::span(&empty, 1), identity, std::nullopt, {}).empty());

  // A point outside -1..1 splits even where the corners would bring it inside.
  Stroke wide{{pt(-0.5f, 0), pt(1.5f, 0), pt(0.5f, 0), pt(0.6f, 0)}};
  const PathFrame pieces =
      map_and_split_exclusion_zones(std::span(&wide, 1), LaserCorners{}, std::nullopt, {});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].points.size(), 1u);
  EXPECT_EQ(pieces[1].points.size(), 2u);
}

TEST(LaserMapping, UnplaceablePointsAreDropped) {
  const LaserCorners identity{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  EXPECT_FALSE(map_through_laser_corners(identity, std::nullopt, {}, kNan, 0));
  EXPECT_FALSE(map_through_laser_corners(identity, std::nullopt, {}, 0, kInf));
  // A projective mapping whose denominator vanishes at a point.
  const Homography h{1, 0, 0, 0, 1, 0, -1, 0};  // w = 1 - u: zero at the right edge
  EXPECT_FALSE(map_through_laser_corners(identity, h, {}, 1.0f, 0.0f));
  EXPECT_TRUE(map_through_laser_corners(identity, h, {}, -1.0f, 0.0f));
  Stroke s{{pt(-1, 0), pt(kNan, 0), pt(0, 0), pt(1, 0), pt(0.5f, 0.5f)}};
  const PathFrame pieces = map_and_split_exclusion_zones(std::span(&s, 1), identity, h, {});
  ASSERT_EQ(pieces.size(), 2u);
  for (const Stroke& piece : pieces) {
    for (const PathPoint& p : piece.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

}  // namespace pipeline_mapping_test
}  // namespace quorvexia::engine::pipeline
