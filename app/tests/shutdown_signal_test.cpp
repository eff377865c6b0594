// The wake pair and the signal watch of headless mode.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/host/shutdown_signal.hpp"

namespace shutdown_signal_test {

using quorvexia::app::ShutdownHandle;
namespace shutdown_signal = quorvexia::app::shutdown_signal;
using namespace std::chrono_literals;

TEST(WakePair, WakesDuringARoundGiveOneExtraRoundNotSeveral) {
  ShutdownHandle handle;
  for (int i = 0; i < 3; ++i) handle.wake();
  EXPECT_TRUE(handle.wait(10ms));
  EXPECT_FALSE(handle.wait(10ms));
}

TEST(WakePair, AWakeFromAnotherThreadEndsTheWaitAndClonesShareIt) {
  ShutdownHandle handle;
  const ShutdownHandle clone = handle;
  std::thread waker([clone] {
    std::this_thread::sleep_for(5ms);
    clone.request();
  });
  // A minute: only the wake can end it in time for the test to pass.
  EXPECT_TRUE(handle.wait(60s));
  waker.join();
  EXPECT_TRUE(handle.requested());
  EXPECT_FALSE(handle.wait(1ms));
}

// Runs in a child process of its own: the signals must be blocked before
// any thread starts.
[[noreturn]] void stop_by_ctrl_c_without_sigterm_watch() {
  quorvexia::app::block_stop_signals();
  ShutdownHandle handle;
  quorvexia::app::watch_signals(handle, [](int signal) -> std::expected<int, std::string> {
    if (signal == SIGTERM) return std::unexpected(std::string("injected refusal"));
    return shutdown_signal::open_signal_watch(signal);
  });
  // Not watched: it stays pending and stops nothing.
  ::kill(::getpid(), SIGTERM);
  std::this_thread::sleep_for(50ms);
  if (handle.requested()) std::_Exit(3);
  ::kill(::getpid(), SIGINT);
  while (!handle.wait(10s)) {
  }
  std::_Exit(handle.requested() ? 0 : 4);
}

TEST(ShutdownSignalDeathTest, FailingSigtermWatchIsLoggedAndCtrlCStillStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(stop_by_ctrl_c_without_sigterm_watch(), testing::ExitedWithCode(0),
              "Cannot register SIGTERM handler: injected refusal(.|\n)*Shutdown requested");
}

[[noreturn]] void second_interrupt_changes_nothing() {
  quorvexia::app::block_stop_signals();
  ShutdownHandle handle;
  quorvexia::app::watch_signals(handle);
  ::kill(::getpid(), SIGINT);
  while (!handle.wait(10s)) {
  }
  ::kill(::getpid(), SIGINT);
  std::this_thread::sleep_for(50ms);
  std::_Exit(handle.requested() ? 0 : 4);
}

TEST(ShutdownSignalDeathTest, SecondCtrlCChangesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(second_interrupt_changes_nothing(), testing::ExitedWithCode(0), "Shutdown requested");
}

// A start-up handle: a stop signal before `serve` ends the process by that
// signal; one after it is a request.
[[noreturn]] void stop_during_start_up(int signal, bool served) {
  quorvexia::app::block_stop_signals();
  const ShutdownHandle handle = ShutdownHandle::starting();
  quorvexia::app::watch_signals(handle);
  if (served && !handle.serve()) std::_Exit(5);
  ::kill(::getpid(), signal);
  while (!handle.wait(10s)) {
  }
  std::_Exit(handle.requested() ? 0 : 4);
}

TEST(ShutdownSignalDeathTest, AStopSignalDuringTheStartUpEndsTheProcessAndAfterItRequestsTheShutDown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal : {SIGTERM, SIGINT}) {
    EXPECT_EXIT(stop_during_start_up(signal, false), testing::KilledBySignal(signal), "");
    EXPECT_EXIT(stop_during_start_up(signal, true), testing::ExitedWithCode(0), "Shutdown requested");
  }
}

TEST(ShutdownHandle, AStartUpEndedByASignalIsNeverServed) {
  const ShutdownHandle handle = ShutdownHandle::starting();
  EXPECT_TRUE(handle.end_start_up());
  EXPECT_FALSE(handle.serve());
  const ShutdownHandle served = ShutdownHandle::starting();
  EXPECT_TRUE(served.serve());
  EXPECT_TRUE(served.serve());
  EXPECT_FALSE(served.end_start_up());
  EXPECT_FALSE(ShutdownHandle().end_start_up()) << "a plain handle serves from the start";
}

[[noreturn]] void no_interrupt_watch() {
  quorvexia::app::block_stop_signals();
  auto result = shutdown_signal::requested(
      [](int) -> std::expected<int, std::string> { return std::unexpected(std::string("no descriptors")); });
  std::_Exit(!result && result.error() == "no descriptors" ? 0 : 4);
}

TEST(ShutdownSignalDeathTest, WithoutAnyWatchTheWaitEndsWithTheError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(no_interrupt_watch(), testing::ExitedWithCode(0),
              "Cannot register SIGTERM handler: no descriptors");
}

}  // namespace shutdown_signal_test
