// Ether Dream backend against the in-process fake device: firmware query,
// preparing and beginning playback, rate updates, warm-up pacing, the
// emergency-stop rules (no clear unless the user arms) and a disarm that
// stops the ring at once.

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

#include "dac/protocols/ether_dream/backend.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_ether_dream.hpp"

namespace ether_dream_backend_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::ether_dream;
using namespace std::chrono_literals;
using quorvexia::dac::testing::FakeClock;
using quorvexia::dac::testing::FakeEtherDream;

std::vector<LaserPoint> points(std::size_t n, bool lit) {
  return std::vector<LaserPoint>(n, lit ? LaserPoint{0.1f, 0.2f, 65535, 0, 0, 65535} : LaserPoint{});
}

// Writes `chunk` until `done` holds, waiting a little after each refusal.
template <class Done>
bool pump(EtherDreamBackend& backend, const std::vector<LaserPoint>& chunk, Done done,
          std::uint32_t pps = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    auto r = backend.try_write_points(pps, chunk);
    if (!r) return false;
    if (*r == WriteOutcome::WouldBlock) std::this_thread::sleep_for(2ms);
  }
  return false;
}

std::string commands_after(const std::string& all, std::size_t from) {
  return all.substr(std::min(from, all.size()));
}

TEST(EtherDreamBackend, ConnectAsksForTheFirmwareOnceItIsKnownToAnswer) {
  FakeEtherDream device;
  EtherDreamBackend backend(device.broadcast(), device.address());
  EXPECT_EQ(backend.try_write_points(30000, points(10, false)).error().message(),
            "disconnected: Not connected");
  ASSERT_TRUE(backend.connect());
  EXPECT_TRUE(backend.is_connected());
  EXPECT_EQ(backend.firmware_version(), "r331-ed4bef5");
  EXPECT_EQ(backend.caps(), (DacCapabilities{1799, 1, 100000, OutputModel::NetworkFifo}));
  EXPECT_EQ(backend.target_buffer_ceiling(), 1439u);

  FakeEtherDream::Config refusing;
  refusing.build.clear();
  FakeEtherDream silent_firmware(net::SocketAddress::v4(127, 0, 0, 2, 0), refusing);
  EtherDreamBackend other(silent_firmware.broadcast(), silent_firmware.address());
  ASSERT_TRUE(other.connect());
  EXPECT_EQ(other.firmware_version(), std::nullopt);
  ASSERT_TRUE(other.disconnect());
  ASSERT_TRUE(other.connect());
  EXPECT_EQ(silent_firmware.count('v'), 1u);
}

TEST(EtherDreamBackend, PreparesWritesAndBeginsAtTheFillLevel) {
  FakeEtherDream device;
  EtherDreamBackend backend(device.broadcast(), device.address());
  ASSERT_TRUE(backend.connect());
  const std::size_t start = device.stats().commands.size();

  // More than the ring holds: prepared, nothing sent.
  EXPECT_EQ(backend.try_write_points(30000, points(2000, false)).value(), WriteOutcome::WouldBlock);
  EXPECT_EQ(commands_after(device.stats().commands, start), "p");

  // 100 points stay below the 300 that start playback at 30 kpps.
  EXPECT_EQ(backend.try_write_points(30000, points(100, false)).value(), WriteOutcome::Written);
  EXPECT_EQ(commands_after(device.stats().commands, start), "pd");
  EXPECT_EQ(backend.try_write_points(30000, points(250, false)).value(), WriteOutcome::Written);
  EXPECT_EQ(commands_after(device.stats().commands, start), "pddb");
  EXPECT_EQ(device.stats().rates, std::vector<std::uint32_t>{30000});
}

TEST(EtherDreamBackend, RateChangesRideWithTheData) {
  for (bool refused : {false, true}) {
    FakeEtherDream::Config config;
    config.nak_updates = refused;
    // A device that drained its 400 points before the second write would be
    // prepared again, which is not what this test is about.
    config.paused = true;
    FakeEtherDream device(net::SocketAddress::v4(127, 0, 0, 2, 0), config);
    EtherDreamBackend backend(device.broadcast(), device.address());
    ASSERT_TRUE(backend.connect());
    ASSERT_TRUE(backend.try_write_points(30000, points(400, false)));
    const std::size_t start = device.stats().commands.size();
    auto written = backend.try_write_points(20000, points(50, false));
    ASSERT_TRUE(written.has_value()) << written.error().message();
    EXPECT_EQ(*written, WriteOutcome::Written);
    EXPECT_EQ(commands_after(device.stats().commands, start), "du");
    EXPECT_EQ(device.stats().rates.back(), 20000u);
    EXPECT_TRUE(backend.stop());
    EXPECT_TRUE(backend.stop());  // the ring is idle now: nothing to stop, nothing sent
    EXPECT_EQ(device.count('s'), 1u);
  }
}

TEST(EtherDreamBackend, AnUnknownResponseClosesTheConnection) {
  struct Case {
    char command;
    std::size_t points;
  };
  // A data command to a prepared device; a prepare to an idle one.
  for (const Case c : {Case{'d', 100}, Case{'p', 100}}) {
    FakeEtherDream::Config config;
    config.odd_command = static_cast<std::uint8_t>(c.command);
    config.odd_answer = 'Z';
    FakeEtherDream device(net::SocketAddress::v4(127, 0, 0, 2, 0), config);
    EtherDreamBackend backend(device.broadcast(), device.address());
    ASSERT_TRUE(backend.connect());
    auto written = backend.try_write_points(30000, points(c.points, false));
    ASSERT_FALSE(written.has_value()) << c.command;
    EXPECT_EQ(written.error().message(), "backend error: unknown response code") << c.command;
    EXPECT_FALSE(backend.is_connected()) << c.command;
  }
}

// Points tagged 0, 1, 2, ... in their red and green levels.
std::vector<LaserPoint> tagged(std::uint32_t first, std::size_t n) {
  std::vector<LaserPoint> out;
  for (std::uint32_t i = first; i < first + n; ++i) {
    out.push_back(LaserPoint{0.1f, 0.2f, static_cast<std::uint16_t>(i & 0xFFFF),
                             static_cast<std::uint16_t>(i >> 16), 0, 65535});
  }
  return out;
}

TEST(EtherDreamBackend, AStalledRingIsNeverWrittenIntoAndLosesNoPoint) {
  for (const std::uint16_t capacity : {std::uint16_t{1799}, std::uint16_t{3899}}) {
    FakeEtherDream::Config config;
    config.capacity = capacity;
    config.log_tags = true;
    FakeEtherDream device(net::SocketAddress::v4(127, 0, 0, 2, 0), config);
    EtherDreamBackend backend(device.broadcast(), device.address());
    ASSERT_TRUE(backend.connect());
    ASSERT_TRUE(backend.set_shutter(true));

    // Writes 186-point chunks as fast as the device takes them, each chunk
    // offered again until it is taken. The ring stops playing once it has
    // played a little, and plays again after the full ring has refused
    // the driver 300 times.
    const std::size_t chunk = 186;
    const std::uint32_t total = 186 * 120;
    std::uint32_t next = 0;
    bool stalled = false;
    bool resumed = false;
    int refused_when_full = 0;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (next < total && std::chrono::steady_clock::now() < deadline) {
      auto r = backend.try_write_points(30000, tagged(next, chunk));
      ASSERT_TRUE(r.has_value()) << r.error().message();
      const std::uint64_t played = device.points_played();
      if (*r == WriteOutcome::Written) {
        next += chunk;
      } else {
        if (stalled && !resumed && next - played + chunk > capacity && ++refused_when_full == 300) {
          device.set_paused(false);
          resumed = true;
        }
        std::this_thread::sleep_for(100us);
      }
      if (!stalled && played > 2000) {
        device.set_paused(true);
        stalled = true;
      }
    }
    ASSERT_TRUE(resumed) << capacity;
    ASSERT_EQ(next, total) << capacity;
    ASSERT_TRUE(device.wait_for([&](const FakeEtherDream::Stats& s) { return s.points_played >= total; }))
        << capacity;
    const auto stats = device.stats();
    EXPECT_EQ(stats.data_refused, 0u) << capacity;
    std::vector<std::uint32_t> expected(total);
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(stats.played_tags, expected) << capacity;
  }
}

TEST(EtherDreamBackend, WarmUpIsWaitedOutWithAPingEveryHundredMilliseconds) {
  FakeEtherDream::Config config;
  config.warmup = std::chrono::hours(1);
  FakeEtherDream device(net::SocketAddress::v4(127, 0, 0, 2, 0), config);
  FakeClock clock;
  EtherDreamBackend backend(device.broadcast(), device.address(), clock);
  ASSERT_TRUE(backend.connect());
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(backend.try_write_points(30000, points(50, false)).value(), WriteOutcome::WouldBlock);
  EXPECT_EQ(device.count('?'), 1u);
  clock.advance(100ms);
  EXPECT_EQ(backend.try_write_points(30000, points(50, false)).value(), WriteOutcome::WouldBlock);
  EXPECT_EQ(device.count('?'), 2u);
  EXPECT_EQ(device.count('p'), 0u);
}

TEST(EtherDreamBackend, EmergencyStopIsClearedOnlyWhenTheUserArms) {
  FakeEtherDream device;
  device.set_interlock_closed(false);
  EtherDreamBackend backend(device.broadcast(), device.address());
  ASSERT_TRUE(backend.connect());
  ASSERT_TRUE(backend.set_shutter(false));
  device.emergency_stop();

  // Disarmed: blank points are taken without being sent; only pings go out.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(backend.try_write_points(30000, points(100, false)));
  std::this_thread::sleep_for(120ms);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(backend.try_write_points(30000, points(100, false)));
  EXPECT_EQ(device.count('c'), 0u);
  EXPECT_EQ(device.count('d'), 0u);
  EXPECT_GE(device.count('?'), 2u);
  EXPECT_GT(backend.estimator()->estimated_fullness(std::chrono::steady_clock::now(), 30000), 0u);

  // The user arms: one clear; the interlock is open, so the arm fails.
  EXPECT_EQ(backend.set_shutter(true).error().message(),
            "disconnected: Ether Dream in emergency stop - check hardware interlock");
  EXPECT_EQ(device.count('c'), 1u);
  EXPECT_FALSE(backend.set_shutter(true).has_value());
  EXPECT_EQ(device.count('c'), 1u);
  // An armed write fails, so the session reports the DAC lost.
  EXPECT_EQ(backend.try_write_points(30000, points(100, true)).error().message(),
            "disconnected: Ether Dream in emergency stop - check hardware interlock");
  EXPECT_FALSE(backend.is_connected());

  // Interlock closed, disarmed and armed again: the next clear works.
  device.set_interlock_closed(true);
  ASSERT_TRUE(backend.connect());
  ASSERT_TRUE(backend.set_shutter(false));
  ASSERT_TRUE(backend.set_shutter(true));
  EXPECT_EQ(device.count('c'), 2u);
  EXPECT_TRUE(pump(backend, points(100, true), [&] { return device.stats().points_played > 300; }));
}

TEST(EtherDreamBackend, DisarmStopsTheRingAtOnce) {
  FakeEtherDream device;
  EtherDreamBackend backend(device.broadcast(), device.address());
  ASSERT_TRUE(backend.connect());
  ASSERT_TRUE(backend.set_shutter(true));
  ASSERT_TRUE(pump(backend, points(200, true),
                   [&] { return device.stats().commands.find('b') != std::string::npos; }));
  // The ring still holds lit points; a disarm must not let them play.
  ASSERT_TRUE(backend.set_shutter(false));
  EXPECT_EQ(device.stats().commands.back(), 's');
  const std::uint64_t played = device.stats().points_played;
  ASSERT_TRUE(
      pump(backend, points(200, false), [&] { return device.stats().points_played > played + 1000; }));
  EXPECT_EQ(device.stats().lit_played_since_stop, 0u);
}

}  // namespace ether_dream_backend_test
