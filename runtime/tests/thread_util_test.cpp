// Bounded joins and interruptible waits for worker threads.

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "engine/util/panic.hpp"
#include "runtime/thread/thread_util.hpp"

namespace thread_util_test {

using namespace quorvexia::runtime;
using namespace std::chrono_literals;

TEST(JoinWithTimeout, FinishedPanickingAndStuckThreads) {
  auto quick = thread_util::spawn_joinable("quick", [] {});
  EXPECT_TRUE(thread_util::join_with_timeout(std::move(quick), 5s));

  quorvexia::engine::set_panic_hook([](const quorvexia::engine::PanicInfo&) {});
  auto panicking = thread_util::spawn_joinable("panicking", [] { throw std::runtime_error("boom"); });
  EXPECT_TRUE(thread_util::join_with_timeout(std::move(panicking), 5s));
  quorvexia::engine::set_panic_hook(nullptr);

  auto release = std::make_shared<std::atomic<bool>>(false);
  auto running = std::make_shared<std::atomic<bool>>(true);
  auto stuck = thread_util::spawn_joinable("stuck", [release, running] {
    while (!release->load()) std::this_thread::sleep_for(1ms);
    running->store(false);
  });
  EXPECT_FALSE(thread_util::join_with_timeout(std::move(stuck), 30ms));
  EXPECT_TRUE(running->load()) << "the thread goes on, detached";
  release->store(true);
  while (running->load()) std::this_thread::sleep_for(1ms);
}

TEST(JoinWithTimeout, ZeroDurationIsAlwaysFalse) {
  auto done = thread_util::spawn_joinable("done", [] {});
  while (!done.finished->load()) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(thread_util::join_with_timeout(std::move(done), 0ms));
}

TEST(WaitForShutdown, StopDroppedSenderAndSilence) {
  {
    auto [sender, receiver] = quorvexia::engine::make_channel<thread_util::Stop>(1);
    ASSERT_TRUE(sender.try_send(thread_util::Stop{}).has_value());
    EXPECT_TRUE(thread_util::wait_for_shutdown(receiver, 10s));
  }
  {
    auto [sender, receiver] = quorvexia::engine::make_channel<thread_util::Stop>(1);
    { auto gone = std::move(sender); }
    EXPECT_TRUE(thread_util::wait_for_shutdown(receiver, 10s));
  }
  {
    auto [sender, receiver] = quorvexia::engine::make_channel<thread_util::Stop>(1);
    EXPECT_FALSE(thread_util::wait_for_shutdown(receiver, 20ms));
    // A duration past the clock's range waits without a deadline.
    std::thread stopper([sender = std::move(sender)]() mutable { sender.try_send(thread_util::Stop{}); });
    EXPECT_TRUE(thread_util::wait_for_shutdown(receiver, std::chrono::milliseconds::max()));
    stopper.join();
  }
}

}  // namespace thread_util_test
