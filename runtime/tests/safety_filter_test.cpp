// The safety output filter: the passes it runs, the once-per-condition log
// lines, the capture tap and the show-loop watchdog.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "runtime/dac/connection/safety.hpp"
#include "support/fake_session.hpp"
#include "support/log_capture.hpp"
#include "support/manual_clock.hpp"

namespace quorvexia::runtime::dac {
namespace safety_filter_test {

using namespace std::chrono_literals;
using quorvexia::dac::FilterResetReason;
using quorvexia::dac::OutputFilterContext;
using testing::LogCapture;
using testing::ManualClock;

LaserPoint lit(float x, float y) { return LaserPoint{x, y, 40000, 40000, 40000, 65535}; }

SafetyFilterSettings settings_for(std::string name) {
  SafetyFilterSettings s;
  s.dac_name = std::move(name);
  s.motion_limits = std::make_shared<engine::pipeline::SharedMotionLimits>(16);
  s.park_position = std::make_shared<ParkPositionCell>(std::pair{0.0f, 0.0f});
  return s;
}

// Lit points jumping between the two far corners.
std::vector<LaserPoint> jumping(std::size_t n) {
  std::vector<LaserPoint> points;
  for (std::size_t i = 0; i < n; ++i) points.push_back(i % 2 ? lit(-0.9f, -0.9f) : lit(0.9f, 0.9f));
  return points;
}

// Lit points sweeping a wide circle: nothing to limit, dim or blank.
std::vector<LaserPoint> circle(std::size_t n) {
  std::vector<LaserPoint> points;
  for (std::size_t i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    points.push_back(lit(0.5f * std::cos(a), 0.5f * std::sin(a)));
  }
  return points;
}

TEST(SafetyFilter, MotionLimitingIsLoggedOnceWhenItBeginsAndEnds) {
  QuorvexiaOutputFilter filter(settings_for("virtual:1"));
  LogCapture log;
  for (int i = 0; i < 50; ++i) {
    auto points = jumping(200);
    filter.filter(points, OutputFilterContext{30000});
    for (std::size_t k = 1; k < points.size(); ++k) {
      EXPECT_LE(std::abs(points[k].x - points[k - 1].x), 0.125f + 1e-6f);
    }
  }
  for (int i = 0; i < 3; ++i) {
    auto points = circle(600);
    filter.filter(points, OutputFilterContext{30000});
  }
  EXPECT_EQ(log.count("DAC 'virtual:1': motion safety slew-limiting active ("), 1u);
  EXPECT_EQ(log.count("DAC 'virtual:1': motion safety slew-limiting resolved"), 1u);

  // An empty call changes nothing and logs nothing.
  const std::size_t lines = log.lines().size();
  std::vector<LaserPoint> none;
  filter.filter(none, OutputFilterContext{30000});
  EXPECT_EQ(log.lines().size(), lines);
}

TEST(SafetyFilter, EnergySafetyBlanksAStandingBeamOnEveryKindOfDac) {
  // A sound-card laser is a real laser: the energy pass runs there too.
  EXPECT_FALSE(QuorvexiaOutputFilter::energy_safety_skipped);
  QuorvexiaOutputFilter filter(settings_for("avb:card:0"));
  LogCapture log;
  std::vector<LaserPoint> still(50, lit(0.2f, 0.2f));
  filter.filter(still, OutputFilterContext{30000});
  for (std::size_t i = 0; i < still.size(); ++i) {
    EXPECT_EQ(still[i].is_blank(), i >= 10) << i;  // the 11th repeat onwards
  }
  EXPECT_EQ(log.count("DAC 'avb:card:0': energy safety active (dwell_blanked: "), 1u);

  // After a reset a condition that persists is announced again.
  filter.reset(FilterResetReason::Arm);
  std::vector<LaserPoint> again(50, lit(0.2f, 0.2f));
  filter.filter(again, OutputFilterContext{30000});
  EXPECT_EQ(log.count("energy safety active"), 2u);
}

TEST(SafetyFilter, InvariantRepairsAreLoggedEveryTime) {
  auto settings = settings_for("virtual:1");
  settings.park_position->set({0.5f, -0.5f});
  QuorvexiaOutputFilter filter(std::move(settings));
  LogCapture log;
  for (int i = 0; i < 2; ++i) {
    // Points beyond the field's edge are held to it.
    std::vector<LaserPoint> points = circle(100);
    for (LaserPoint& p : points) p.x *= 3.0f;
    filter.filter(points, OutputFilterContext{30000});
    for (const LaserPoint& p : points) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
      EXPECT_LE(std::abs(p.x), 1.0f);
    }
  }
  EXPECT_EQ(log.count("DAC 'virtual:1': output invariants repaired"), 2u);
}

TEST(SafetyFilter, CapturesIntoTheObserverAndCountsWhatDidNotFit) {
  auto rings = std::make_shared<CaptureRings>();
  auto observer = OutputObserver::capturing("generic", rings);
  auto settings = settings_for("virtual:1");
  settings.tap.emplace(observer, rings);
  QuorvexiaOutputFilter filter(std::move(settings));

  auto points = jumping(100);
  filter.filter(points, OutputFilterContext{30000, true, true});
  ASSERT_EQ(rings->slices.size(), 1u);
  ASSERT_EQ(rings->points.size(), 100u);
  SliceMeta meta;
  rings->slices.pop(1, [&](const SliceMeta& m) { meta = m; });
  EXPECT_EQ(meta.seq, 1u);
  EXPECT_EQ(meta.point_count, 100u);
  EXPECT_EQ(meta.pps, 30000u);
  EXPECT_TRUE(meta.frame_swap);
  EXPECT_TRUE(meta.motion_violated);
  EXPECT_GT(meta.points_modified, 0u);
  EXPECT_GT(meta.max_smoother_displacement, 0.0f);
  EXPECT_FALSE(meta.energy_safety_skipped);
  std::vector<LaserPoint> captured;
  rings->points.pop(100, [&](const LaserPoint& p) { captured.push_back(p); });
  EXPECT_EQ(captured, points);

  // A call bigger than the free room is dropped and counted; the next
  // capture takes the next number, leaving a gap.
  std::vector<LaserPoint> huge(kObserverWindowPoints + 1, lit(0, 0));
  filter.filter(huge, OutputFilterContext{30000});
  EXPECT_EQ(observer->dropped_slices.load(), 1u);
  EXPECT_EQ(rings->slices.size(), 0u);
  auto small = circle(10);
  filter.filter(small, OutputFilterContext{30000});
  rings->slices.pop(1, [&](const SliceMeta& m) { meta = m; });
  EXPECT_EQ(meta.seq, 3u);
}

TEST(SafetyFilter, ASilentShowLoopBlanksAndDisarmsOnce) {
  ManualClock clock;
  auto heartbeat = std::make_shared<ShowHeartbeat>(clock);
  heartbeat->set_frame_period(std::chrono::milliseconds(1000));  // limit 3 s
  auto fake = testing::fake_session("virtual:1", "Virtual DAC 1");
  testing::keep_control_queue(std::move(fake.messages));
  DacArmingGate gate(fake.session.control);
  ASSERT_TRUE(gate.arm());
  auto settings = settings_for("virtual:1");
  settings.heartbeat = heartbeat;
  settings.gate = std::make_shared<GateCell>(std::optional<DacArmingGate>(gate));
  QuorvexiaOutputFilter filter(std::move(settings));
  LogCapture log;

  clock.advance(2900ms);
  auto points = circle(100);
  filter.filter(points, OutputFilterContext{30000});
  EXPECT_FALSE(points[10].is_blank());
  EXPECT_TRUE(fake.session.control.is_armed());

  clock.advance(200ms);
  for (int i = 0; i < 3; ++i) {
    points = circle(100);
    filter.filter(points, OutputFilterContext{30000});
    for (const LaserPoint& p : points) EXPECT_TRUE(p.is_blank());
  }
  EXPECT_FALSE(fake.session.control.is_armed());
  EXPECT_EQ(gate.arming_state("virtual:1").disarm_reason, DisarmReason::PipelinePanic);
  EXPECT_EQ(log.count("Disarming (reason: pipeline panic)"), 1u);

  // The show loop answers again: light flows once somebody arms.
  heartbeat->stamp();
  points = circle(100);
  filter.filter(points, OutputFilterContext{30000});
  EXPECT_FALSE(points[10].is_blank());
  EXPECT_FALSE(fake.session.control.is_armed());
}

}  // namespace safety_filter_test
}  // namespace quorvexia::runtime::dac
