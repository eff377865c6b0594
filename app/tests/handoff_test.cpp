// The single-instance hand-off: the socket's place, the listener's reading
// of a connection and the client.

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/handoff/single_instance.hpp"
#include "app/instance/instance_guard.hpp"
#include "app/tests/process_support.hpp"

namespace handoff_test {

using namespace quorvexia::app;
using Paths = std::vector<std::filesystem::path>;

// A connected pair; the test writes on `client` and the listener reads
// `server`.
struct Pair {
  Pair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }
  ~Pair() {
    if (fds[0] >= 0) ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void send_and_close(const std::string& text) {
    ::send(fds[0], text.data(), text.size(), MSG_NOSIGNAL);
    ::close(fds[0]);
    fds[0] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(HandoffConnection, ExistingPathsInOrder) {
  test::Sandbox box;
  const auto a = box.root / "a.quor";
  const auto b = box.root / "b.png";
  std::ofstream(a) << "x";
  std::ofstream(b) << "x";
  struct Case {
    std::string text;
    Paths expected;
  };
  const Case cases[] = {
      {a.string() + "\n" + (box.root / "missing.quor").string() + "\n", {a}},
      {a.string() + "\n\n" + b.string(), {a, b}},  // empty line skipped, last line without line feed taken
      {"", {}},
  };
  for (const auto& c : cases) {
    Pair pair;
    pair.send_and_close(c.text);
    auto paths = handoff::read_connection(pair.fds[1]);
    ASSERT_TRUE(paths.has_value()) << paths.error().message;
    EXPECT_EQ(*paths, c.expected);
  }
}

TEST(HandoffConnection, BytesThatAreNotUtf8DropTheWholeConnection) {
  test::Sandbox box;
  const auto a = box.root / "a.quor";
  std::ofstream(a) << "x";
  Pair pair;
  pair.send_and_close(a.string() + "\n\xff\xfe\n");
  handoff::take_pending();
  handoff::serve_connection(pair.fds[1]);
  pair.fds[1] = -1;  // closed by the listener
  EXPECT_TRUE(handoff::take_pending().empty());
}

TEST(HandoffConnection, SilentClientIsDroppedAndTheNextOneServed) {
  test::Sandbox box;
  const auto a = box.root / "a.quor";
  std::ofstream(a) << "x";
  Pair silent;
  auto dropped = handoff::read_connection(silent.fds[1], std::chrono::milliseconds(50));
  ASSERT_FALSE(dropped.has_value());
  EXPECT_EQ(dropped.error().code, ETIMEDOUT);

  Pair next;
  next.send_and_close(a.string() + "\n");
  handoff::take_pending();
  handoff::serve_connection(next.fds[1]);
  next.fds[1] = -1;
  EXPECT_EQ(handoff::take_pending(), Paths{a});
  EXPECT_TRUE(handoff::take_pending().empty()) << "taking empties the list";
}

TEST(HandoffSocket, PlaceFollowsTheRuntimeDirectory) {
  test::Sandbox box;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", box.runtime().c_str(), 1);
  EXPECT_EQ(handoff::socket_path(box.config()),
            box.runtime() / (instance::file_open_endpoint(box.config()) + ".sock"));
  // Unset, empty or relative: the fallback, never the current folder.
  const std::filesystem::path fallback = "/tmp/quorvexia-" + std::to_string(::geteuid());
  for (const char* value : {static_cast<const char*>(nullptr), "", "run/user"}) {
    if (value) {
      ::setenv("XDG_RUNTIME_DIR", value, 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    EXPECT_EQ(handoff::runtime_dir(), fallback) << (value ? value : "unset");
  }
  if (old) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

TEST(HandoffConnection, ALineLongerThanAnyPathDropsTheWholeConnection) {
  test::Sandbox box;
  const auto a = box.root / "a.quor";
  std::ofstream(a) << "x";
  const std::string longest(handoff::kMaxLineBytes, 'x');
  {
    Pair pair;
    pair.send_and_close(a.string() + "\n" + longest + "\n");
    auto paths = handoff::read_connection(pair.fds[1]);
    ASSERT_TRUE(paths.has_value()) << paths.error().message;
    EXPECT_EQ(*paths, Paths{a});
  }
  {
    Pair pair;
    pair.send_and_close(a.string() + "\n" + longest + "x\n");
    auto paths = handoff::read_connection(pair.fds[1]);
    ASSERT_FALSE(paths.has_value());
    EXPECT_EQ(paths.error().message, "file hand-off line longer than 4096 bytes refused");
  }
  {
    // A line that never ends is refused as soon as it is too long, not
    // after the time limit.
    Pair pair;
    const std::string endless(3 * handoff::kMaxLineBytes, 'x');
    ::send(pair.fds[0], endless.data(), endless.size(), MSG_NOSIGNAL);
    auto paths = handoff::read_connection(pair.fds[1], std::chrono::minutes(10));
    ASSERT_FALSE(paths.has_value());
    EXPECT_EQ(paths.error().message, "file hand-off line longer than 4096 bytes refused");
  }
}

TEST(HandoffSocket, ListenerFolderIsCreatedPrivateAndAGroupWritableOneRefused) {
  test::Sandbox box;
  const auto socket = box.root / "fresh" / "x.sock";
  auto bound = handoff::bind_listener(socket);
  ASSERT_TRUE(bound.has_value() && bound->has_value()) << (bound ? "" : bound.error().message);
  struct stat st {};
  ::stat(socket.parent_path().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::stat(socket.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Something answers there now: no second listener.
  auto again = handoff::bind_listener(socket);
  ASSERT_TRUE(again.has_value());
  EXPECT_FALSE(again->has_value());
  // A stale socket (nobody listening) is replaced.
  ::close(**bound);
  auto replaced = handoff::bind_listener(socket);
  ASSERT_TRUE(replaced.has_value() && replaced->has_value());
  ::close(**replaced);

  ::chmod(socket.parent_path().c_str(), 0770);
  auto refused = handoff::bind_listener(socket);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "this path must belong to this user and not be writable by others");
  EXPECT_FALSE(handoff::hand_off(socket, {}));
}

TEST(HandoffSocket, ClientFailsWithoutListener) {
  test::Sandbox box;
  EXPECT_FALSE(handoff::hand_off(box.runtime() / "none.sock", {"a.quor"}));
}

}  // namespace handoff_test
