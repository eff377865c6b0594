// The output stage of a tick on fakes: flattening, live image mailboxes and
// black images, DAC actions, the overload list, live raster sessions and
// their invalidation, output level and opacity, PONK frames.
#include <gtest/gtest.h>

#include <random>

#include "engine/frame/authored.hpp"
#include "engine/frame/path_order.hpp"

#include "engine/pipeline/output/conversion/conversion.hpp"
#include "runtime/pipeline/output/tick_output.hpp"
#include "runtime/pipeline/render/flatten.hpp"
#include "support/output_fakes.hpp"

namespace tick_output_test {

namespace engine = quorvexia::engine;
namespace output = quorvexia::runtime::output;
using engine::FrameSegment;
using engine::PathPoint;
using engine::Stroke;
using engine::vectorizer::Point;
using quorvexia::dac::Instant;
using quorvexia::runtime::testing::FakeBroker;
using quorvexia::runtime::testing::FakeNdiSenders;
using quorvexia::runtime::testing::FakePonk;
using quorvexia::runtime::testing::OutputDacs;
using quorvexia::runtime::testing::ScriptedClips;
using quorvexia::runtime::tick_render::flatten_segments_to_point_frame;

FrameSegment stroke(int n, float x0, std::uint8_t c = 200) {
  Stroke s;
  for (int i = 0; i < n; ++i) s.points.push_back(PathPoint{x0 + 0.1f * i, 0.2f, 0.5f, c, c, c});
  return FrameSegment{s};
}

Point lit(float x, float y, std::uint8_t c) { return Point{1, c, c, c, x, y, 0}; }
Point blank(float x, float y) { return Point{0, 0, 0, 0, x, y, 1}; }

TEST(Flatten, StrokesGetOneBlankPointOnEachSideOfAJump) {
  const auto three_four = flatten_segments_to_point_frame(std::vector{stroke(3, 0.0f), stroke(4, -0.5f)});
  ASSERT_EQ(three_four.points().size(), 9u);
  EXPECT_EQ(three_four.points()[2], lit(0.2f, 0.2f, 200));
  EXPECT_EQ(three_four.points()[3], blank(0.2f, 0.2f));
  EXPECT_EQ(three_four.points()[4], blank(-0.5f, 0.2f));
  EXPECT_EQ(three_four.points()[5], lit(-0.5f, 0.2f, 200));

  EXPECT_TRUE(flatten_segments_to_point_frame({}).points().empty());
  const auto five = flatten_segments_to_point_frame(std::vector{stroke(5, 0.0f, 0)});
  ASSERT_EQ(five.points().size(), 5u);
  EXPECT_EQ(five.points()[0], lit(0.0f, 0.2f, 0)) << "black keeps a present colour";

  const FrameSegment point{FrameSegment::Point{0.3f, -0.3f, 1, 2, 3}};
  const auto around = flatten_segments_to_point_frame(std::vector{stroke(2, 0.0f), point, stroke(2, 0.5f)});
  ASSERT_EQ(around.points().size(), 3u + 3u + 3u);
  EXPECT_EQ(around.points()[3], blank(0.3f, -0.3f));
  EXPECT_EQ(around.points()[4], (Point{1, 1, 2, 3, 0.3f, -0.3f, 0}));
  EXPECT_EQ(around.points()[5], blank(0.3f, -0.3f));

  const auto trailing_empty = flatten_segments_to_point_frame(std::vector{stroke(2, 0.0f), stroke(0, 0.0f)});
  ASSERT_EQ(trailing_empty.points().size(), 3u);
  EXPECT_EQ(trailing_empty.points()[2], blank(0.1f, 0.2f));
}

// Mixed frames (empty strokes first, between and last; points; authored
// runs with blanked points) written into one reused list give what the
// frame layer's flattener gives for the strokes the segments stand for.
TEST(Flatten, IntoAReusedListMatchesTheFrameLayersFlattener) {
  std::mt19937 rng(7);
  std::vector<Point> reused(50, blank(9.0f, 9.0f));
  for (int round = 0; round < 300; ++round) {
    std::vector<FrameSegment> frame;
    std::vector<Stroke> strokes;
    const int segments = static_cast<int>(rng() % 7);
    for (int k = 0; k < segments; ++k) {
      const float x0 = static_cast<float>(rng() % 100) / 100.0f;
      const auto c = static_cast<std::uint8_t>(rng());
      switch (rng() % 3) {
        case 0: {
          FrameSegment s = stroke(static_cast<int>(rng() % 4), x0, c);
          strokes.push_back(std::get<Stroke>(s.value));
          frame.push_back(std::move(s));
          break;
        }
        case 1:
          frame.push_back(FrameSegment{FrameSegment::Point{x0, -x0, c, 1, 2}});
          strokes.push_back(Stroke{{PathPoint{x0, -x0, 0.0f, c, 1, 2}}, false, false});
          break;
        default: {
          FrameSegment::Authored run;
          for (int i = static_cast<int>(rng() % 6); i > 0; --i)
            run.points.push_back(engine::AuthoredPoint{x0 + 0.01f * i, 0.1f, c, c, 3, rng() % 3 == 0});
          for (Stroke& s : engine::convert_authored_to_path_frame(run.points)) strokes.push_back(std::move(s));
          frame.push_back(FrameSegment{std::move(run)});
        }
      }
    }
    std::vector<Point> expected;
    for (const engine::FlatPoint& f : engine::flatten_paths_with_blanking(strokes)) {
      Point p = Point::at(f.x, f.y);
      if (f.colour) p = Point{1, f.colour->r, f.colour->g, f.colour->b, f.x, f.y, 0};
      p.blank = f.blank ? 1 : 0;
      expected.push_back(p);
    }
    quorvexia::runtime::tick_render::flatten_segments_into(frame, reused);
    ASSERT_EQ(reused, expected) << "round " << round;
  }
}

output::LivePixels pixels(std::uint64_t sequence) {
  return output::LivePixels{std::make_shared<const std::vector<std::uint8_t>>(4, std::uint8_t(sequence)),
                            sequence, 1, 1};
}

TEST(LivePublishing, NewerImagesWinAndStoppedSendersLeaveThePool) {
  FakeNdiSenders ndi;
  ndi.update_laser(1, "L1", true, 1, 1, 60);
  output::LivePublisher publisher;
  publisher.publish_pixels(ndi, 1, pixels(5), output::LiveImageSource::Rasterized);
  publisher.publish_pixels(ndi, 1, pixels(3), output::LiveImageSource::Rasterized);
  EXPECT_EQ(ndi.held(1)->sequence, 5u);
  publisher.publish_pixels(ndi, 1, pixels(5), output::LiveImageSource::Black);
  EXPECT_EQ(ndi.held(1)->image.pixels->front(), 5) << "an equal sequence is taken";
  EXPECT_TRUE(ndi.mailboxes.at(1)->wakeups().try_receive().has_value());

  publisher.publish_pixels(ndi, 2, pixels(9), output::LiveImageSource::Rasterized);  // no sender: dropped
  ndi.mailboxes.at(1)->close();
  publisher.publish_pixels(ndi, 1, pixels(7), output::LiveImageSource::Rasterized);
  EXPECT_EQ(ndi.removed, std::vector<std::uint32_t>{1});
}

TEST(LivePublishing, BlackImagesAreCachedPerSize) {
  output::LivePublisher publisher;
  const auto a = publisher.black_image(4, 2);
  ASSERT_EQ(a->size(), 32u);
  EXPECT_EQ((*a)[0], 0);
  EXPECT_EQ((*a)[3], 255);
  EXPECT_EQ(publisher.black_image(4, 2), a);
  EXPECT_NE(publisher.black_image(2, 4), a);
  EXPECT_TRUE(publisher.black_image(0, 1080)->empty());
  EXPECT_TRUE(publisher.black_image(1080, 0)->empty());
  EXPECT_EQ(publisher.black_image(65536, 65536), nullptr) << "more bytes than 32 bits count";

  // Without a broker session black carries sequence 0 and loses to a newer image.
  FakeNdiSenders ndi;
  FakeBroker broker;
  ndi.update_laser(1, "L1", true, 1, 1, 60);
  publisher.publish_pixels(ndi, 1, pixels(8), output::LiveImageSource::Rasterized);
  const std::vector<std::uint32_t> consumers{1};
  publisher.publish_black(ndi, broker, output::LiveRasterKey{1, 1, 1, {}}, consumers);
  EXPECT_EQ(ndi.held(1)->sequence, 8u);
}

TEST(SubmitActions, FramesGoToConnectedDacsAsCopies) {
  OutputDacs dacs;
  dacs.connected = {"virtual:1"};
  auto frame = std::make_shared<const engine::laser::LaserFrame>(
      engine::laser::LaserFrame::make(30000, engine::LaserPoints(10)));
  std::vector<engine::pipeline::OutputAction> actions{
      engine::pipeline::SubmitFrame{"virtual:1", frame, 1, {}, 600.0f},
      engine::pipeline::SubmitFrame{"virtual:2", frame, 2, {}, 600.0f},
      engine::pipeline::SubmitPark{"virtual:1", 1},
      engine::pipeline::SubmitPark{"virtual:3", 3},
  };
  const auto output_dacs = output::submit_actions(std::move(actions), dacs);
  EXPECT_EQ(output_dacs, std::vector<std::string>{"virtual:1"});
  ASSERT_EQ(dacs.frames.size(), 1u);
  EXPECT_EQ(dacs.frames[0].second.size(), 100u) << "the DAC padded its copy";
  EXPECT_EQ(frame->size(), 10u) << "the other holder keeps its frame";
  EXPECT_EQ(dacs.parks, std::vector<std::string>{"virtual:1"});
}

// A stage with two lasers on one DAC each, NDI and PONK on.
struct StageRig {
  StageRig() {
    for (std::uint32_t id : {1u, 2u}) {
      engine::laser::Laser laser;
      laser.id = id;
      laser.name = "L" + std::to_string(id);
      laser.dac = "virtual:" + std::to_string(id);
      laser.ndi.enabled = true;
      laser.ndi.resolution = {64, 32};
      laser.ponk.enabled = true;
      lasers.push_back(laser);
    }
  }
  void tick(Instant now) {
    output::OutputTickInput in{laser_frames, routing, opacity,  live_frames, stats,
                               transitions,  lasers,  profiles, clips,       60};
    output::OutputDevices devices{coordinator, dacs, broker, ndi, ponk};
    stage.tick_submit_output(in, devices, now);
  }
  void show(std::uint32_t laser, std::uint64_t clip) {
    routing[laser] = clip;
    auto frame =
        std::make_shared<const engine::FrameGraph>(engine::FrameGraph{stroke(3, 0.0f), stroke(2, 0.5f)});
    laser_frames[laser] = frame;
    live_frames[laser] = flatten_segments_to_point_frame(*frame);
  }

  std::vector<engine::laser::Laser> lasers;
  std::vector<engine::laser_profile::LaserProfile> profiles;
  engine::pipeline::LaserFrames laser_frames;
  engine::pipeline::LaserClips routing;
  engine::pipeline::LaserBrightness opacity;
  output::LivePointFrames live_frames;
  output::TraversalStatsMap stats;
  std::unordered_set<std::uint32_t> transitions;
  ScriptedClips clips;
  engine::pipeline::OutputCoordinator coordinator;
  OutputDacs dacs;
  FakeBroker broker;
  FakeNdiSenders ndi;
  FakePonk ponk;
  output::OutputStage stage;
  Instant t0 = Instant(std::chrono::hours(2));
};

TEST(OutputStage, AnOverloadedLaserStaysListedForOneSecondInOneSharedList) {
  StageRig rig;
  rig.stats[2] = std::make_shared<const output::TraversalStats>(output::TraversalStats{3});
  rig.tick(rig.t0);
  const auto listed = rig.stage.overloaded_lasers();
  EXPECT_EQ(*listed, std::vector<std::uint32_t>{2});
  rig.stats.clear();
  for (auto at : {std::chrono::milliseconds(16), std::chrono::milliseconds(999)}) {
    rig.tick(rig.t0 + at);
    EXPECT_EQ(rig.stage.overloaded_lasers(), listed) << "the same shared list while nothing changes";
  }
  rig.tick(rig.t0 + std::chrono::seconds(1));
  EXPECT_TRUE(rig.stage.overloaded_lasers()->empty());
}

TEST(OutputStage, TheFrameEachDacTookIsMeasuredAndPublishedWhenItChanges) {
  StageRig rig;
  rig.dacs.connected = {"virtual:1"};
  rig.show(1, 7);
  rig.show(2, 7);  // its DAC is not connected: nothing presented
  rig.tick(rig.t0);
  const auto frames = rig.stage.presented_frames();
  ASSERT_EQ(frames->size(), 1u);
  ASSERT_EQ(rig.dacs.frames.size(), 1u);
  const engine::laser::LaserFrame& taken = rig.dacs.frames[0].second;
  const auto& p = frames->at(1);
  EXPECT_EQ(p.points, taken.unpadded_len.value_or(taken.size())) << "measured before the DAC padded it";
  EXPECT_EQ(p.pps, taken.pps);
  EXPECT_GT(p.points_presented, 0u);
  ASSERT_TRUE(p.optical_fps);
  EXPECT_FLOAT_EQ(*p.optical_fps, static_cast<float>(p.pps) / static_cast<float>(p.points_presented));

  rig.tick(rig.t0 + std::chrono::milliseconds(16));
  EXPECT_EQ(rig.stage.presented_frames(), frames) << "the same shared map while nothing changes";

  rig.lasers.erase(rig.lasers.begin());
  rig.tick(rig.t0 + std::chrono::milliseconds(32));
  EXPECT_TRUE(rig.stage.presented_frames()->empty()) << "a removed laser keeps no frame";
}

TEST(OutputStage, LevelAndOpacityScaleLiveAndPonkColours) {
  StageRig rig;
  rig.show(1, 7);
  rig.coordinator.set_output_brightness(0.5f);
  rig.opacity[1] = 0.5f;
  rig.tick(rig.t0);

  ASSERT_EQ(rig.broker.submitted.size(), 1u);
  EXPECT_EQ(rig.broker.submitted[0].second.points()[0].r, 50) << "200 × 0.25";
  const auto& profile = engine::laser_profile::resolve_profile(std::nullopt, rig.profiles);
  const auto expected =
      engine::pipeline::prepare_path_geometry_for_laser(*rig.laser_frames[1], rig.lasers[0], profile, 0.25f);
  ASSERT_EQ(rig.ponk.sent.size(), 2u);
  EXPECT_EQ(rig.ponk.sent[0].second, expected);
  EXPECT_TRUE(rig.ponk.sent[1].second.empty()) << "laser 2 has no routed clip";

  // Level 0: empty PONK frames and black live images.
  rig.coordinator.set_output_brightness(0.0f);
  rig.ponk.sent.clear();
  rig.tick(rig.t0 + std::chrono::milliseconds(16));
  EXPECT_EQ(rig.broker.submitted.size(), 1u) << "nothing more rasterised";
  ASSERT_EQ(rig.ponk.sent.size(), 2u);
  EXPECT_TRUE(rig.ponk.sent[0].second.empty());
  const auto held = rig.ndi.held(1);
  ASSERT_TRUE(held->image.pixels);
  EXPECT_EQ(held->image.pixels->size(), 64u * 32u * 4u);
  EXPECT_EQ((*held->image.pixels)[3], 255);
  EXPECT_TRUE(rig.stage.is_black(rig.stage.live_raster_mappings().at(1)));
}

TEST(OutputStage, BlackoutResetsAKeysSessionOnceAndSendsBlackEveryTick) {
  StageRig rig;
  rig.show(1, 7);
  rig.coordinator.set_blackout(true);
  for (int i = 0; i < 3; ++i) rig.tick(rig.t0 + std::chrono::milliseconds(16 * i));
  EXPECT_EQ(std::count(rig.broker.log.begin(), rig.broker.log.end(), "reset 1"), 1);
  EXPECT_TRUE(rig.broker.submitted.empty());
  EXPECT_EQ(rig.ndi.held(1)->image.width, 64u);
}

TEST(OutputStage, SessionsFollowTheLasersNdiSettings) {
  StageRig rig;
  rig.tick(rig.t0);
  EXPECT_EQ(rig.broker.sessions.size(), 2u);
  rig.broker.log.clear();
  rig.lasers[0].ndi.resolution = {128, 32};
  rig.tick(rig.t0 + std::chrono::milliseconds(16));
  EXPECT_EQ(rig.broker.log[0], "release 1 64");
  EXPECT_EQ(rig.broker.log[1], "drop 1 64");
  EXPECT_EQ(rig.broker.log[2], "acquire 1 128");

  // No lasers: every session released, both pools stop all their senders.
  rig.lasers.clear();
  rig.tick(rig.t0 + std::chrono::milliseconds(32));
  EXPECT_TRUE(rig.broker.sessions.empty());
  EXPECT_TRUE(rig.stage.laser_ids().empty());
  EXPECT_TRUE(rig.ndi.cleanups.back().empty());
  EXPECT_TRUE(rig.ponk.cleanups.back().empty());
}

TEST(OutputStage, RoutingAndLoopsStartRasterSessionsOver) {
  StageRig rig;
  rig.show(1, 7);
  rig.clips.revisions[7] = 1;
  rig.clips.loops[7] = 0;
  rig.tick(rig.t0);
  EXPECT_EQ(rig.broker.invalidations, 1) << "the first routing differs from the empty snapshot";
  EXPECT_EQ(rig.coordinator.epochs().clip_epoch(7), 1u);

  rig.tick(rig.t0 + std::chrono::milliseconds(16));
  EXPECT_EQ(rig.broker.invalidations, 1);
  rig.clips.revisions[7] = 2;
  rig.tick(rig.t0 + std::chrono::milliseconds(32));
  EXPECT_EQ(rig.broker.invalidations, 1) << "a new revision only bumps the clip's epoch";
  EXPECT_EQ(rig.coordinator.epochs().clip_epoch(7), 2u);
  rig.clips.loops[7] = 1;
  rig.tick(rig.t0 + std::chrono::milliseconds(48));
  EXPECT_EQ(rig.broker.invalidations, 2) << "the clip's video looped";

  rig.show(2, 8);  // a clip that plays for the first time: only the routing change counts
  rig.clips.loops[8] = 5;
  rig.tick(rig.t0 + std::chrono::milliseconds(64));
  EXPECT_EQ(rig.broker.invalidations, 3);
  rig.tick(rig.t0 + std::chrono::milliseconds(80));
  EXPECT_EQ(rig.broker.invalidations, 3);
}

TEST(OutputStage, ALiveRasterRefusalDisconnectsTheBrokerAndOutputGoesOn) {
  StageRig rig;
  rig.show(1, 7);
  rig.dacs.connected = {"virtual:1"};
  rig.broker.refuse = true;
  rig.tick(rig.t0);
  EXPECT_EQ(rig.broker.disconnects, 1);
  EXPECT_EQ(rig.dacs.frames.size(), 1u);
  EXPECT_EQ(rig.ponk.sent.size(), 2u);
}

}  // namespace tick_output_test
