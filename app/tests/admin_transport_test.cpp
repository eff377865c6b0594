// The local admin socket: frames, messages, the server's refusals and a
// whole exchange with a test host loop.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app/admin/admin_transport.hpp"
#include "app/tests/process_support.hpp"

namespace admin_transport_test {

using namespace quorvexia::app;
using namespace std::chrono_literals;

std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

TEST(AdminFrames, LengthIsLittleEndian) {
  EXPECT_EQ(admin::encode_length(300), (std::array<std::uint8_t, 4>{0x2C, 0x01, 0x00, 0x00}));
  EXPECT_EQ(admin::decode_length({0x2C, 0x01, 0x00, 0x00}), 300u);
}

TEST(AdminFrames, MessageForms) {
  EXPECT_EQ(admin::encode_message({"tab", 5}), R"({"name":"tab","deadline_ms":5})");
  struct Case {
    std::string body;
    std::string error;  // empty: accepted as name "n", deadline 7
  };
  const Case cases[] = {
      {R"({"deadline_ms":7,"name":"n","extra":[1]})", ""},
      {R"(["n",7])", ""},
      {R"({"deadline_ms":7})", "missing field `name` at line 1 column 1"},
      {R"({"name":"n","name":"m","deadline_ms":7})", "duplicate field `name`"},
      {R"({"name":"n","deadline_ms":7} x)", "trailing"},
      {"", "EOF"},
  };
  for (const auto& c : cases) {
    auto m = admin::decode_message(c.body);
    if (c.error.empty()) {
      ASSERT_TRUE(m.has_value()) << c.body << ": " << m.error();
      EXPECT_EQ(m->name, "n");
      EXPECT_EQ(m->deadline_ms, 7u);
    } else {
      ASSERT_FALSE(m.has_value()) << c.body;
      EXPECT_NE(m.error().find(c.error), std::string::npos) << c.body << ": " << m.error();
    }
  }
}

TEST(AdminFrames, ReplyForms) {
  EXPECT_EQ(admin::encode_reply(admin::Answer("tok\"en")), R"({"Ok":"tok\"en"})");
  EXPECT_EQ(admin::encode_reply(admin::Answer(std::unexpected("could not save token: x"))),
            R"({"Err":"could not save token: x"})");
  auto ok = admin::decode_reply(R"({"Ok":"t"})");
  ASSERT_TRUE(ok.has_value() && ok->has_value());
  EXPECT_EQ(**ok, "t");
  auto err = admin::decode_reply(R"({"Err":"no"})");
  ASSERT_TRUE(err.has_value() && !err->has_value());
  EXPECT_EQ(err->error(), "no");
  EXPECT_FALSE(admin::decode_reply(R"({"Maybe":"t"})").has_value());
  EXPECT_FALSE(admin::decode_reply(R"({"Ok":1})").has_value());
}

TEST(AdminEndpoint, FolderMustBePrivate) {
  test::Sandbox box;
  const auto base = box.root / "admin";
  auto path = admin::endpoint(box.config(), base);
  ASSERT_TRUE(path.has_value());
  struct stat st {};
  ::stat(base.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  for (mode_t mode : {0750, 0701}) {
    ::chmod(base.c_str(), mode);
    auto refused = admin::endpoint(box.config(), base);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "admin directory is not private");
    auto server = admin::Server::start(box.config(), {}, base);
    ASSERT_FALSE(server.has_value());
    EXPECT_EQ(server.error().message, "admin directory is not private");
    auto client = admin::request_token(box.config(), "n", base);
    ASSERT_FALSE(client.has_value());
    EXPECT_EQ(client.error().message, "admin directory is not private");
  }
  ::chmod(base.c_str(), 0700);
  const auto link = box.root / "link";
  std::filesystem::create_directory_symlink(base, link);
  auto via_link = admin::endpoint(box.config(), link);
  ASSERT_FALSE(via_link.has_value());
  EXPECT_EQ(via_link.error().message, "admin directory is not private");
}

// A connected client socket to the server of `box`, non-blocking on the
// server side like an accepted stream.
struct Exchange {
  Exchange() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }
  ~Exchange() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void server_nonblocking() { ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK); }
  void send(const std::string& bytes) { ::send(fds[0], bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void send_frame(const std::string& body) {
    const auto length = admin::encode_length(static_cast<std::uint32_t>(body.size()));
    send(std::string(length.begin(), length.end()) + body);
  }
  int fds[2];
};

TEST(AdminServing, BodyLimitIsCheckedBeforeTheBodyIsRead) {
  auto [sender, receiver] = quorvexia::engine::make_channel<admin::Request>(admin::kQueueCapacity);
  {
    Exchange x;
    x.server_nonblocking();
    const auto length = admin::encode_length(4097);
    x.send(std::string(length.begin(), length.end()));  // no body follows
    auto served = admin::serve_connection(x.fds[1], sender, {});
    ASSERT_FALSE(served.has_value());
    EXPECT_EQ(served.error().message, "admin message too long");
  }
  {
    // 4096 bytes are read and parsed: a long name, so the JSON is whole.
    Exchange x;
    x.server_nonblocking();
    const std::string prefix = R"({"deadline_ms":1,"name":")";
    std::string body = prefix + std::string(4096 - prefix.size() - 2, 'a') + "\"}";
    ASSERT_EQ(body.size(), 4096u);
    x.send_frame(body);
    auto served = admin::serve_connection(x.fds[1], sender, {});
    ASSERT_FALSE(served.has_value());
    EXPECT_EQ(served.error().code, ETIMEDOUT) << served.error().message;  // parsed; its deadline has passed
  }
  EXPECT_EQ(receiver.size(), 0u) << "a past deadline queues nothing";
}

TEST(AdminServing, MissingNameIsRefusedWithItsPosition) {
  auto [sender, receiver] = quorvexia::engine::make_channel<admin::Request>(admin::kQueueCapacity);
  Exchange x;
  x.server_nonblocking();
  x.send_frame(R"({"deadline_ms":99999999999999})");
  auto served = admin::serve_connection(x.fds[1], sender, {});
  ASSERT_FALSE(served.has_value());
  EXPECT_EQ(served.error().message, "missing field `name` at line 1 column 1");
  EXPECT_EQ(receiver.size(), 0u);
}

// A host loop that answers every request with the token "tok-" + name.
struct TestHost {
  explicit TestHost(admin::Server& server)
      : thread([&server, this] {
          while (!stop) {
            while (auto request = server.requests().try_receive()) {
              request->reply.try_send(admin::Answer("tok-" + request->name));
            }
            std::this_thread::sleep_for(2ms);
          }
        }) {}
  ~TestHost() {
    stop = true;
    thread.join();
  }
  std::atomic<bool> stop{false};
  std::thread thread;
};

TEST(AdminServer, ExchangeThroughTheSocket) {
  test::Sandbox box;
  const auto base = box.root / "admin";
  std::atomic<int> wakes{0};
  auto server = admin::Server::start(
      box.config(), [&] { ++wakes; }, base);
  ASSERT_TRUE(server.has_value()) << server.error().message;
  const auto socket = *admin::endpoint(box.config(), base);
  EXPECT_TRUE(std::filesystem::exists(socket));
  {
    TestHost host(**server);
    auto answer = admin::request_token(box.config(), "tablet", base);
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer, "tok-tablet");
    EXPECT_EQ(wakes.load(), 1);
  }
  server->reset();
  EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket file goes with the server";
}

TEST(AdminServer, SilentClientIsDroppedAndTheNextServed) {
  test::Sandbox box;
  const auto base = box.root / "admin";
  auto server = admin::Server::start(box.config(), {}, base);
  ASSERT_TRUE(server.has_value());
  const auto socket = *admin::endpoint(box.config(), base);
  TestHost host(**server);

  const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, socket.c_str());
  ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  // The server gives up on it after its I/O deadline and closes it without
  // a reply; the next client is then served.
  char byte;
  EXPECT_EQ(::recv(silent, &byte, 1, 0), 0);
  ::close(silent);
  auto answer = admin::request_token(box.config(), "next", base);
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ(answer->value_or(""), "tok-next");
}

TEST(AdminServer, StaleSocketFileIsReplaced) {
  test::Sandbox box;
  const auto base = box.root / "admin";
  const auto socket = *admin::endpoint(box.config(), base);
  {
    std::FILE* f = std::fopen(socket.c_str(), "w");
    std::fclose(f);
  }
  auto server = admin::Server::start(box.config(), {}, base);
  ASSERT_TRUE(server.has_value()) << server.error().message;
  TestHost host(**server);
  auto answer = admin::request_token(box.config(), "x", base);
  ASSERT_TRUE(answer.has_value());
}

}  // namespace admin_transport_test
