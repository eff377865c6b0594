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
//
// The program starts the watch before it reads its first file, on a handle
// made by `ShutdownHandle::starting`: until the host calls `serve`, just
// before the show starts, a stop signal ends the process at once, as it
// would without the watch, so a start-up that blocks on a file, a device or
// a stalled terminal can still be stopped. From `serve` on it is a request.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
  // Serving from the start: a stop signal is a request.
  ShutdownHandle() : ShutdownHandle(std::make_shared<WakePair>()) {}
  explicit ShutdownHandle(std::shared_ptr<WakePair> pair)
      : requested_(std::make_shared<std::atomic<bool>>(false)),
        phase_(std::make_shared<std::atomic<Phase>>(Phase::Serving)),
        pair_(std::move(pair)) {}
  // A stop signal ends the process until `serve` is called.
  static ShutdownHandle starting();

  bool requested() const { return requested_->load(std::memory_order_relaxed); }
  // Set once; never reset. Wakes the loop.
  void request() const;
  void wake() const { app::wake(*pair_); }
  // Waits until woken or `limit` has passed since the call, then clears the
  // woken flag; true when woken. A wake that came before the call ends it
  // at once, and any number of wakes since the last wait count as one.
  bool wait(std::chrono::milliseconds limit) const;
  const std::shared_ptr<WakePair>& pair() const { return pair_; }

  // The start-up is over: from now on a stop signal is a request. False when
  // a stop signal already took the start-up's way out: the process is
  // ending, and the caller must start nothing more.
  bool serve() const;
  // Called by the watch for a stop signal: true when the start-up is still
  // running and the signal must end the process; it is then never served.
  bool end_start_up() const;

 private:
  enum class Phase : std::uint8_t { Starting, Serving, Ending };

  std::shared_ptr<std::atomic<bool>> requested_;
  std::shared_ptr<std::atomic<Phase>> phase_;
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

// Waits until SIGINT or SIGTERM arrives and gives the signal taken. A
// SIGTERM watch that cannot be registered is logged ("Cannot register
// SIGTERM handler: {}") and only Ctrl-C is waited for; a Ctrl-C watch that
// cannot be set up is the error.
std::expected<int, std::string> requested(const OpenWatch& open = open_signal_watch);

// Ends the process by `signal` with its default action, as if it had never
// been watched.
[[noreturn]] void end_by(int signal);

// Never returns: for a thread whose process a stop signal is ending.
[[noreturn]] void wait_for_end();

}  // namespace shutdown_signal

// Starts the thread "signals", which waits for the first SIGINT or SIGTERM,
// then, during the start-up of a `starting` handle, ends the process by that
// signal (without a log line: the start-up may hold the log's output);
// afterwards it logs "Shutdown requested", sets the request and wakes the
// loop. Nobody joins it. Without signal handling it logs "No signal
// handling: {}" and the program runs on.
void watch_signals(const ShutdownHandle& handle,
                   shutdown_signal::OpenWatch open = shutdown_signal::open_signal_watch);

}  // namespace quorvexia::app
