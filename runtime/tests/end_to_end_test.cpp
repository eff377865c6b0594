// The whole output road without hardware: virtual DACs found by the
// discovery thread, opened by start jobs, armed, fed hostile frames, and
// what their safety filters let through, read from the observers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

#include "runtime/dac/connection.hpp"
#include "support/eventually.hpp"

namespace quorvexia::runtime::dac {
namespace end_to_end_test {

using engine::laser::LaserFrame;
using testing::eventually;

// Copies of the observer's window, split into the captured calls.
std::vector<std::vector<LaserPoint>> captured_slices(OutputObserver& observer) {
  std::lock_guard lock(observer.reader_lock);
  ObserverReader& reader = *observer.reader;
  std::vector<std::vector<LaserPoint>> slices;
  const std::uint64_t window_start = reader.points_seen - reader.window.size();
  for (std::size_t i = 0; i < reader.slices.size(); ++i) {
    const ObservedOutput& s = reader.slices[i];
    const std::uint64_t begin = s.stream_end - s.meta.point_count;
    if (begin < window_start) continue;
    auto& points = slices.emplace_back();
    for (std::uint64_t at = begin; at < s.stream_end; ++at)
      points.push_back(reader.window[at - window_start]);
  }
  return slices;
}

std::size_t captured_points(OutputObserver& observer) {
  std::lock_guard lock(observer.reader_lock);
  return static_cast<std::size_t>(observer.reader->points_seen);
}

void clear_window(OutputObserver& observer) {
  std::lock_guard lock(observer.reader_lock);
  observer.reader->window.clear();
  observer.reader->slices.clear();
}

LaserFrame hostile_frame(std::mt19937& rng) {
  std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
  engine::LaserPoints points(300);
  for (std::size_t i = 0; i < points.size(); ++i) {
    LaserPoint& p = points[i];
    p = LaserPoint{coord(rng), coord(rng), 65535, 30000, 0, 65535};
    if (i % 37 == 0) p.x = std::numeric_limits<float>::quiet_NaN();
    if (i % 53 == 0) p.y = std::numeric_limits<float>::infinity();
  }
  return LaserFrame::make(30000, std::move(points));
}

TEST(EndToEnd, VirtualEtherDreamsOnlyEmitSafeLight) {
  auto heartbeat = std::make_shared<ShowHeartbeat>();
  DacManagerOptions options;
  options.enabled_types = quorvexia::dac::EnabledDacTypes::none();
  options.enabled_types.enable(virtual_dac_type());
  options.virtual_dacs = *VirtualDacConfig::parse("2:ether_dream");
  options.heartbeat = heartbeat;
  auto manager = DacManager::discovering(std::move(options));
  DacManager& m = *manager;
  m.set_allowed_device_ids({"virtual:1", "virtual:2"});
  DacStreamParams params;
  params.park_x = 0.5f;
  params.park_y = -0.5f;
  m.stream_params = {{"virtual:1", params}, {"virtual:2", params}};

  auto tick = [&] {
    heartbeat->stamp();
    m.update();
  };
  ASSERT_TRUE(eventually([&] {
    tick();
    return m.entry_count() == 2;
  }));
  tick();
  auto observers = m.observers();
  ASSERT_EQ(observers->size(), 2u);

  // Disarmed and parked: dark, at the park position.
  for (const char* id : {"virtual:1", "virtual:2"}) m.stop_output(id);
  for (const auto& [id, observer] : *observers) {
    const std::size_t before = captured_points(*observer);
    ASSERT_TRUE(eventually([&] {
      tick();
      return captured_points(*observer) > before + 3000;
    }));
    auto slices = captured_slices(*observer);
    ASSERT_FALSE(slices.empty());
    for (const auto& slice : slices) {
      for (const LaserPoint& p : slice) EXPECT_TRUE(p.is_blank()) << id;
    }
    const LaserPoint last = slices.back().back();
    EXPECT_NEAR(last.x, 0.5f, 1e-3f) << id;
    EXPECT_NEAR(last.y, -0.5f, 1e-3f) << id;
  }

  ASSERT_TRUE(m.arm_dac("virtual:1"));
  ASSERT_TRUE(m.arm_dac("Virtual DAC 2"));
  for (const auto& [id, observer] : *observers) clear_window(*observer);

  std::mt19937 rng(27);
  const auto still =
      LaserFrame::make(30000, engine::LaserPoints(400, LaserPoint{0.3f, 0.3f, 65535, 65535, 65535, 65535}));
  for (int i = 0; i < 60; ++i) {
    for (const char* id : {"virtual:1", "virtual:2"}) {
      m.submit_frame(id, i % 10 == 9 ? still : hostile_frame(rng), {}, {});
    }
    tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  tick();

  for (const auto& [id, observer] : *observers) {
    auto slices = captured_slices(*observer);
    ASSERT_FALSE(slices.empty()) << id;
    std::size_t lit_points = 0;
    std::optional<LaserPoint> previous;
    std::size_t still_run = 0;
    for (const auto& slice : slices) {
      for (const LaserPoint& p : slice) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << id;
        EXPECT_LE(std::abs(p.x), 1.0f) << id;
        EXPECT_LE(std::abs(p.y), 1.0f) << id;
        if (previous) {
          EXPECT_LE(std::abs(p.x - previous->x), 0.125f + 1e-5f) << id;
          EXPECT_LE(std::abs(p.y - previous->y), 0.125f + 1e-5f) << id;
        }
        // A lit point that stands still is blanked from its 11th repeat.
        const bool stands = previous && !p.is_blank() && std::abs(p.x - previous->x) < 1e-4f &&
                            std::abs(p.y - previous->y) < 1e-4f;
        still_run = stands ? still_run + 1 : 0;
        EXPECT_LT(still_run, 10u) << id;
        if (!p.is_blank()) ++lit_points;
        previous = p;
      }
    }
    EXPECT_GT(lit_points, 0u) << id;
    EXPECT_EQ(observer->dropped_slices.load(), 0u) << id;
  }
  EXPECT_TRUE(m.shutdown_and_wait(std::chrono::seconds(20)));
}

}  // namespace end_to_end_test
}  // namespace quorvexia::runtime::dac
