// Frame submission: padding, the point-rate guard, newest frame winning,
// park frames and the travel timing the session's transition reads.
#include <gtest/gtest.h>

#include "engine/pipeline/transitions.hpp"
#include "runtime/dac/submission.hpp"
#include "support/fake_session.hpp"
#include "support/manager_rig.hpp"

namespace quorvexia::runtime::dac {
namespace submission_test {

using engine::laser::LaserFrame;
using testing::fake_entry;
using testing::manager_rig;

LaserPoint lit(float x, float y) { return LaserPoint{x, y, 65535, 0, 0, 65535}; }

engine::SharedLaserPoints pending(DacManager& manager, const std::string& id) {
  auto entry = manager.entry_with_id_for_name(id);
  return entry ? entry->second->session.pending_frame->take() : nullptr;
}

TEST(FrameSubmission, PadsShortFramesAndLeavesOthersAlone) {
  auto rig = manager_rig();
  rig.manager->insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1"));
  DacManager& m = *rig.manager;

  EXPECT_TRUE(m.submit_frame("virtual:1", LaserFrame::make(30000, {lit(0.25f, -0.5f)}), {}, {}));
  auto one = pending(m, "virtual:1");
  ASSERT_EQ(one->size(), 100u);
  EXPECT_EQ((*one)[0], lit(0.25f, -0.5f));
  for (std::size_t i = 1; i < 100; ++i) EXPECT_EQ((*one)[i], LaserPoint::blank_at(0.25f, -0.5f));

  EXPECT_TRUE(m.submit_frame("virtual:1", LaserFrame::make(30000, {}), {}, {}));
  EXPECT_TRUE(pending(m, "virtual:1")->empty());

  engine::LaserPoints long_frame(150, lit(0.1f, 0.1f));
  EXPECT_TRUE(m.submit_frame("virtual:1", LaserFrame::make(30000, long_frame), {}, {}));
  EXPECT_EQ(*pending(m, "virtual:1"), long_frame);

  // Newest frame wins: the first of two submissions is never played.
  m.submit_frame("virtual:1", LaserFrame::make(30000, engine::LaserPoints(120, lit(0.0f, 0.0f))), {}, {});
  m.submit_frame("virtual:1", LaserFrame::make(30000, engine::LaserPoints(130, lit(0.0f, 0.0f))), {}, {});
  EXPECT_EQ(pending(m, "virtual:1")->size(), 130u);
  EXPECT_EQ(pending(m, "virtual:1"), nullptr);

  EXPECT_FALSE(m.submit_frame("virtual:9", LaserFrame::make(30000, long_frame), {}, {}));
}

TEST(FrameSubmission, WrongRateParksCountsAndKeepsTravelCells) {
  auto rig = manager_rig();
  DacStreamParams params;
  params.park_x = 0.5f;
  params.park_y = -0.25f;
  rig.manager->insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1", params));
  DacManager& m = *rig.manager;
  DacEntry& entry = *m.entry_with_id_for_name("virtual:1")->second;

  const TravelDwells dwells{1, 2, 3, 4};
  const TravelProfile travel{123.0f};
  EXPECT_FALSE(m.submit_frame("virtual:1", LaserFrame::make(20000, {lit(0, 0)}), dwells, travel));
  EXPECT_EQ(entry.observer->pps_mismatch_parks.load(), 1u);
  auto park = pending(m, "virtual:1");
  ASSERT_EQ(park->size(), 100u);
  for (const LaserPoint& p : *park) EXPECT_EQ(p, LaserPoint::blank_at(0.5f, -0.25f));
  const auto initial = entry.travel->load();
  EXPECT_EQ(*initial, TravelTiming{});

  // At the right rate the travel timing is stored before the frame goes out,
  // as a new copy only when it changed.
  EXPECT_TRUE(m.submit_frame("virtual:1", LaserFrame::make(30000, {lit(0, 0)}), dwells, travel));
  const auto stored = entry.travel->load();
  EXPECT_EQ(*stored, (TravelTiming{dwells, travel}));
  EXPECT_EQ(*initial, TravelTiming{});  // a reader's copy never changes
  EXPECT_TRUE(m.submit_frame("virtual:1", LaserFrame::make(30000, {lit(0, 0)}), dwells, travel));
  EXPECT_EQ(entry.travel->load(), stored);
}

TEST(FrameSubmission, DisconnectedSessionStillGetsTheFrame) {
  auto rig = manager_rig();
  rig.manager->insert_entry("virtual:1", fake_entry("virtual:1", "Virtual DAC 1", {}, /*connected=*/false));
  EXPECT_FALSE(rig.manager->submit_frame("virtual:1", LaserFrame::make(30000, {lit(0, 0)}), {}, {}));
  EXPECT_EQ(pending(*rig.manager, "virtual:1")->size(), 100u);
}

TEST(FrameSubmission, StopOutputParksOnlyAnUnambiguousName) {
  auto rig = manager_rig();
  DacManager& m = *rig.manager;
  m.insert_entry("virtual:1", fake_entry("virtual:1", "Twin"));
  m.insert_entry("virtual:2", fake_entry("virtual:2", "Twin"));
  m.insert_entry("virtual:3", fake_entry("virtual:3", "Solo"));
  m.stop_output("Twin");
  EXPECT_EQ(pending(m, "virtual:1"), nullptr);
  EXPECT_EQ(pending(m, "virtual:2"), nullptr);
  m.stop_output("Solo");
  EXPECT_EQ(pending(m, "virtual:3")->size(), 100u);
  m.stop_output("nobody");
}

TEST(FrameSubmission, TransitionReadsTheNewestTiming) {
  auto travel = make_travel_cell();
  auto transition = transition_fn_for_session(travel);
  const LaserPoint from = lit(-0.8f, 0.0f);
  const LaserPoint to = lit(0.8f, 0.3f);
  EXPECT_EQ(transition(from, to, 30000),
            engine::pipeline::transition_plan(from, to, TravelDwells{100, 0, 600, 65}, 600.0f, 30000));
  travel->store(std::make_shared<const TravelTiming>(TravelTiming{{10, 20, 30, 40}, {50.0f}}));
  EXPECT_EQ(transition(from, to, 30000),
            engine::pipeline::transition_plan(from, to, TravelDwells{10, 20, 30, 40}, 50.0f, 30000));
}

}  // namespace submission_test
}  // namespace quorvexia::runtime::dac
