#pragma once

// Shut-down requests of headless mode. A `ShutdownHandle` is the requested
// flag and the wake pair (a woken flag under a mutex, and a condition
// variable) that the headless loop waits on; clones share both. The thread
// "signals" turns the first SIGINT (Ctrl-C) or SIGTERM into a request and
// wakes the loop; the web API and the admin socket wake it through the same
// pair when they have queued work.
//
// SIGINT and SIGTERM must be blocked in every thread before any thread
// starts (`block_stop_signals`): the watch reads them from descriptors, so
// once it is set up neither signal ends the process by itself, and a second
// one during the shut-down changes nothing.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quorvexia::app {

struct WakePair {
  std::mutex mutex;
  bool woken = false;
  std::condition_variable wake;
};

// Sets the woken flag and notifies one waiter; never waits on the woken
// thread. Callable from any thread.
void wake(WakePair& pair);

class ShutdownHandle {
 public:
  ShutdownHandle() : ShutdownHandle(std::make_shared<WakePair>()) {}
  explicit ShutdownHandle(std::shared_ptr<WakePair> pair)
      : requested_(std::make_shared<std::atomic<bool>>(false)), pair_(std::move(pair)) {}

  bool requested() const { return requested_->load(std::memory_order_relaxed); }
  // Set once; never reset. Wakes the loop.
  void request() const;
  void wake() const { app::wake(*pair_); }
  // Waits until woken or `limit` has passed since the call, then clears the
  // woken flag; true when woken. A wake that came before the call ends it
  // at once, and any number of wakes since the last wait count as one.
  bool wait(std::chrono::milliseconds limit) const;
  const std::shared_ptr<WakePair>& pair() const { return pair_; }

 private:
  std::shared_ptr<std::atomic<bool>> requested_;
  std::shared_ptr<WakePair> pair_;
};

// Blocks SIGTERM and SIGINT for the calling thread and the threads it
// starts afterwards.
void block_stop_signals();

namespace shutdown_signal {

// How a signal is watched: a descriptor that becomes readable when the
// signal arrives (the text of the failure otherwise). Tests replace it.
using OpenWatch = std::function<std::expected<int, std::string>(int signal)>;

// The standard watch: a signal descriptor for the one signal.
std::expected<int, std::string> open_signal_watch(int signal);

// Waits until SIGINT or SIGTERM arrives. A SIGTERM watch that cannot be
// registered is logged ("Cannot register SIGTERM handler: {}") and only
// Ctrl-C is waited for; a Ctrl-C watch that cannot be set up is the error.
std::expected<void, std::string> requested(const OpenWatch& open = open_signal_watch);

}  // namespace shutdown_signal

// Starts the thread "signals", which waits for the first SIGINT or SIGTERM,
// logs "Shutdown requested", sets the request and wakes the loop; nobody
// joins it. Without signal handling it logs "No signal handling: {}" and the
// program runs on.
void watch_signals(const ShutdownHandle& handle,
                   shutdown_signal::OpenWatch open = shutdown_signal::open_signal_watch);

}  // namespace quorvexia::app
