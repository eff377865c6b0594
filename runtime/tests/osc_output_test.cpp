// The OSC output handler against a UDP receiver on loopback: what it sends,
// what echo suppression holds back, the outgoing traffic log, and sends
// while the destination's name is still being looked up.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dac/net/udp.hpp"
#include "runtime/osc/output.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace quorvexia::runtime;
using namespace std::chrono_literals;
namespace osc = quorvexia::engine::osc;
namespace net = quorvexia::dac::net;
using quorvexia::runtime::testing::LogCapture;

// A UDP peer on loopback that reads what the handler sends.
struct Receiver {
  net::UdpSocket socket = *net::UdpSocket::bind(net::SocketAddress::v4(127, 0, 0, 1, 0));
  std::uint16_t port = socket.local_address()->port;

  Receiver() { (void)socket.set_read_timeout(std::chrono::seconds(10)); }

  std::optional<osc::Packet> next() {
    std::vector<std::uint8_t> buffer(65536);
    auto got = socket.recv(buffer);
    if (!got) return std::nullopt;
    buffer.resize(*got);
    auto p = osc::decode(buffer);
    return p ? std::optional(*p) : std::nullopt;
  }
  // The next message's address and, when it has one, its argument.
  std::string next_address() {
    auto p = next();
    if (!p) return "(nothing)";
    return std::get<osc::Message>(p->value).address;
  }
};

std::vector<OscDebugEntry> entries(OscOutputHandler& h) { return *h.log().snapshot(); }

TEST(OscOutput, ClosedHandlerSendsAndLogsNothing) {
  LogCapture log("trace");
  Receiver rx;
  OscOutputHandler h;
  const auto exercise = [&] {
    h.suppress("/held", std::chrono::steady_clock::now() + 1h);
    h.send_float("/a", 1.0f);
    h.send_string("/b", "x");
    h.send_float_inner("/c", 2.0f);
    h.send_float("/held", 3.0f);
    const osc::Message m{"/d", {1.0f}};
    h.send_bundle(std::span(&m, 1));
  };
  exercise();
  EXPECT_TRUE(entries(h).empty());
  h.enable("127.0.0.1", rx.port);
  h.disable();
  exercise();
  EXPECT_TRUE(entries(h).empty());
  std::size_t out_lines = 0;
  for (const auto& l : log.lines())
    if (l.message.find("[OSC OUT]") != std::string::npos) ++out_lines;
  EXPECT_EQ(out_lines, 2u);  // enabled and disabled

}

TEST(OscOutput, SendsFloatsAndStringsAndLogsThem) {
  Receiver rx;
  OscOutputHandler h;
  h.enable("127.0.0.1", rx.port);
  h.send_float("/speed", 1.0f);
  h.send_string("/name", "Main");
  auto first = rx.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (osc::Packet{osc::Message{"/speed", {1.0f}}}));
  auto second = rx.next();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (osc::Packet{osc::Message{"/name", {std::string("Main")}}}));
  const auto log = entries(h);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].args, "1.00");
  EXPECT_EQ(log[1].args, "\"Main\"");
  for (const auto& e : log) {
    EXPECT_EQ(e.outcome.kind, OscOutcomeKind::Sent);
    EXPECT_EQ(e.direction, OscDirection::Outgoing);
  }
}

TEST(OscOutput, SuppressionHoldsBackUntilTheDeadline) {
  Receiver rx;
  OscOutputHandler h;
  h.enable("127.0.0.1", rx.port);
  const auto now = std::chrono::steady_clock::now();
  h.suppress("/held", now + 1h);
  h.suppress("/expired", now - 1ms);
  h.send_float("/held", 0.5f);
  h.send_string("/held", "x");
  h.send_float("/expired", 0.25f);
  // Feedback that must get through (a toggle) ignores the table.
  h.send_float_inner("/held", 1.0f);
  EXPECT_EQ(rx.next_address(), "/expired");
  EXPECT_EQ(rx.next_address(), "/held");
  EXPECT_EQ(h.suppressed_count(), 2u);  // the expired entry stays until a clean-up
  EXPECT_FALSE(h.is_suppressed("/expired"));
  EXPECT_TRUE(h.is_suppressed("/held"));
  EXPECT_FALSE(h.is_suppressed("/HELD"));
  const auto log = entries(h);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].outcome.kind, OscOutcomeKind::Suppressed);
  EXPECT_EQ(log[0].args, "0.50");
  EXPECT_EQ(log[1].outcome.kind, OscOutcomeKind::Suppressed);
  EXPECT_EQ(log[1].args, "\"x\"");
  EXPECT_EQ(log[2].outcome.kind, OscOutcomeKind::Sent);

  // Disabling forgets every entry.
  h.disable();
  h.enable("127.0.0.1", rx.port);
  EXPECT_EQ(h.suppressed_count(), 0u);
  h.send_float("/held", 0.5f);
  EXPECT_EQ(rx.next_address(), "/held");
}

TEST(OscOutput, CleanUpRunsOnlyAboveAHundredEntries) {
  OscOutputHandler h;
  const auto past = std::chrono::steady_clock::now() - 1ms;
  for (int i = 0; i < 100; ++i) h.suppress("/e/" + std::to_string(i), past);
  h.send_float("/x", 1.0f);
  h.send_string("/x", "s");
  EXPECT_EQ(h.suppressed_count(), 100u);
  h.suppress("/live", std::chrono::steady_clock::now() + 1h);
  h.send_float("/x", 1.0f);
  EXPECT_EQ(h.suppressed_count(), 1u);
  for (int i = 0; i < 100; ++i) h.suppress("/e/" + std::to_string(i), past);
  h.send_string("/x", "s");
  EXPECT_EQ(h.suppressed_count(), 1u);
}

TEST(OscOutput, EnableRebindsOnlyForANewDestination) {
  LogCapture log;
  Receiver rx;
  OscOutputHandler h;
  h.enable("127.0.0.1", rx.port);
  h.enable("127.0.0.1", rx.port);
  EXPECT_EQ(log.count("[OSC OUT] Enabled, sending to"), 1u);
  Receiver other;
  h.enable("127.0.0.1", other.port);
  EXPECT_EQ(log.count(fmt::format("[OSC OUT] Enabled, sending to 127.0.0.1:{}", other.port)), 1u);
  h.send_float("/moved", 1.0f);
  EXPECT_EQ(other.next_address(), "/moved");
  EXPECT_EQ(h.port(), other.port);
}

TEST(OscOutput, EnableLogsTheDestinationAsGiven) {
  LogCapture log;
  OscOutputHandler h;
  h.enable("127.0.0.1", 9001);
  EXPECT_EQ(log.count("[OSC OUT] Enabled, sending to 127.0.0.1:9001"), 1u);
}

TEST(OscOutput, LongListsGoInBundlesOfTwelve) {
  Receiver rx;
  OscOutputHandler h;
  h.enable("127.0.0.1", rx.port);
  std::vector<osc::Message> messages;
  for (int i = 0; i < 13; ++i) messages.push_back(osc::Message{"/info/entry", {std::int32_t{i}, std::string("x")}});
  messages[0].address = "/first";
  h.send_bundle(messages);
  auto a = rx.next();
  auto b = rx.next();
  ASSERT_TRUE(a && b);
  const auto& first = std::get<osc::Bundle>(a->value);
  const auto& second = std::get<osc::Bundle>(b->value);
  EXPECT_EQ(first.time, osc::kImmediately);
  ASSERT_EQ(first.content.size(), 12u);
  ASSERT_EQ(second.content.size(), 1u);
  EXPECT_EQ(std::get<osc::Message>(second.content[0].value).args[0], osc::Argument{std::int32_t{12}});
  const auto log = entries(h);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].address, "/first");
  EXPECT_EQ(log[0].args, "bundle (13 msgs)");
  EXPECT_EQ(log[0].outcome.kind, OscOutcomeKind::Sent);
}

TEST(OscOutput, UnencodableMessagesAreFailedSends) {
  LogCapture log;
  Receiver rx;
  OscOutputHandler h;
  h.enable("127.0.0.1", rx.port);
  h.send_float("no-slash", 1.0f);
  const osc::Message bad{"/ok", {std::string("a\0b", 3)}};
  h.send_bundle(std::span(&bad, 1));
  const auto log_entries = entries(h);
  ASSERT_EQ(log_entries.size(), 2u);
  EXPECT_EQ(log_entries[0].outcome.kind, OscOutcomeKind::SendFailed);
  EXPECT_EQ(log_entries[1].outcome.kind, OscOutcomeKind::SendFailed);
  EXPECT_EQ(log.count("[OSC OUT] Encode error:"), 1u);
  EXPECT_EQ(log.count("[OSC OUT] Bundle encode error:"), 1u);
}

// A name service that answers only when the test lets it.
struct SlowResolver final : HostResolver {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  net::SocketAddress answer;
  net::IoResult<net::SocketAddress> resolve(const std::string&, std::uint16_t) override {
    released.wait();
    return answer;
  }
};

TEST(OscOutput, SendsNeverWaitForTheNameLookUp) {
  Receiver rx;
  auto resolver = std::make_shared<SlowResolver>();
  resolver->answer = net::SocketAddress::v4(127, 0, 0, 1, rx.port);
  OscOutputHandler h(resolver);
  h.enable("studio-pc.example", rx.port);
  // The resolver has not answered: each send returns and is a failed send.
  h.send_float("/early", 1.0f);
  h.send_string("/early", "x");
  for (const auto& e : entries(h)) EXPECT_EQ(e.outcome.kind, OscOutcomeKind::SendFailed);
  EXPECT_EQ(entries(h).size(), 2u);
  resolver->release.set_value();
  // The worker hands the address over once resolve returns.
  for (int i = 0; i < 10000 && entries(h).back().outcome.kind != OscOutcomeKind::Sent; ++i) {
    std::this_thread::sleep_for(1ms);
    h.send_float("/late", 1.0f);
  }
  EXPECT_EQ(entries(h).back().outcome.kind, OscOutcomeKind::Sent);
  EXPECT_EQ(rx.next_address(), "/late");
}

}  // namespace
