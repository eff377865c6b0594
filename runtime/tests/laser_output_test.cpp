// The laser output report over scripted observers: which lasers and DACs
// can be reported on, the capture window the presented frame sets, the
// slices that describe the copied points, the frame figures, the sample,
// and the whole report's JSON; and the same report over a virtual DAC of
// the test show, through the state its pipeline publishes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "runtime/control/dispatch/laser_output.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/dac/connection/observer.hpp"
#include "runtime/dac/virtual_dac.hpp"
#include "runtime/pipeline/state/presented_frame.hpp"
#include "support/control_show.hpp"

namespace laser_output_test {

using namespace quorvexia::runtime;
using quorvexia::engine::LaserPoint;
namespace laser = quorvexia::engine::laser;
using Observers = std::unordered_map<std::string, std::shared_ptr<dac::OutputObserver>>;

// A virtual DAC's observer with the rings its safety filter's tap fills.
struct ScriptedObserver {
  std::shared_ptr<dac::CaptureRings> rings = std::make_shared<dac::CaptureRings>();
  std::shared_ptr<dac::OutputObserver> observer = dac::OutputObserver::capturing("helios", rings);

  // One filtered call: its points, then its record, as the tap pushes them.
  void emit(std::span<const LaserPoint> points, dac::SliceMeta meta = {}) {
    meta.point_count = static_cast<std::uint32_t>(points.size());
    if (meta.pps == 0) meta.pps = 30000;
    ASSERT_TRUE(rings->points.push(points));
    ASSERT_TRUE(rings->slices.push(meta));
  }
  // `n` lit points in slices of at most 4096, numbered from `seq`; point i
  // has x = i / 1e6, so the copy can be checked for which points it holds.
  void emit_numbered(std::size_t n, std::uint64_t seq = 1) {
    std::vector<LaserPoint> chunk;
    for (std::size_t i = 0; i < n; ++i) {
      chunk.push_back(LaserPoint{static_cast<float>(i) * 1e-6f, 0.0f, 65535, 0, 0, 65535});
      if (chunk.size() == 4096 || i + 1 == n) {
        emit(chunk, dac::SliceMeta{.seq = seq++});
        chunk.clear();
      }
    }
  }
};

DacState listed(std::string name, quorvexia::dac::DacType type, bool connected) {
  DacState d;
  d.device.stable_id = std::move(name);
  d.device.dac_type = std::move(type);
  d.connected = connected;
  return d;
}
laser::Laser laser_on(std::uint32_t id, std::optional<std::string> dac) {
  laser::Laser l;
  l.id = id;
  l.dac = std::move(dac);
  return l;
}

// Laser 1 on the virtual DAC "virt"; 2 on the connected hardware DAC "hw";
// 3 on the disconnected virtual "off"; 4 without DAC; 5 on "unlisted", which
// has an observer but is not in the DAC list; 6 on "bare", listed and
// connected without an observer; 7 on "lower", a custom type "virtual".
struct Show {
  PipelineState state = PipelineState::make_default();
  ScriptedObserver virt, off, lower, unlisted;

  Show() {
    state.lasers = std::make_shared<const std::vector<laser::Laser>>(
        std::vector{laser_on(1, "virt"), laser_on(2, "hw"), laser_on(3, "off"), laser_on(4, std::nullopt),
                    laser_on(5, "unlisted"), laser_on(6, "bare"), laser_on(7, "lower")});
    state.dacs = std::make_shared<const std::vector<DacState>>(std::vector{
        listed("virt", dac::virtual_dac_type(), true),
        listed("hw", quorvexia::dac::DacType(quorvexia::dac::DacFamily::EtherDream), true),
        listed("off", dac::virtual_dac_type(), false), listed("bare", dac::virtual_dac_type(), true),
        listed("lower", quorvexia::dac::DacType::custom("virtual"), true)});
    state.dac_observers =
        std::make_shared<const Observers>(Observers{{"virt", virt.observer},
                                                    {"hw", std::make_shared<dac::OutputObserver>()},
                                                    {"off", off.observer},
                                                    {"unlisted", unlisted.observer},
                                                    {"lower", lower.observer}});
  }
  void present(std::uint32_t laser, PresentedFrame frame) {
    auto frames = state.presented_frames ? PresentedFrames(*state.presented_frames) : PresentedFrames();
    frames[laser] = frame;
    state.presented_frames = std::make_shared<const PresentedFrames>(std::move(frames));
  }
  LaserOutputReport report(std::uint32_t laser, std::uint64_t max_points = 0,
                           PointsSample sample = PointsSample::None) const {
    auto r = laser_output_report(state, laser, max_points, sample);
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    return r ? *r : LaserOutputReport{};
  }
};

PresentedFrame presented(std::uint64_t points_presented) {
  PresentedFrame f;
  f.points = points_presented;
  f.points_presented = points_presented;
  f.pps = 30000;
  f.optical_fps = 30000.0f / static_cast<float>(points_presented);
  return f;
}

TEST(LaserOutputReport, OnlyAConnectedVirtualDacsOutputCanBeReported) {
  const Show show;
  using Kind = LaserOutputError::Kind;
  const std::vector<std::tuple<std::uint32_t, Kind, std::string>> cases = {
      {99, Kind::LaserNotFound, "laser 99 not found"},
      {4, Kind::NoDacAssigned, "laser 4 has no DAC assigned"},
      {2, Kind::NotObservable, "DAC 'hw' is a hardware DAC; only virtual DACs' output is observable"},
      {3, Kind::NotObservable, "DAC 'off' is not connected"},
      {5, Kind::NotObservable, "DAC 'unlisted' is not connected"},
      {6, Kind::NotObservable, "DAC 'bare' is not connected"},
  };
  for (const auto& [laser, kind, message] : cases) {
    SCOPED_TRACE(laser);
    const auto r = laser_output_report(show.state, laser, 0, PointsSample::None);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), (LaserOutputError{kind, message}));
  }
  EXPECT_EQ(show.report(7).dac_kind, "custom");
  EXPECT_EQ(show.report(1).dac_kind, "virtual");
}

TEST(LaserOutputReport, AnEmptyCaptureReportsNeutralValuesInOrder) {
  Show show;
  show.state.dac_arming = std::make_shared<const std::vector<dac::DacArmingState>>(
      std::vector<dac::DacArmingState>{{"virt", std::nullopt, true, std::nullopt}});
  EXPECT_EQ(
      to_json_text(show.report(1)),
      R"({"laser_id":1,"dac":"virt","dac_kind":"virtual","armed":true,"pps":30000,"emulation":"helios",)"
      R"("captured":{"points":0,"slices":0,"span_ms":0.0,"dropped_slices":0,"first_seq":0,"last_seq":0,"slice_kind":null},)"
      R"("frame":{"exact":false,"points_presented":0,"frame_ms":null,"optical_fps":null,"optical_fps_status":null},)"
      R"("points":{"total":0,"lit":0,"blanked":0,"blanked_fraction":0.0,"dim_lit_under_5pct":0,"lit_but_black":0,)"
      R"("blanked_but_colored":0,"out_of_range":0},)"
      R"("motion":{"lit_speed_max":0.0,"lit_speed_p95":0.0,"lit_accel_max":0.0,"lit_accel_p99":0.0,)"
      R"("lit_accel_limit":4000000.0,"lit_accel_over_limit_points":0,"blank_jumps":0,"blank_jumps_per_sec":0.0,)"
      R"("color_cuts":0,"largest_blank_jump":0.0,"total_blank_travel":0.0,"max_blank_step":0.0,)"
      R"("max_blank_step_limit":0.02,"max_step":0.0,"max_step_limit":0.125,"max_static_lit_run":0,)"
      R"("max_static_lit_run_us":0.0},)"
      R"("safety":{"motion_violated":false,"velocity_limited":0,"dwell_blanked":0,"small_footprint":false,)"
      R"("invariants_repaired":false,"points_modified":0,"max_smoother_displacement":0.0,)"
      R"("energy_safety_skipped":false,"lit_footprint_diagonal":null},)"
      R"("overload":{"truncated_paths":0,"overloaded":false,"pps_mismatch_parks":0},)"
      R"("authored":{"points":0,"pps":30000},"points_sample":null})");

  // An observer without a reader yet: an empty capture, not a refusal.
  auto readerless = std::make_shared<dac::OutputObserver>();
  readerless->capture_enabled = true;
  show.state.dac_observers = std::make_shared<const Observers>(Observers{{"virt", readerless}});
  EXPECT_EQ(show.report(1).captured.points, 0u);
}

TEST(LaserOutputReport, ThePresentedFrameSetsTheWindow) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> points_presented;
    std::uint64_t window;
  };
  const std::vector<Case> cases = {
      {"no presented frame", std::nullopt, 4096},
      {"30000 presented", 30000, 60000},
      {"40000 presented", 40000, 65536},
      {"a short frame", 100, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Show show;
    if (c.points_presented) show.present(1, presented(*c.points_presented));
    show.virt.emit_numbered(70000);
    const auto r = show.report(1, 0, PointsSample::Window);
    EXPECT_EQ(r.captured.points, c.window);
    // The newest point is the sample's one point.
    ASSERT_EQ(r.points_sample->size(), 1u);
    EXPECT_FLOAT_EQ(r.points_sample->back().x, 69999e-6f);
    // Slices of 4096 points: those overlapping the window, oldest first.
    const std::uint64_t first_point = 70000 - c.window;
    EXPECT_EQ(r.captured.first_seq, first_point / 4096 + 1);
    EXPECT_EQ(r.captured.last_seq, 18u);
    EXPECT_EQ(r.captured.slices, 18 - first_point / 4096);
    EXPECT_EQ(r.captured.slice_kind, "fifo_chunk");
  }
}

TEST(LaserOutputReport, FrameFiguresFollowThePresentedFrame) {
  Show show;
  // No presented frame: the profile's rate; frame figures null.
  auto r = show.report(1);
  EXPECT_EQ(r.frame.points_presented, 0u);
  EXPECT_FALSE(r.frame.frame_ms);
  EXPECT_FALSE(r.frame.optical_fps);
  EXPECT_EQ(r.authored.points, 0u);
  EXPECT_EQ(r.authored.pps, 30000u);

  PresentedFrame f;
  f.points = 990;
  f.points_presented = 1000;
  f.truncated_paths = 2;
  f.pps = 25000;
  f.optical_fps = 25.0f;
  show.present(1, f);
  show.state.overloaded_lasers =
      std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{1});
  // The newest slice's rate is the report's.
  show.virt.emit(std::vector<LaserPoint>(10), dac::SliceMeta{.seq = 4, .pps = 20000, .frame_swap = true});
  r = show.report(1);
  EXPECT_EQ(r.pps, 20000u);
  EXPECT_EQ(r.captured.slice_kind, "frame_swap_frame");
  EXPECT_EQ(r.frame.frame_ms, 50.0f);
  EXPECT_EQ(r.frame.optical_fps, 25.0f);
  EXPECT_EQ(r.frame.optical_fps_status, "warn");
  EXPECT_EQ(r.authored.points, 990u);
  EXPECT_EQ(r.authored.pps, 25000u);
  EXPECT_EQ(r.overload.truncated_paths, 2u);
  EXPECT_TRUE(r.overload.overloaded);

  for (const auto& [fps, status] :
       std::vector<std::pair<float, std::string>>{{19.99f, "low"},
                                                  {20.0f, "warn"},
                                                  {34.99f, "warn"},
                                                  {35.0f, "ok"},
                                                  {std::numeric_limits<float>::infinity(), "low"},
                                                  {std::numeric_limits<float>::quiet_NaN(), "low"}}) {
    SCOPED_TRACE(fps);
    f.optical_fps = fps;
    show.present(1, f);
    EXPECT_EQ(show.report(1).frame.optical_fps_status, status);
  }
}

TEST(LaserOutputReport, PointsAndMotionOfTheCapture) {
  Show show;
  // Lit dim blue, lit blue just not dim, a blank run, then a lit point
  // 0.0005 from the last lit one.
  const std::vector<LaserPoint> points = {
      {0.0f, 0.0f, 0, 0, 3276, 65535}, {0.0f, 0.0f, 0, 0, 3277, 65535},    {0.5f, 0.5f, 0, 0, 0, 0},
      {0.2f, 0.0f, 9, 0, 0, 0},        {0.0005f, 0.0f, 0, 0, 3277, 65535},
  };
  show.virt.emit(points);
  const auto& s = show.report(1).stats;
  EXPECT_EQ(s.lit, 3u);
  EXPECT_EQ(s.dim_lit_under_5pct, 1u);
  EXPECT_EQ(s.blanked_but_colored, 1u);
  EXPECT_EQ(s.color_cuts, 1u);
  EXPECT_EQ(s.blank_jumps, 0u);
}

TEST(LaserOutputReport, SafetyCombinesTheSlicesOfTheWindow) {
  Show show;
  show.present(1, presented(3));  // a window of 6 points
  const std::vector<LaserPoint> four(4);
  // The oldest slice lies wholly before the window and is left out.
  show.virt.emit(four, dac::SliceMeta{.seq = 1, .velocity_limited = 100, .motion_violated = true});
  show.virt.emit(four, dac::SliceMeta{.seq = 2,
                                      .velocity_limited = 3,
                                      .dwell_blanked = 1,
                                      .small_footprint = true,
                                      .points_modified = 5,
                                      .max_smoother_displacement = 0.25f});
  show.virt.emit(four, dac::SliceMeta{.seq = 3,
                                      .velocity_limited = 4,
                                      .lit_footprint_diagonal = 0.3f,
                                      .invariants_repaired = true,
                                      .points_modified = 1,
                                      .max_smoother_displacement = 0.125f,
                                      .energy_safety_skipped = true});
  show.virt.observer->dropped_slices = 7;
  show.virt.observer->pps_mismatch_parks = 2;
  auto r = show.report(1, 100, PointsSample::Frame);
  EXPECT_EQ(r.captured.points, 6u);
  EXPECT_EQ(r.captured.first_seq, 2u);
  EXPECT_EQ(r.captured.dropped_slices, 7u);
  EXPECT_EQ(r.overload.pps_mismatch_parks, 2u);
  EXPECT_EQ(r.points_sample->size(), 3u) << "a frame's worth of points";
  EXPECT_FALSE(r.safety.motion_violated);
  EXPECT_EQ(r.safety.velocity_limited, 7u);
  EXPECT_EQ(r.safety.dwell_blanked, 1u);
  EXPECT_TRUE(r.safety.small_footprint);
  EXPECT_TRUE(r.safety.invariants_repaired);
  EXPECT_EQ(r.safety.points_modified, 6u);
  EXPECT_EQ(r.safety.max_smoother_displacement, 0.25f);
  EXPECT_TRUE(r.safety.energy_safety_skipped);
  EXPECT_EQ(r.safety.lit_footprint_diagonal, 0.3f);
  // 32-bit floats are written at their own precision.
  EXPECT_NE(to_json_text(r).find(R"("lit_footprint_diagonal":0.3})"), std::string::npos) << to_json_text(r);

  show.virt.emit(four, dac::SliceMeta{.seq = 4, .lit_footprint_diagonal = std::numeric_limits<float>::max()});
  EXPECT_FALSE(show.report(1).safety.lit_footprint_diagonal);
}

TEST(LaserOutputReport, TheSampleKeepsTheNewestPoints) {
  Show show;
  show.present(1, presented(10000));  // a window of 20000
  show.virt.emit_numbered(20000);
  struct Case {
    PointsSample sample;
    std::uint64_t max_points;
    std::size_t count;
  };
  for (const auto& c : std::vector<Case>{{PointsSample::Window, 0, 1},
                                         {PointsSample::Window, 100000, 16384},
                                         {PointsSample::Window, 3, 3},
                                         {PointsSample::Frame, 100000, 10000},
                                         {PointsSample::Frame, 5, 5}}) {
    SCOPED_TRACE(c.max_points);
    const auto r = show.report(1, c.max_points, c.sample);
    ASSERT_TRUE(r.points_sample);
    ASSERT_EQ(r.points_sample->size(), c.count);
    EXPECT_FLOAT_EQ(r.points_sample->front().x, static_cast<float>(20000 - c.count) * 1e-6f)
        << "oldest first";
    EXPECT_FLOAT_EQ(r.points_sample->back().x, 19999e-6f);
  }
  const auto r = show.report(1, 2, PointsSample::Window);
  EXPECT_NE(
      to_json_text(r).find(R"("points_sample":{"count":2,"fields":["x","y","r","g","b","intensity"],)"
                           R"("data":[[0.019998,0.0,65535,0,0,65535],[0.019999,0.0,65535,0,0,65535]]}})"),
      std::string::npos)
      << to_json_text(r);
}

TEST(LaserOutputReport, AVirtualDacOfTheTestShowIsReportedFromItsPublishedState) {
  PipelineConfig config;
  config.lasers = {laser_on(1, "virtual:1")};
  quorvexia::runtime::testing::ControlShow show(std::move(config));
  ScriptedObserver observed;
  show.rig.dacs->states = {listed("virtual:1", dac::virtual_dac_type(), true)};
  show.rig.dacs->observers = std::make_shared<const Observers>(Observers{{"virtual:1", observed.observer}});
  observed.emit_numbered(5000);
  show.pipeline->marks.dacs = true;  // as a tick does for DACs without a revision
  const auto& state = show.publish();
  const auto r = laser_output_report(state, 1, 10, PointsSample::Window);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->captured.points, 4096u) << "no frame presented";
  EXPECT_EQ(r->stats.lit, 4096u);
  EXPECT_EQ(r->points_sample->size(), 10u);
  EXPECT_FALSE(r->overload.overloaded);
}

}  // namespace laser_output_test
