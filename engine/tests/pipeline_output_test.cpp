#include <memory>

#include <gtest/gtest.h>

#include "engine/pipeline/output/conversion/conversion.hpp"
#include "engine/pipeline/output/coordinator.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_output_test {

using laser_profile::LaserProfile;

laser::Laser laser_on(std::uint32_t id, std::optional<std::string> dac) {
  laser::Laser l;
  l.id = id;
  l.name = "Laser " + std::to_string(id);
  l.dac = std::move(dac);
  return l;
}

std::shared_ptr<const FrameGraph> line_frame() {
  Stroke s;
  s.points = {PathPoint{-0.5f, 0, 0, 255, 0, 0}, PathPoint{0.5f, 0, 0, 255, 0, 0}};
  return std::make_shared<const FrameGraph>(FrameGraph{FrameSegment{s}});
}

laser::SharedLaserFrame frame_of(const OutputAction& a) { return std::get<SubmitFrame>(a).frame; }

std::string captured(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

TEST(FrameCache, HitsMissesAndReplacement) {
  FrameCache cache(64);
  const FrameCacheKey key{"dac", 1, 1, 7, 3, brightness_key(0.8f)};
  EXPECT_FALSE(cache.get(key));
  const auto frame = std::make_shared<const laser::LaserFrame>();
  cache.insert(key, frame);
  EXPECT_EQ(*cache.get(key), frame);
  EXPECT_EQ(cache.hits(), 1u);
  EXPECT_EQ(cache.misses(), 1u);

  EXPECT_EQ(brightness_key(0.8f), brightness_key(0.8004f));
  EXPECT_NE(brightness_key(0.8f), brightness_key(0.8006f));
  EXPECT_EQ(brightness_key(70.0f), 65535);

  // A new source epoch replaces the superseded entry; other lasers stay.
  FrameCacheKey other = key;
  other.laser = 4;
  cache.insert(other, frame);
  FrameCacheKey newer = key;
  newer.source_epoch = 2;
  cache.insert(newer, frame);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_FALSE(cache.get(key));
  EXPECT_TRUE(cache.get(other));

  // The 65th distinct entry flushes all 64.
  FrameCache full(64);
  for (std::uint64_t i = 0; i < 64; ++i) full.insert(FrameCacheKey{"d", 0, 0, i, 1, 0}, frame);
  EXPECT_EQ(full.size(), 64u);
  full.insert(FrameCacheKey{"d", 0, 0, 99, 1, 0}, frame);
  EXPECT_EQ(full.size(), 1u);

  EXPECT_EQ(captured([&] { full.invalidate_laser(42); }), "");
}

TEST(OutputCoordinator, StateAndEpochs) {
  OutputCoordinator c;
  EXPECT_FALSE(c.blackout());
  EXPECT_EQ(c.output_brightness(), 1.0f);
  EXPECT_EQ(c.test_pattern(), test_pattern::TestPattern::IldaTest);
  EXPECT_TRUE(c.test_mode_lasers().empty());
  EXPECT_EQ(c.frame_cache().max_entries(), 64u);

  c.bump_clip_epoch(9);
  EXPECT_EQ(c.epochs().clip_epoch(9), 1u);
  c.bump_clip_epoch(9);
  EXPECT_EQ(c.epochs().clip_epoch(9), 2u);
  c.remove_clip_epoch(9);
  EXPECT_EQ(c.epochs().clip_epoch(9), 0u);

  c.set_test_mode(3, true);
  c.set_test_mode(3, true);
  EXPECT_EQ(*c.test_mode_cache(), std::vector<std::uint32_t>{3});
  const auto held = c.test_mode_cache();
  c.clear_all_test_modes();
  EXPECT_TRUE(c.test_mode_cache()->empty());
  EXPECT_EQ(held->size(), 1u);

  c.set_output_brightness(3.0f);
  EXPECT_EQ(c.output_brightness(), 1.0f);
  EXPECT_NE(captured([&] { c.set_blackout(true); }).find("Blackout set to true"), std::string::npos);
  EXPECT_NE(captured([&] { c.set_blackout(true); }).find("Blackout set to true"), std::string::npos);
}

class OutputActions : public ::testing::Test {
 protected:
  std::vector<OutputAction> tick() {
    return c.prepare_output_actions(frames, lasers, clips, brightness, profiles, c.blackout());
  }
  OutputCoordinator c;
  std::vector<laser::Laser> lasers;
  LaserFrames frames;
  LaserClips clips;
  LaserBrightness brightness;
  std::vector<LaserProfile> profiles;
};

TEST_F(OutputActions, OneActiveLaserPerDac) {
  lasers = {laser_on(1, "dac:a"), laser_on(2, "dac:a"), laser_on(3, std::nullopt)};
  // Neither has content: the first one is parked.
  std::vector<OutputAction> actions = tick();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(std::get<SubmitPark>(actions[0]).laser_id, 1u);
  // Only the second has a clip: it drives the DAC.
  clips[2] = 11;
  frames[2] = line_frame();
  actions = tick();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(std::get<SubmitFrame>(actions[0]).laser_id, 2u);
  EXPECT_EQ(std::get<SubmitFrame>(actions[0]).dac, "dac:a");
  EXPECT_EQ(c.prepared_frames().at(2), frame_of(actions[0]));
}

TEST_F(OutputActions, ParkingRules) {
  lasers = {laser_on(1, "dac:a"), laser_on(2, "dac:b")};
  clips[1] = 5;
  frames[1] = line_frame();
  c.set_test_mode(2, true);
  c.set_blackout(true);
  for (const OutputAction& a : tick()) EXPECT_TRUE(std::holds_alternative<SubmitPark>(a));
  c.set_blackout(false);
  brightness[1] = 0.0f;
  const auto actions = tick();
  EXPECT_TRUE(std::holds_alternative<SubmitPark>(actions[0]));
  EXPECT_TRUE(std::holds_alternative<SubmitFrame>(actions[1]));
  c.set_output_brightness(0.0f);
  for (const OutputAction& a : tick()) EXPECT_TRUE(std::holds_alternative<SubmitPark>(a));
}

TEST_F(OutputActions, FramesFromClipsTestModeAndCache) {
  LaserProfile p;
  p.id = 4;
  p.pps = 20000;
  profiles = {p};
  lasers = {laser_on(1, "dac:a")};
  lasers[0].laser_profile_id = 4;
  clips[1] = 5;

  // A clip without a rendered frame: 100 blanked points at the profile's rate.
  laser::SharedLaserFrame blank = frame_of(tick()[0]);
  EXPECT_EQ(blank->size(), 100u);
  EXPECT_EQ(blank->pps, 20000u);

  // The same frame on consecutive ticks: converted once, then shared.
  frames[1] = line_frame();
  const laser::SharedLaserFrame first = frame_of(tick()[0]);
  EXPECT_EQ(frame_of(tick()[0]), first);
  EXPECT_EQ(c.frame_cache().hits(), 1u);
  EXPECT_EQ(std::get<SubmitFrame>(tick()[0]).peak_velocity, 600.0f);
  c.bump_clip_epoch(5);
  EXPECT_NE(frame_of(tick()[0]), first);
  c.cache_bypass_lasers().insert(1);
  EXPECT_NE(frame_of(tick()[0]), frame_of(tick()[0]));
  c.cache_bypass_lasers().clear();

  // A laser epoch bump drops the laser's cached frames.
  EXPECT_GT(c.frame_cache().size(), 0u);
  c.bump_laser_epoch(1);
  EXPECT_EQ(c.frame_cache().size(), 0u);

  // One authored run: converted as authored, neither padded nor cached.
  FrameSegment::Authored run{
      {AuthoredPoint{0, 0, 255, 0, 0, false}, AuthoredPoint{0.1f, 0, 255, 0, 0, false}}};
  frames[1] = std::make_shared<const FrameGraph>(FrameGraph{FrameSegment{run}});
  EXPECT_EQ(frame_of(tick()[0])->size(), 2u);
  EXPECT_EQ(c.frame_cache().size(), 0u);

  // Test mode takes precedence over the clip and draws the pattern in its own order.
  c.set_test_mode(1, true);
  c.set_test_pattern(test_pattern::TestPattern::CornerDots);
  const laser::SharedLaserFrame pattern = frame_of(tick()[0]);
  LaserProfile unordered = p;
  unordered.optimize_path_order = false;
  unordered.allow_path_reversal = false;
  ScannerScratch scratch;
  const laser::LaserFrame expected = convert_frame_graph_for_laser_with_state(
      test_pattern::frame_graph(test_pattern::TestPattern::CornerDots), lasers[0], &unordered,
      TransitionSettings::from_profile(unordered), scratch, 1.0f);
  EXPECT_EQ(*pattern->points, *expected.points);
}

TEST_F(OutputActions, CacheClearLogsItsStatistics) {
  lasers = {laser_on(1, "dac:a")};
  clips[1] = 5;
  frames[1] = line_frame();
  EXPECT_EQ(captured([&] { c.clear_frame_cache(); }), "");
  tick();
  tick();
  log::set_filter("info,quorvexia_engine::pipeline::frame_cache=debug");
  const std::string out = captured([&] { c.clear_frame_cache(); });
  log::set_filter("info");
  EXPECT_NE(out.find("Frame cache cleared (1 entries). Stats: 1 hits, 1 misses"), std::string::npos) << out;
  EXPECT_EQ(c.frame_cache().hits(), 1u);
}

}  // namespace pipeline_output_test
}  // namespace quorvexia::engine::pipeline
