// LaserCube transport: the shared buffer estimate, host-queue reservations,
// and single passes of the worker on a fake clock against scripted peers:
// packet pacing, acknowledgements, generations, stops, output
// reconciliation and a lost output that stays off until the next arm.

#include <gtest/gtest.h>

#include <chrono>

#include "dac/protocols/lasercube_network/transport/worker.hpp"
#include "support/fake_clock.hpp"
#include "support/lasercube_replies.hpp"
#include "support/udp_peer.hpp"

namespace lasercube_transport_test {

using namespace quorvexia;
using namespace quorvexia::dac;
using namespace quorvexia::dac::lasercube_network;
using namespace std::chrono_literals;
using quorvexia::dac::testing::FakeClock;
using quorvexia::dac::testing::FullInfo;
using quorvexia::dac::testing::Received;
using quorvexia::dac::testing::UdpPeer;

const IpAddress kLoopback = Ipv4Address{{127, 0, 0, 1}};

LaserCubeNetworkStatus status_of(const FullInfo& info) {
  return LaserCubeNetworkStatus::parse(info.bytes(), kLoopback).value();
}

TEST(LaserCubeTransport, TheBufferEstimateDrainsAtTheRate) {
  FakeClock clock;
  FullInfo info;
  info.buffer_max = 0;
  SharedTransportState empty_report(status_of(info), ConnectionProfile::for_status(status_of(info)), clock);
  {
    auto s = empty_report.lock();
    EXPECT_EQ(s->buffer_total, 6000u);
    EXPECT_EQ(s->device_free_at_reference, 0u);
  }
  EXPECT_EQ(empty_report.estimated_fullness(clock.now(), 0), 6000u);

  SharedTransportState state(status_of(FullInfo{}), ConnectionProfile::for_status(status_of(FullInfo{})),
                             clock);
  {
    auto s = state.lock();
    s->device_free_at_reference = 1000;
    s->free_reference_at = clock.now();
    s->host_queue_len = 500;
    EXPECT_EQ(s->host_queue_capacity, 12000u);
  }
  EXPECT_EQ(free_at(*state.lock(), clock.now() + 100ms), 4000u);
  EXPECT_EQ(state.estimated_fullness(clock.now() + 100ms, 1), 2500u);
  EXPECT_EQ(free_at(*state.lock(), clock.now() + std::chrono::hours(1000)), 6000u);
}

TEST(LaserCubeTransport, UsableUpToSixSecondsOfSilence) {
  FakeClock clock;
  SharedTransportState state(status_of(FullInfo{}), ConnectionProfile::for_status(status_of(FullInfo{})),
                             clock);
  clock.advance(6s);
  EXPECT_TRUE(state.is_usable());
  EXPECT_FALSE(state.diagnostics().communication_stale);
  clock.advance(1ms);
  EXPECT_FALSE(state.is_usable());
  EXPECT_TRUE(state.diagnostics().communication_stale);
  state.lock()->connected = false;
  EXPECT_FALSE(state.diagnostics().connected);
}

TEST(LaserCubeTransport, ReservationsGiveBackWhatTheyClaimed) {
  FakeClock clock;
  SharedTransportState state(status_of(FullInfo{}), ConnectionProfile::for_status(status_of(FullInfo{})),
                             clock);
  state.lock()->host_queue_len = 100;
  { HostQueueReservation r(state, 40); }
  EXPECT_EQ(state.lock()->host_queue_len, 60u);
  {
    HostQueueReservation r(state, 200);
    HostQueueReservation moved(std::move(r));
  }
  EXPECT_EQ(state.lock()->host_queue_len, 0u);
  state.lock()->host_queue_len = 50;
  {
    HostQueueReservation r(state, 50);
    r.commit();
  }
  EXPECT_EQ(state.lock()->host_queue_len, 50u);
}

// A worker whose device is two scripted peers; passes run on a fake clock.
struct WorkerRig {
  FakeClock clock;
  UdpPeer command_peer;
  UdpPeer data_peer;
  AddressedDevice device;
  SharedTransportState state;
  std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::optional<engine::Sender<TransportCommand>> data_tx;
  std::optional<engine::Sender<PriorityCommand>> priority_tx;
  net::SocketAddress command_socket;
  net::SocketAddress data_socket;
  std::unique_ptr<TransportWorker> worker;

  explicit WorkerRig(FullInfo info = {})
      : device{status_of(info), ConnectionProfile::for_status(status_of(info)), command_peer.address(),
               command_peer.address().port, data_peer.address().port},
        state(device.status, device.profile, clock) {
    auto connect = [](const UdpPeer& peer, net::SocketAddress& local) {
      auto s = net::UdpSocket::bind(net::SocketAddress::v4(127, 0, 0, 1, 0)).value();
      EXPECT_TRUE(s.connect(peer.address()));
      EXPECT_TRUE(s.set_nonblocking(true));
      local = s.local_address().value();
      return s;
    };
    auto [dtx, drx] = engine::make_channel<TransportCommand>(kDataChannelCapacity);
    auto [ptx, prx] = engine::make_channel<PriorityCommand>();
    data_tx.emplace(std::move(dtx));
    priority_tx.emplace(std::move(ptx));
    worker = std::make_unique<TransportWorker>(
        WorkerParts{device, connect(command_peer, command_socket), connect(data_peer, data_socket), state,
                    generation, std::make_shared<PointBufferPool>(kPointPoolCapacity), std::move(drx),
                    std::move(prx), TransportTimings{}});
  }

  void write(std::size_t n, std::uint32_t pps = 30000, std::optional<std::uint64_t> gen = std::nullopt) {
    state.lock()->host_queue_len += n;
    ASSERT_TRUE(data_tx->try_send(TransportCommand{std::vector<Point>(n, Point{1, 2, 4095, 0, 0}),
                                                   HostQueueReservation(state, n),
                                                   gen.value_or(generation->load()), pps}));
  }
  void priority(PriorityCommand::Kind kind, bool enabled = false) {
    const std::uint64_t g =
        kind == PriorityCommand::Kind::SetOutput && enabled ? generation->load() : ++*generation;
    ASSERT_TRUE(priority_tx->send(PriorityCommand{kind, enabled, g}));
  }
  std::optional<Instant> pass() { return worker->pass(clock.now()); }
  std::vector<std::size_t> packet_sizes() {
    std::vector<std::size_t> out;
    while (auto got = data_peer.receive(20ms)) out.push_back((got->bytes.size() - 4) / Point::kSize);
    return out;
  }
  std::vector<std::vector<std::uint8_t>> commands() {
    std::vector<std::vector<std::uint8_t>> out;
    while (auto got = command_peer.receive(20ms)) out.push_back(got->bytes);
    return out;
  }
  void reply(const FullInfo& info) { command_peer.send_to(info.bytes(), command_socket); }
};

using Bytes = std::vector<std::uint8_t>;

TEST(LaserCubeWorker, PacketsGoOutInOnePassUpToTheCutoff) {
  WorkerRig rig;
  rig.write(200);
  ASSERT_TRUE(rig.pass());
  EXPECT_EQ(rig.packet_sizes(), (std::vector<std::size_t>{80, 80, 40}));
  EXPECT_EQ(rig.state.lock()->host_queue_len, 0u);
  EXPECT_EQ(rig.state.lock()->packets_sent, 3u);
  EXPECT_EQ(rig.state.lock()->device_free_at_reference, 5800u);
}

TEST(LaserCubeWorker, AFullDeviceBufferDelaysTheNextPacket) {
  WorkerRig rig;
  rig.state.lock()->device_free_at_reference = 6000 - 1780;
  rig.write(80);
  ASSERT_TRUE(rig.pass());
  EXPECT_TRUE(rig.packet_sizes().empty());
  EXPECT_EQ(rig.worker->next_send_at(), rig.clock.now() + 6ms);

  // A packet that reaches the cutoff paces the next by its own play time.
  WorkerRig paced;
  paced.state.lock()->device_free_at_reference = 6000 - 1720;
  paced.write(160);
  ASSERT_TRUE(paced.pass());
  EXPECT_EQ(paced.packet_sizes(), std::vector<std::size_t>{80});
  EXPECT_EQ(paced.worker->next_send_at(), paced.clock.now() + from_seconds(80.0 / 30000.0));
}

TEST(LaserCubeWorker, AcknowledgementsSetTheFreeEstimate) {
  WorkerRig rig;
  rig.write(320);
  ASSERT_TRUE(rig.pass());
  ASSERT_EQ(rig.packet_sizes().size(), 4u);
  rig.worker->apply_ack(rig.clock.now(), 1, 5000);
  EXPECT_EQ(rig.state.lock()->device_free_at_reference, 4840u);  // packets 2 and 3 still in flight
  EXPECT_EQ(rig.state.lock()->last_data_ack_sequence, 1);

  // 5, 6, then 4: the older one only refreshes the time of contact.
  WorkerRig order;
  order.worker->apply_ack(order.clock.now(), 5, 3000);
  order.worker->apply_ack(order.clock.now(), 6, 3100);
  order.clock.advance(10ms);
  order.worker->apply_ack(order.clock.now(), 4, 100);
  {
    auto s = order.state.lock();
    EXPECT_EQ(s->last_data_ack_sequence, 6);
    EXPECT_EQ(s->last_ack_free_space, 3100);
    EXPECT_EQ(s->last_comms_at, order.clock.now());
  }
  // 255 then 0: the wrap counts as newer.
  WorkerRig wrap;
  wrap.worker->apply_ack(wrap.clock.now(), 254, 1000);
  wrap.worker->apply_ack(wrap.clock.now(), 255, 2000);
  wrap.worker->apply_ack(wrap.clock.now(), 0, 2500);
  EXPECT_EQ(wrap.state.lock()->last_data_ack_sequence, 0);
  EXPECT_EQ(wrap.state.lock()->last_ack_free_space, 2500);
}

TEST(LaserCubeWorker, OlderGenerationsAndStopsDropTheirPoints) {
  WorkerRig rig;
  rig.write(100, 30000, 7);  // made before a generation the worker never saw
  ASSERT_TRUE(rig.pass());
  EXPECT_TRUE(rig.packet_sizes().empty());
  EXPECT_EQ(rig.state.lock()->host_queue_len, 0u);

  // A stop with 1000 samples queued (the device buffer has no room for them).
  rig.state.lock()->device_free_at_reference = 0;
  rig.write(1000);
  ASSERT_TRUE(rig.pass());
  EXPECT_EQ(rig.worker->queued(), 1000u);
  rig.commands();
  rig.priority(PriorityCommand::Kind::Stop);
  ASSERT_TRUE(rig.pass());
  EXPECT_EQ(rig.worker->queued(), 0u);
  EXPECT_EQ(rig.state.lock()->host_queue_len, 0u);
  const auto sent = rig.commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], (Bytes{0x80, 0x00}));
  EXPECT_EQ(sent[1], (Bytes{0x80, 0x00}));
}

TEST(LaserCubeWorker, RateChangesGoOutBeforeThePoints) {
  WorkerRig rig;
  rig.write(0, 20000);
  ASSERT_TRUE(rig.pass());
  const auto sent = rig.commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], set_point_rate(20000));
  EXPECT_EQ(rig.state.lock()->point_rate, 20000u);
}

TEST(LaserCubeWorker, AnOutputOnWhileMeantOffIsSwitchedOff) {
  WorkerRig rig;
  FullInfo on;
  on.flags = 0x01;
  rig.reply(on);
  ASSERT_TRUE(rig.pass());
  const auto sent = rig.commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], (Bytes{0x80, 0x00}));
}

TEST(LaserCubeWorker, ALostOutputStaysOffUntilTheNextArm) {
  WorkerRig rig;
  // A poll goes out while the output is off; its reply arrives after the enable.
  rig.clock.advance(300ms);
  ASSERT_TRUE(rig.pass());
  ASSERT_EQ(rig.commands(), (std::vector<Bytes>{{0x77}}));
  rig.priority(PriorityCommand::Kind::SetOutput, true);
  ASSERT_TRUE(rig.pass());
  EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x80, 0x01}, {0x80, 0x01}}));
  FullInfo off;
  off.flags = 0x02;  // output off, interlock open
  rig.reply(off);
  ASSERT_TRUE(rig.pass());
  EXPECT_TRUE(rig.commands().empty());  // that reply answered the old poll
  EXPECT_FALSE(rig.state.lock()->output_lost);

  // A reply to a poll after the enable: the output is lost, and stays off.
  rig.write(160);
  rig.clock.advance(3s);
  ASSERT_TRUE(rig.pass());
  rig.packet_sizes();
  ASSERT_EQ(rig.commands(), (std::vector<Bytes>{{0x77}}));
  rig.reply(off);
  ASSERT_TRUE(rig.pass());
  EXPECT_TRUE(rig.state.lock()->output_lost);
  EXPECT_FALSE(rig.worker->output_intended());
  EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x80, 0x00}, {0x80, 0x00}}));
  // The interlock closes: still nothing switches the output on.
  FullInfo closed;
  for (int i = 0; i < 5; ++i) {
    rig.clock.advance(300ms);
    ASSERT_TRUE(rig.pass());
    rig.reply(closed);
  }
  ASSERT_TRUE(rig.pass());
  for (const Bytes& c : rig.commands()) EXPECT_NE(c, (Bytes{0x80, 0x01}));
  // A new arm enables it again.
  rig.priority(PriorityCommand::Kind::SetOutput, true);
  ASSERT_TRUE(rig.pass());
  EXPECT_FALSE(rig.state.lock()->output_lost);
  EXPECT_EQ(rig.commands().front(), (Bytes{0x80, 0x01}));
}

TEST(LaserCubeWorker, ClosedChannelsEndTheWorkerWithTheOutputOff) {
  WorkerRig rig;
  rig.data_tx.reset();
  rig.priority_tx.reset();
  EXPECT_FALSE(rig.pass());
  rig.worker->finish();
  const auto sent = rig.commands();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.back(), (Bytes{0x80, 0x00}));
  EXPECT_FALSE(rig.state.lock()->connected);
}

}  // namespace lasercube_transport_test
