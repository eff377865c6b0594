// The OSC input handler: events and latest values from decoded packets, the
// fixed bounds under a flood, the incoming traffic log, and datagrams read
// from its socket on loopback.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "dac/net/udp.hpp"
#include "runtime/osc/handler.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace quorvexia::runtime;
namespace osc = quorvexia::engine::osc;
namespace net = quorvexia::dac::net;

osc::Packet message(std::string address, std::vector<osc::Argument> args = {}) {
  return osc::Packet{osc::Message{std::move(address), std::move(args)}};
}

TEST(OscHandler, MessagesBecomeEventsByTheirArguments) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<osc::Argument> args;
    OscInputEvent event;
  } cases[] = {
      {"string then float", {std::string("x"), 0.0f}, OscValueEvent{"/a", 0.0f, false}},
      {"true", {true}, OscValueEvent{"/a", 1.0f, true}},
      {"false", {false}, OscValueEvent{"/a", 0.0f, false}},
      {"int", {std::int32_t{-3}, 9.0f}, OscValueEvent{"/a", -3.0f, true}},
      {"int64", {std::int64_t{0}}, OscValueEvent{"/a", 0.0f, false}},
      {"double", {0.25}, OscValueEvent{"/a", 0.25f, true}},
      {"none", {}, OscNoArgsEvent{"/a"}},
      {"string", {std::string("hello")}, OscInvalidArgsEvent{"/a", "\"hello\""}},
      {"others", {osc::Nil{}, std::string("s"), osc::Blob{1}, osc::Array{1.0f}},
       OscInvalidArgsEvent{"/a", "Nil, \"s\", Blob(1 bytes), Array([Float(1)])"}},
  };
  for (const auto& c : cases) {
    OscHandler h;
    h.handle_packet(message("/a", c.args));
    ASSERT_EQ(h.events().size(), 1u) << c.name;
    EXPECT_EQ(h.events().front(), c.event) << c.name;
  }
  // NaN is a value and counts as pressed.
  OscHandler h;
  h.handle_packet(message("/a", {nan}));
  const auto& v = std::get<OscValueEvent>(h.events().front());
  EXPECT_TRUE(std::isnan(v.value));
  EXPECT_TRUE(v.trigger);
}

TEST(OscHandler, LatestValuesHoldNumericArgumentsOnly) {
  quorvexia::runtime::testing::LogCapture log("trace");
  OscHandler h;
  h.handle_packet(message("/fader", {std::string("x"), 0.0f}));
  ASSERT_EQ(h.latest_values().count("/fader"), 1u);
  const auto& fader = h.latest_values().at("/fader");
  EXPECT_EQ(fader.args, (std::vector<std::optional<float>>{std::nullopt, 0.0f}));
  EXPECT_EQ(fader.seq, 1u);
  EXPECT_EQ(h.message_counter(), 1u);

  h.handle_packet(message("/ping"));
  h.handle_packet(message("/name", {std::string("hello")}));
  EXPECT_EQ(h.latest_values().size(), 1u);
  EXPECT_EQ(h.message_counter(), 1u);
  EXPECT_EQ(log.count("[OSC] No valid argument in message: /name"), 1u);
  EXPECT_EQ(log.count("[OSC] Received: /fader args=[String(\"x\"), Float(0)]"), 1u);

  // The address keeps its case.
  h.handle_packet(message("/Fader", {1.0f}));
  EXPECT_EQ(h.latest_values().size(), 2u);
  EXPECT_EQ(h.latest_values().at("/Fader").seq, 2u);
  EXPECT_EQ(event_address(h.events().back()), "/Fader");
  EXPECT_EQ(h.snapshot().size(), 2u);
}

TEST(OscHandler, BundlesUnpackInOrder) {
  OscHandler h;
  h.handle_packet(osc::Packet{osc::Bundle{
      osc::TimeTag{99, 0},
      {message("/one", {1.0f}),
       osc::Packet{osc::Bundle{osc::kImmediately, {message("/two"), message("/three", {std::int32_t{3}})}}}}}});
  auto events = h.take_events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(event_address(events[0]), "/one");
  EXPECT_EQ(events[1], OscInputEvent{OscNoArgsEvent{"/two"}});
  EXPECT_EQ(event_address(events[2]), "/three");
  EXPECT_TRUE(h.events().empty());
}

TEST(OscHandler, AFloodKeepsTheNewestEventsAndLogsTheDropped) {
  quorvexia::runtime::testing::LogCapture quiet("warn");
  OscHandler h;
  for (int i = 0; i < 300; ++i) h.handle_packet(message("/m/" + std::to_string(i), {1.0f}));
  ASSERT_EQ(h.events().size(), 256u);
  EXPECT_EQ(event_address(h.events().front()), "/m/44");
  auto log = h.log().snapshot();
  ASSERT_EQ(log->size(), 44u);
  for (std::size_t i = 0; i < 44; ++i) {
    EXPECT_EQ((*log)[i].address, "/m/" + std::to_string(i));
    EXPECT_EQ((*log)[i].outcome, OscDebugOutcome::of(OscOutcomeKind::Dropped));
    EXPECT_EQ((*log)[i].args, "");
    EXPECT_EQ((*log)[i].direction, OscDirection::Incoming);
  }
}

TEST(OscHandler, TheAddressTableForgetsTheLeastRecentlyUpdated) {
  quorvexia::runtime::testing::LogCapture quiet("warn");
  OscHandler h;
  for (int i = 0; i < 1024; ++i) h.handle_packet(message("/a/" + std::to_string(i), {1.0f}));
  // Updating an old address moves it to the newest end instead of evicting.
  h.handle_packet(message("/a/0", {2.0f}));
  EXPECT_EQ(h.latest_values().size(), 1024u);
  h.handle_packet(message("/a/new", {1.0f}));
  EXPECT_EQ(h.latest_values().size(), 1024u);
  EXPECT_TRUE(h.latest_values().contains("/a/0"));
  EXPECT_FALSE(h.latest_values().contains("/a/1"));
  EXPECT_EQ(h.latest_values().at("/a/new").seq, 1026u);

  OscHandler fresh;
  for (int i = 0; i < 1025; ++i) fresh.handle_packet(message("/b/" + std::to_string(i), {1.0f}));
  EXPECT_FALSE(fresh.latest_values().contains("/b/0"));
  EXPECT_TRUE(fresh.latest_values().contains("/b/1024"));
}

TEST(OscHandler, TheIncomingLogKeepsTheNewest250) {
  OscHandler h;
  for (int i = 0; i < 251; ++i)
    h.log_incoming("/x/" + std::to_string(i), "0.50", OscDebugOutcome::with_target(OscOutcomeKind::Mapping, "Bpm"));
  auto first = h.log().snapshot();
  ASSERT_EQ(first->size(), 250u);
  EXPECT_EQ(first->front().address, "/x/1");
  EXPECT_EQ(first->back().outcome.display(), "Mapping: Bpm");
  EXPECT_EQ(h.log().snapshot(), first);
  h.log_incoming("/y", "", OscDebugOutcome::of(OscOutcomeKind::InvalidArgs));
  EXPECT_NE(h.log().snapshot(), first);
  EXPECT_EQ(h.log().snapshot()->back().outcome.display(), "Invalid args");
}

TEST(OscHandler, ReadsDatagramsFromItsSocketAndDropsWhatDoesNotDecode) {
  quorvexia::runtime::testing::LogCapture log("debug");
  OscHandler h;
  h.listen(0);
  ASSERT_EQ(h.state(), OscInputState::Listening);
  auto port = h.bound_port();
  ASSERT_TRUE(port);
  auto sender = net::UdpSocket::bind(net::SocketAddress::v4(127, 0, 0, 1, 0));
  ASSERT_TRUE(sender);
  const auto to = net::SocketAddress::v4(127, 0, 0, 1, *port);
  const std::vector<std::uint8_t> junk{'n', 'o', 'p', 'e'};
  std::vector<std::uint8_t> huge = *osc::encode(message("/big", {osc::Blob(5000, 7)}));
  ASSERT_TRUE(sender->send_to(junk, to));
  ASSERT_TRUE(sender->send_to(huge, to));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(sender->send_to(*osc::encode(message("/n", {float(i)})), to));

  // Datagrams on loopback are queued by the time send returns; each call
  // reads at most 16 of them.
  EXPECT_EQ(h.receive(16), 16u);
  EXPECT_EQ(h.events().size(), 14u);
  EXPECT_EQ(h.receive(16), 6u);
  EXPECT_EQ(h.receive(16), 0u);
  auto events = h.take_events();
  ASSERT_EQ(events.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(std::get<OscValueEvent>(events[i]).value, float(i));
  EXPECT_EQ(log.count("[OSC] Failed to decode packet"), 2u);
  EXPECT_EQ(log.count("[OSC] Listening on UDP port 0"), 1u);

  // The same port keeps the socket; closing forgets the latest values only.
  h.listen(0);
  EXPECT_EQ(h.bound_port(), port);
  h.handle_packet(message("/kept"));
  h.close();
  EXPECT_EQ(h.state(), OscInputState::Off);
  EXPECT_TRUE(h.latest_values().empty());
  EXPECT_EQ(h.events().size(), 1u);
  EXPECT_EQ(log.count("[OSC] Disabled"), 1u);
}

TEST(OscHandler, APortInUseLeavesTheInputFailed) {
  quorvexia::runtime::testing::LogCapture log;
  auto taken = net::UdpSocket::bind(net::SocketAddress::v4(0, 0, 0, 0, 0));
  ASSERT_TRUE(taken);
  const auto port = taken->local_address()->port;
  OscHandler h;
  h.listen(port);
  EXPECT_EQ(h.state(), OscInputState::Failed);
  EXPECT_EQ(h.port(), port);
  EXPECT_EQ(log.count(fmt::format("[OSC] Failed to bind to port {}: ", port)), 1u);
}

}  // namespace
