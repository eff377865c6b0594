// IDN backend and sender worker: point conversion, the bounded queue, the
// acknowledgement schedule, disarm dropping queued light, loss of the
// server, and a round trip into this program's own IDN receiver.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "dac/protocols/idn/backend.hpp"
#include "dac/receiver/server.hpp"
#include "support/fake_clock.hpp"
#include "support/idn_peer.hpp"
#include "support/recording_behavior.hpp"

namespace idn_backend_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::idn;
using namespace std::chrono_literals;
using quorvexia::dac::testing::any_lit_sample;
using quorvexia::dac::testing::BehaviorLog;
using quorvexia::dac::testing::FakeClock;
using quorvexia::dac::testing::IdnPacket;
using quorvexia::dac::testing::RecordingBehavior;
using quorvexia::dac::testing::ScriptedIdnPeer;

std::vector<LaserPoint> lit(std::size_t n) {
  std::vector<LaserPoint> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = LaserPoint{0.5f, -0.25f, 65535, 32768, 0, 65535};
  return out;
}

std::vector<LaserPoint> dark(std::size_t n) { return std::vector<LaserPoint>(n); }

// Patient timings: an acknowledgement held by the peer keeps the worker
// waiting until the test releases it.
IdnTimings patient() {
  IdnTimings t;
  t.ack_timeout = 60s;
  return t;
}

TEST(IdnBackend, PointsAreConvertedPerFormat) {
  struct Axis {
    float v;
    std::int16_t wire;
  };
  for (const Axis& a : {Axis{1.0f, -32767}, Axis{-1.0f, 32767}, Axis{2.0f, -32767}, Axis{-2.0f, 32767},
                        Axis{0.5f, -16384}, Axis{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    EXPECT_EQ(to_xyrgbi(LaserPoint{a.v, a.v, 0, 0, 0, 0}).x, a.wire) << a.v;
  }
  struct Level {
    std::uint16_t level;
    std::uint8_t wire;
  };
  for (const Level& l :
       {Level{65535, 255}, Level{128, 0}, Level{129, 1}, Level{32767, 127}, Level{32768, 128}}) {
    EXPECT_EQ(to_xyrgbi(LaserPoint{0, 0, l.level, 0, 0, l.level}).r, l.wire) << l.level;
    EXPECT_EQ(to_xyrgbi(LaserPoint{0, 0, 0, 0, 0, l.level}).i, l.wire) << l.level;
  }
  EXPECT_EQ(to_xyrgb_high_res(LaserPoint{0, 0, 65535, 0, 0, 32768}).r, 32768);
  const PointXyrgbHighRes off = to_xyrgb_high_res(LaserPoint{0, 0, 65535, 65535, 65535, 0});
  EXPECT_EQ(off.r | off.g | off.b, 0);
  const PointExtended e = to_extended(LaserPoint{0, 0, 1, 2, 3, 4});
  EXPECT_EQ((std::array{e.r, e.g, e.b, e.i, e.u1, e.u4}), (std::array<std::uint16_t, 6>{1, 2, 3, 4, 0, 0}));
}

TEST(IdnBackend, StopDropsTheQueueForOneDarkChunk) {
  std::deque<QueuedChunk> queue;
  for (int i = 0; i < 5; ++i) queue.push_back(QueuedChunk{std::vector<PointXyrgbi>(30), 30000});
  EXPECT_TRUE(handle_worker_command(WorkerStop{}, queue, 25000, PointFormat::XyrgbHighRes));
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].pps, 25000u);
  EXPECT_EQ(std::get<std::vector<PointXyrgbHighRes>>(queue[0].points), std::vector<PointXyrgbHighRes>(10));
  EXPECT_FALSE(handle_worker_command(WorkerShutdown{}, queue, 25000, PointFormat::Xyrgbi));
}

TEST(IdnBackend, WritesNeedAConnection) {
  ScriptedIdnPeer peer;
  IdnBackend backend(peer.server(), peer.service());
  EXPECT_FALSE(backend.is_connected());
  EXPECT_EQ(backend.try_write_points(30000, lit(10)).error().message(), "disconnected: Not connected");
  EXPECT_TRUE(backend.stop());
  EXPECT_TRUE(backend.set_shutter(false));
  EXPECT_EQ(backend.caps(), (DacCapabilities{179, 1, 100000, OutputModel::UdpTimed}));
}

TEST(IdnBackend, FirstRunAsksForAnAcknowledgementThenNotWithinTheInterval) {
  struct Case {
    std::vector<std::uint8_t> payload;
    const char* form;
  };
  for (const Case& c : {Case{{12, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0}, "12-byte structure"},
                        Case{{4, 0, 0, 0}, "short form"},
                        Case{{12, 0}, "cut short: unreadable, still an answer"}}) {
    ScriptedIdnPeer peer;
    peer.set_ack_payload(c.payload);
    FakeClock clock;  // frozen: every later run falls within the interval
    IdnBackend backend(peer.server(), peer.service(), clock);
    ASSERT_TRUE(backend.connect());
    for (int i = 0; i < 6; ++i)
      ASSERT_EQ(backend.try_write_points(30000, lit(50)).value(), WriteOutcome::Written) << c.form;
    ASSERT_TRUE(peer.wait_for([](const auto& p) {
      return std::count_if(p.begin(), p.end(), [](const IdnPacket& x) { return x.points > 0; }) >= 6;
    })) << c.form;
    const auto frames = peer.channel_messages();
    ASSERT_GE(frames.size(), 6u) << c.form;
    EXPECT_EQ(frames[0].command, 0x41) << c.form;
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].command, 0x40) << c.form << " " << i;
    EXPECT_TRUE(backend.is_connected()) << c.form;
    EXPECT_TRUE(backend.disconnect());
    EXPECT_FALSE(backend.is_connected());
  }
}

TEST(IdnBackend, RatesAreKeptWithinTheDeviceRange) {
  ScriptedIdnPeer peer;
  FakeClock clock;
  IdnBackend backend(peer.server(), peer.service(), clock);
  ASSERT_TRUE(backend.connect());
  ASSERT_TRUE(backend.try_write_points(0, lit(20)));
  ASSERT_TRUE(backend.try_write_points(250000, lit(20)));
  ASSERT_TRUE(peer.wait_for([](const auto& p) { return p.size() >= 3; }));  // ping and two frames
  const auto frames = peer.channel_messages();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].duration, 0xFFFFFFu);  // 20 points at 1 pps, limited
  EXPECT_EQ(frames[1].duration, 200u);       // 20 points at 100000 pps
}

TEST(IdnBackend, TheNinthRunWaitingIsRefused) {
  ScriptedIdnPeer peer;
  peer.set_acks(ScriptedIdnPeer::Acks::Hold);
  IdnBackend backend(peer.server(), peer.service(), system_clock(), patient());
  ASSERT_TRUE(backend.connect());
  ASSERT_TRUE(backend.try_write_points(30000, lit(50)));
  // The worker took the first run and waits for its acknowledgement.
  ASSERT_TRUE(peer.wait_for([](const auto& p) { return !p.empty() && p.back().command == 0x41; }));
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(backend.try_write_points(30000, lit(50)).value(), WriteOutcome::Written) << i;
  EXPECT_EQ(backend.try_write_points(30000, lit(50)).value(), WriteOutcome::WouldBlock);
  peer.release_held();
}

TEST(IdnBackend, DisarmDropsQueuedLightAndSendsADarkFrame) {
  ScriptedIdnPeer peer;
  peer.set_acks(ScriptedIdnPeer::Acks::Hold);
  IdnBackend backend(peer.server(), peer.service(), system_clock(), patient());
  ASSERT_TRUE(backend.connect());
  ASSERT_TRUE(backend.try_write_points(30000, lit(50)));
  ASSERT_TRUE(peer.wait_for([](const auto& p) { return !p.empty() && p.back().command == 0x41; }));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(backend.try_write_points(30000, lit(50)));
  ASSERT_TRUE(backend.set_shutter(false));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(backend.try_write_points(30000, dark(50)));
  peer.release_held();

  ASSERT_TRUE(peer.wait_for([](const auto& p) {
    return std::count_if(p.begin(), p.end(), [](const IdnPacket& x) { return x.points > 0; }) >= 4;
  }));
  const auto frames = peer.channel_messages();
  ASSERT_GE(frames.size(), 4u);
  EXPECT_TRUE(any_lit_sample(frames[0]));
  EXPECT_EQ(frames[1].points, 20u);  // the dark frame, padded to 20 points
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_FALSE(any_lit_sample(frames[i])) << i;
  EXPECT_EQ(frames[2].points, 50u);
  EXPECT_EQ(frames[3].points, 50u);
}

TEST(IdnBackend, FourMissedAcknowledgementsEndTheWorker) {
  ScriptedIdnPeer peer;
  peer.set_acks(ScriptedIdnPeer::Acks::Ignore);
  IdnBackend backend(peer.server(), peer.service());
  ASSERT_TRUE(backend.connect());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(backend.try_write_points(30000, lit(20)));
  ASSERT_TRUE(peer.wait_for([](const auto& p) {
    return std::count_if(p.begin(), p.end(), [](const IdnPacket& x) { return x.command == 0x44; }) == 1;
  }));
  const auto frames = peer.channel_messages();
  EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const IdnPacket& x) { return x.command == 0x41; }),
            4);
  // The worker may still be closing; the flag falls right after.
  for (int i = 0; i < 1000 && backend.is_connected(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(backend.is_connected());
  EXPECT_EQ(backend.try_write_points(30000, lit(20)).error().message(),
            "disconnected: IDN sender thread disconnected");
}

TEST(IdnBackend, AServerThatNeverAnswersIsNotConnected) {
  ScriptedIdnPeer peer(false);
  IdnTimings quick;
  quick.connect_ping_timeout = 20ms;
  IdnBackend backend(peer.server(), peer.service(), system_clock(), quick);
  EXPECT_EQ(backend.connect().error().message(),
            "disconnected: IDN server did not respond to ping at connect");
  EXPECT_FALSE(backend.is_connected());
  // The stream closed its channel on the way out.
  ASSERT_TRUE(peer.wait_for([](const auto& p) { return !p.empty() && p.back().command == 0x44; }));
  const auto packets = peer.packets();
  EXPECT_EQ(
      std::count_if(packets.begin(), packets.end(), [](const IdnPacket& x) { return x.command == 0x08; }), 3);
}

TEST(IdnBackend, RoundTripIntoOurOwnReceiver) {
  auto log = std::make_shared<BehaviorLog>();
  auto handle = receiver::IdnServer::spawn(receiver::ServerConfig::make("loop"),
                                           std::make_unique<RecordingBehavior>(log))
                    .value();
  ServerInfo server;
  server.addresses.push_back(handle.local_address());
  server.services.push_back(ServiceInfo{"Laser1", ServiceType::from_code(0x80), 1, 0, 0});
  IdnBackend backend(server, server.services[0]);
  ASSERT_TRUE(backend.connect());

  std::vector<LaserPoint> sent;
  for (int i = 0; i < 300; ++i) {
    const float t = static_cast<float>(i) / 300.0f;
    sent.push_back(LaserPoint{2 * t - 1, 1 - 2 * t, static_cast<std::uint16_t>(i * 200), 65535, 0, 65535});
  }
  ASSERT_EQ(backend.try_write_points(30000, sent).value(), WriteOutcome::Written);
  ASSERT_TRUE(log->wait_for([](const BehaviorLog& l) {
    std::size_t n = 0;
    for (const auto& c : l.chunks) n += c.samples.size();
    return n >= 300;
  }));
  std::vector<receiver::ReceivedSample> got;
  log->read([&](BehaviorLog& l) {
    for (const auto& c : l.chunks) got.insert(got.end(), c.samples.begin(), c.samples.end());
  });
  ASSERT_EQ(got.size(), 300u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Both axes travel inverted and the receiver reads them as sent, so the
    // image comes back turned by half a turn.
    EXPECT_NEAR(got[i].x, -sent[i].x, 1.0 / 32767) << i;
    EXPECT_NEAR(got[i].y, -sent[i].y, 1.0 / 32767) << i;
    EXPECT_NEAR(got[i].r, sent[i].r / 65535.0, 0.5 / 255 + 1e-6) << i;
    EXPECT_NEAR(got[i].g, 1.0, 1e-6) << i;
  }
  EXPECT_TRUE(backend.disconnect());
}

}  // namespace idn_backend_test
