// Ether Dream stream against a scripted TCP peer: responses matched to
// their commands, stray ones skipped up to a limit, NAKs returned after the
// whole batch, rate checks before sending, short and silent peers, and the
// version query's two reply forms.

#include <gtest/gtest.h>

#include <chrono>

#include "dac/protocols/ether_dream/stream.hpp"
#include "support/tcp_peer.hpp"

namespace ether_dream_stream_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::ether_dream;
using namespace std::chrono_literals;
using quorvexia::dac::testing::ed_response;
using quorvexia::dac::testing::join_bytes;
using quorvexia::dac::testing::PeerReply;
using quorvexia::dac::testing::ScriptedTcpPeer;

BroadcastInfo record(std::uint32_t max_rate = 100000) {
  BroadcastInfo b;
  b.buffer_capacity = 1799;
  b.max_point_rate = max_rate;
  return b;
}

std::unique_ptr<Stream> open(ScriptedTcpPeer& peer, std::uint32_t max_rate = 100000) {
  return Stream::connect_inner(record(max_rate), peer.address(), 5s).value();
}

ScriptedTcpPeer answering(std::function<PeerReply(const std::vector<std::uint8_t>&)> script) {
  return ScriptedTcpPeer(ed_response('a', '?'), std::move(script));
}

TEST(EtherDreamStream, StrayAcknowledgementsAreSkippedUpToFive) {
  for (int strays : {5, 6}) {
    ScriptedTcpPeer peer(ed_response('a', '?'), [&](const std::vector<std::uint8_t>&) {
      std::vector<std::uint8_t> out;
      for (int i = 0; i < strays; ++i) out = join_bytes({out, ed_response('a', '?')});
      return PeerReply{join_bytes({out, ed_response('a', 'p')})};
    });
    auto stream = open(peer);
    stream->queue(QueuedCommand{CommandKind::Prepare});
    auto result = stream->submit();
    if (strays == 5) {
      EXPECT_TRUE(result.has_value()) << result.error().message();
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), "too many unsolicited responses");
    }
  }
}

TEST(EtherDreamStream, AStrayRefusalForAnotherCommandFailsAtOnce) {
  auto peer = answering([](const auto&) { return PeerReply{ed_response('F', 'd')}; });
  auto stream = open(peer);
  stream->queue(QueuedCommand{CommandKind::Prepare});
  EXPECT_EQ(stream->submit().error().message(), "received response to unexpected command");
}

TEST(EtherDreamStream, AllResponsesOfABatchAreReadBeforeTheFirstRefusal) {
  // Data of one point (21 bytes) and an update (7 bytes), answered together.
  std::size_t seen = 0;
  auto peer = answering([&seen](const std::vector<std::uint8_t>& got) {
    seen += got.size();
    if (seen < 28) return PeerReply{};
    DacStatus later;
    later.buffer_fullness = 42;
    return PeerReply{join_bytes({ed_response('a', 'd'), ed_response('I', 'u', later)})};
  });
  auto stream = open(peer);
  stream->points().push_back(WirePoint{});
  stream->queue(QueuedCommand{CommandKind::Data, 0, 0, 0, 1});
  stream->queue(QueuedCommand{CommandKind::Update, 20000, 0});
  auto result = stream->submit();
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().is_nak(ResponseError::Kind::NakInvalid));
  EXPECT_EQ(result.error().response()->response.command, 'u');
  EXPECT_EQ(stream->status().buffer_fullness, 42);
}

TEST(EtherDreamStream, RatesOutsideTheDeviceRangeAreNeverSent) {
  auto peer = answering([](const auto&) { return PeerReply{}; });
  auto stream = open(peer);
  stream->begin(0, 0);
  EXPECT_EQ(stream->submit().error().message(), "point rate 0 is outside 1..=100000 pps");
  stream->queue(QueuedCommand{CommandKind::Update, 100001, 0});
  EXPECT_EQ(stream->submit().error().message(), "point rate 100001 is outside 1..=100000 pps");

  // A device without a maximum takes any rate but 0.
  auto unbounded_peer = answering([](const auto&) { return PeerReply{ed_response('a', 'b')}; });
  auto unbounded = open(unbounded_peer, 0);
  unbounded->begin(0, 0);
  EXPECT_FALSE(unbounded->submit().has_value());
  unbounded->begin(0, 250000);
  EXPECT_TRUE(unbounded->submit().has_value());
  EXPECT_TRUE(peer.received().empty());
}

TEST(EtherDreamStream, ShortAndSilentPeers) {
  auto closing = answering([](const auto&) { return PeerReply{std::vector<std::uint8_t>(10, 'a'), true}; });
  auto stream = open(closing);
  stream->queue(QueuedCommand{CommandKind::Ping});
  EXPECT_EQ(stream->submit().error().message(), "connection closed mid-response");

  auto silent = answering([](const auto&) { return PeerReply{}; });
  auto quiet = open(silent);
  quiet->queue(QueuedCommand{CommandKind::Ping});
  const auto result = quiet->submit();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "timed out reading response");
}

TEST(EtherDreamStream, VersionRepliesComeRawOrAsARefusal) {
  auto raw = answering([](const auto&) {
    std::vector<std::uint8_t> build = {'a', 'b', 'c'};
    build.resize(32, 0);
    return PeerReply{build};
  });
  EXPECT_EQ(open(raw)->query_version().value(), std::optional<std::string>("abc"));

  auto refusing = answering([](const auto&) {
    DacStatus s;
    s.buffer_fullness = 7;
    return PeerReply{ed_response('I', 'v', s)};
  });
  auto stream = open(refusing);
  EXPECT_EQ(stream->query_version().value(), std::nullopt);
  EXPECT_EQ(stream->status().buffer_fullness, 7);
}

TEST(EtherDreamStream, AnInvalidRecordFailsBeforeConnecting) {
  BroadcastInfo bad = record();
  bad.status.light_engine_state = 9;
  EXPECT_EQ(Stream::connect_inner(bad, net::SocketAddress::v4(127, 0, 0, 1, 1), 1s).error().message(),
            "unknown light engine state");
}

}  // namespace ether_dream_stream_test
