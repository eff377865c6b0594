// The OSC codec and handlers against independent OSC implementations on
// 127.0.0.1: the npm `osc` package (testing/conformance/) and liblo's
// command-line tools. Each peer sends every argument type it knows (the npm
// peer also nested bundles) and receives our floats, strings and bundles. A
// test is skipped, saying why, only when its peer is not installed.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "dac/net/udp.hpp"
#include "runtime/osc/handler.hpp"
#include "runtime/osc/output.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace quorvexia::runtime;
namespace osc = quorvexia::engine::osc;
namespace net = quorvexia::dac::net;

const std::filesystem::path kPeers = QUORVEXIA_CONFORMANCE_DIR;

bool on_path(const char* tool) { return std::system(fmt::format("command -v {} >/dev/null 2>&1", tool).c_str()) == 0; }

std::optional<std::string> node_missing() {
  if (!on_path("node")) return "Node.js is not installed";
  if (!std::filesystem::exists(kPeers / "node_modules" / "osc" / "package.json"))
    return "the npm osc package is not installed (scripts/deps.sh installs it)";
  return std::nullopt;
}

// A child process whose standard output is read line by line, each read
// waiting at most 10 s for its line; the process is killed when the test
// is done with it.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  std::optional<std::string> line(int wait_ms = 10000) {
    for (;;) {
      const auto nl = buffered_.find('\n');
      if (nl != std::string::npos) {
        std::string out = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        return out;
      }
      if (!readable(wait_ms)) return std::nullopt;
      char chunk[4096];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  bool readable(int wait_ms) {
    if (buffered_.find('\n') != std::string::npos) return true;
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, wait_ms) > 0;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffered_;
};

// A raw receiver for what a peer sends.
struct RawReceiver {
  net::UdpSocket socket = *net::UdpSocket::bind(net::SocketAddress::v4(127, 0, 0, 1, 0));
  std::uint16_t port = socket.local_address()->port;
  RawReceiver() { (void)socket.set_read_timeout(std::chrono::seconds(10)); }
  std::optional<osc::Packet> next() {
    std::vector<std::uint8_t> buffer(65536);
    auto got = socket.recv(buffer);
    if (!got) return std::nullopt;
    buffer.resize(*got);
    auto p = osc::decode(buffer);
    EXPECT_TRUE(p) << (p ? "" : p.error().message);
    return p ? std::optional(*p) : std::nullopt;
  }
};

osc::Message message_of(const osc::Packet& p) { return std::get<osc::Message>(p.value); }

TEST(OscPeer, NodeSendsEveryArgumentTypeAndNestedBundles) {
  if (auto why = node_missing()) GTEST_SKIP() << *why;
  quorvexia::runtime::testing::LogCapture quiet("warn");
  RawReceiver rx;
  ASSERT_EQ(std::system(fmt::format("node '{}' send {}", (kPeers / "osc_peer.js").string(), rx.port).c_str()), 0);
  auto all = rx.next();
  auto bundle = rx.next();
  ASSERT_TRUE(all && bundle);
  const osc::Message expected{
      "/peer/all",
      {std::int32_t{-7}, 0.5f, std::int64_t{42}, 0.25, true, false, std::string("héllo"), osc::Blob{1, 2, 3},
       osc::TimeTag{7, 8}, osc::Char{'x'}, osc::Color{1, 2, 3, 255}, osc::Midi{0, 0x90, 60, 100}, osc::Nil{},
       osc::Infinitum{}, osc::Array{std::int32_t{1}, std::string("in")}}};
  EXPECT_EQ(message_of(*all), expected) << osc::describe_args(message_of(*all).args);

  OscHandler h;
  h.handle_packet(*all);
  h.handle_packet(*bundle);
  auto events = h.take_events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], OscInputEvent(OscValueEvent{"/peer/all", -7.0f, true}));
  EXPECT_EQ(events[1], OscInputEvent(OscValueEvent{"/peer/one", 1.0f, true}));
  EXPECT_EQ(events[2], OscInputEvent(OscNoArgsEvent{"/peer/two"}));
  EXPECT_EQ(events[3], OscInputEvent(OscInvalidArgsEvent{"/peer/three", "\"deep\""}));
  const auto& values = h.latest_values().at("/peer/all").args;
  ASSERT_EQ(values.size(), 15u);
  EXPECT_EQ(values[2], 42.0f);
  EXPECT_EQ(values[5], 0.0f);
  EXPECT_EQ(values[6], std::nullopt);
}

TEST(OscPeer, NodeReceivesOurFloatsStringsAndBundles) {
  if (auto why = node_missing()) GTEST_SKIP() << *why;
  quorvexia::runtime::testing::LogCapture quiet("warn");
  Child peer({"node", (kPeers / "osc_peer.js").string(), "receive", "4"});
  auto ready = peer.line();
  ASSERT_TRUE(ready && ready->starts_with("PORT ")) << ready.value_or("(no output)");
  const auto port = static_cast<std::uint16_t>(std::stoi(ready->substr(5)));

  OscOutputHandler out;
  out.enable("127.0.0.1", port);
  out.send_float("/ours/float", 0.5f);
  out.send_string("/ours/text", "Main");
  std::vector<osc::Message> list;
  for (int i = 0; i < 13; ++i) list.push_back(osc::Message{fmt::format("/ours/entry/{}", i), {float(i)}});
  out.send_bundle(list);

  std::vector<std::string> got;
  for (int i = 0; i < 4; ++i) {
    auto l = peer.line();
    ASSERT_TRUE(l) << "packet " << i;
    got.push_back(*l);
  }
  EXPECT_EQ(got[0], R"({"address":"/ours/float","args":[{"type":"f","value":0.5}]})");
  EXPECT_EQ(got[1], R"({"address":"/ours/text","args":[{"type":"s","value":"Main"}]})");
  EXPECT_NE(got[2].find(R"("timeTag":{"raw":[0,1])"), std::string::npos) << got[2];
  EXPECT_NE(got[2].find(R"({"address":"/ours/entry/11","args":[{"type":"f","value":11}]}]})"), std::string::npos)
      << got[2];
  EXPECT_NE(got[3].find(R"("packets":[{"address":"/ours/entry/12","args":[{"type":"f","value":12}]}]})"),
            std::string::npos)
      << got[3];
}

TEST(OscPeer, LibloSendsEveryArgumentTypeItKnows) {
  if (!on_path("oscsend")) GTEST_SKIP() << "liblo-tools (oscsend) is not installed";
  quorvexia::runtime::testing::LogCapture quiet("warn");
  RawReceiver rx;
  const std::string command = fmt::format(
      "oscsend 127.0.0.1 {} /lo/all ihfdscmTFNI -5 4294967296 0.5 0.25 'hé llo' x 00904064", rx.port);
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_EQ(std::system(fmt::format("oscsend 127.0.0.1 {} /lo/ping", rx.port).c_str()), 0);
  auto all = rx.next();
  auto ping = rx.next();
  ASSERT_TRUE(all && ping);
  EXPECT_EQ(message_of(*all),
            (osc::Message{"/lo/all",
                          {std::int32_t{-5}, std::int64_t{4294967296}, 0.5f, 0.25, std::string("hé llo"),
                           osc::Char{'x'}, osc::Midi{0, 0x90, 0x40, 0x64}, true, false, osc::Nil{},
                           osc::Infinitum{}}}))
      << osc::describe_args(message_of(*all).args);
  OscHandler h;
  h.handle_packet(*all);
  h.handle_packet(*ping);
  auto events = h.take_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], OscInputEvent(OscValueEvent{"/lo/all", -5.0f, true}));
  EXPECT_EQ(events[1], OscInputEvent(OscNoArgsEvent{"/lo/ping"}));
}

TEST(OscPeer, LibloDumpsOurFloatsStringsAndBundles) {
  if (!on_path("oscdump")) GTEST_SKIP() << "liblo-tools (oscdump) is not installed";
  quorvexia::runtime::testing::LogCapture quiet("error");
  std::uint16_t port = 0;
  {
    auto probe = net::UdpSocket::bind(net::SocketAddress::v4(127, 0, 0, 1, 0));
    ASSERT_TRUE(probe);
    port = probe->local_address()->port;
  }
  Child dump({"oscdump", "-L", std::to_string(port)});
  OscOutputHandler out;
  out.enable("127.0.0.1", port);
  // oscdump says nothing when it is ready: knock until it shows a message.
  bool heard = false;
  for (int i = 0; i < 100 && !heard; ++i) {
    out.send_float("/knock", 1.0f);
    heard = dump.readable(100);
  }
  ASSERT_TRUE(heard) << "oscdump never showed a message";
  while (dump.readable(0)) {
    auto l = dump.line(100);
    if (!l || l->find("/knock") == std::string::npos) break;
  }
  out.send_float("/ours/float", 0.5f);
  out.send_string("/ours/text", "Main");
  std::vector<osc::Message> list;
  for (int i = 0; i < 13; ++i) list.push_back(osc::Message{fmt::format("/ours/entry/{}", i), {float(i)}});
  out.send_bundle(list);

  std::vector<std::string> lines;
  while (lines.size() < 15) {
    auto l = dump.line();
    ASSERT_TRUE(l) << "after " << lines.size() << " lines";
    if (l->find("/knock") != std::string::npos) continue;
    lines.push_back(*l);
  }
  EXPECT_TRUE(lines[0].ends_with("/ours/float f 0.500000")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("/ours/text s \"Main\"")) << lines[1];
  for (int i = 0; i < 13; ++i)
    EXPECT_TRUE(lines[2 + i].ends_with(fmt::format("/ours/entry/{} f {}.000000", i, i))) << lines[2 + i];
}

}  // namespace
