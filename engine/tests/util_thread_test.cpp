#include "engine/util/thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace quorvexia::engine {
namespace util_thread_test {

TEST(UtilThread, OsNameShortening) {
  const struct {
    std::string input, expected;
  } cases[] = {
      {"", ""},
      {"show", "show"},
      {"exactly15bytes!", "exactly15bytes!"},
      {"sixteen-bytes-ab", "sixteen-bytes-a"},
      {"quorvexia-dac-discovery", "quorvexia-dac-d"},
      // "é" is two bytes (C3 A9); here it would straddle the 15-byte cut.
      {"abcdefghijklmn\xC3\xA9xyz", "abcdefghijklmn"},
      // ...and here it ends exactly at byte 15, so it is kept.
      {"abcdefghijklm\xC3\xA9xyz", "abcdefghijklm\xC3\xA9"},
      // "€" is three bytes (E2 82 AC), starting at byte 14 or 15.
      {"abcdefghijklm\xE2\x82\xAC", "abcdefghijklm"},
      {"abcdefghijkl\xE2\x82\xAC\xE2\x82\xAC", "abcdefghijkl\xE2\x82\xAC"},
      // A four-byte character cut after its first byte.
      {"abcdefghijklmn\xF0\x9F\x8E\xB5", "abcdefghijklmn"},
      // Fifteen bytes of accented letters fit as seven whole ones.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      // Not UTF-8 (continuation bytes only): plain byte cut.
      {std::string(20, '\x80'), std::string(15, '\x80')},
      // The name ends at a NUL byte.
      {std::string("midi\0input", 10), "midi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "input \"" << c.input << '"');
    const std::string os_name = thread_os_name(c.input);
    EXPECT_EQ(os_name, c.expected);
    EXPECT_LE(os_name.size(), 15u);
  }
}

TEST(UtilThread, SpawnNamedSetsOsNameAndPassesStopToken) {
  std::string seen;
  spawn_named("quorvexia-audio-input", [&] { seen = current_thread_name(); }).join();
  EXPECT_EQ(seen, "quorvexia-audio");

  std::atomic<bool> stopped = false;
  {
    auto worker = spawn_named("show\xC3\xA9", [&](std::stop_token stop) {
      seen = current_thread_name();
      while (!stop.stop_requested()) {
        std::this_thread::yield();
      }
      stopped = true;
    });
  }  // the jthread requests stop and joins here
  EXPECT_TRUE(stopped.load());
  EXPECT_EQ(seen, "show\xC3\xA9");
}

TEST(UtilThread, SetCurrentThreadName) {
  std::string seen;
  std::jthread([&] {
    set_current_thread_name("a-rather-long-worker-name");
    seen = current_thread_name();
  }).join();
  EXPECT_EQ(seen, "a-rather-long-w");
}

// A thread with its own stack size: named, given at least the stack asked
// for (a buffer that size fits), stopped and joined on destruction.
TEST(UtilThread, SizedThreadGetsItsStackNameAndStopToken) {
  constexpr std::size_t kStack = std::size_t{3} << 20;
  std::string seen;
  std::size_t deepest = 0;
  std::atomic<bool> stopped = false;
  {
    SizedThread worker = spawn_named("sized-worker-thread", kStack, [&](std::stop_token stop) {
      seen = current_thread_name();
      // Most of the stack at once: past std::thread's default on systems
      // whose limit is low, within the size asked for.
      volatile char buffer[kStack / 2];
      buffer[0] = 1;
      buffer[sizeof buffer - 1] = 1;
      deepest = sizeof buffer;
      while (!stop.stop_requested()) std::this_thread::yield();
      stopped = true;
    });
    EXPECT_TRUE(worker.joinable());
    EXPECT_GE(worker.stack_bytes(), kStack);
  }
  EXPECT_TRUE(stopped.load());
  EXPECT_EQ(seen, "sized-worker-th");
  EXPECT_EQ(deepest, kStack / 2);

  SizedThread once = spawn_named("sized-once", 64 * 1024, [&] { seen = current_thread_name(); });
  once.join();
  EXPECT_FALSE(once.joinable());
  EXPECT_EQ(seen, "sized-once");
}

}  // namespace util_thread_test
}  // namespace quorvexia::engine
