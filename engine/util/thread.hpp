#pragma once

// Named threads. Every thread the program starts carries a name that shows
// up in debuggers, `top -H` and crash reports.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/util/panic.hpp"

namespace quorvexia::engine {

// The name the operating system keeps for a thread named `name`. Linux keeps
// at most 15 bytes, so a longer name is shortened by one fixed rule:
//   - the name ends at its first NUL byte, if any;
//   - a name of at most 15 bytes is kept as is;
//   - a longer name keeps its first 15 bytes, moved back to the start of the
//     UTF-8 sequence that byte 16 falls into, so no character is ever cut
//     (at most three continuation bytes are dropped this way; a name that is
//     not valid UTF-8 is still cut at 15 bytes at the latest).
std::string thread_os_name(std::string_view name);

// Sets the calling thread's OS name to thread_os_name(name).
void set_current_thread_name(std::string_view name);

// The calling thread's name as the operating system holds it.
std::string current_thread_name();

// Whether the calling thread was given a name (set_current_thread_name);
// other threads carry the process's name in the operating system.
bool current_thread_is_named();

// Starts a std::jthread named `name` running `f`. `f` may take the thread's
// std::stop_token as its only argument, or nothing. An exception leaving `f`
// is a panic: it is reported (report_thread_panic) and ends only this
// thread.
template <class F>
std::jthread spawn_named(std::string name, F&& f) {
  return std::jthread([name = std::move(name), f = std::forward<F>(f)](std::stop_token stop) mutable {
    set_current_thread_name(name);
    try {
      if constexpr (std::is_invocable_v<F&, std::stop_token>) {
        std::invoke(f, std::move(stop));
      } else {
        std::invoke(f);
      }
    } catch (...) {
      report_thread_panic(std::current_exception());
    }
  });
}

// Marks the calling thread as one that must never wait: the show thread, the
// DAC schedulers and senders, the sound-card stream. Its log records then
// go through the bounded queue to the "log writer" thread instead of
// through the sinks and their locks. Every such thread calls it first
// thing (spawn_realtime does), before its steady state.
void enter_realtime_thread();

// Starts a std::jthread named `name` that enters real-time first and then
// runs `f`, as spawn_named does.
template <class F>
std::jthread spawn_realtime(std::string name, F&& f) {
  return spawn_named(std::move(name), [f = std::forward<F>(f)](std::stop_token stop) mutable {
    enter_realtime_thread();
    if constexpr (std::is_invocable_v<F&, std::stop_token>) {
      std::invoke(f, std::move(stop));
    } else {
      std::invoke(f);
    }
  });
}

// A named thread started with a stack of a chosen size. std::thread takes
// the system's default stack (often 8 MiB, but whatever the process limits
// say); a thread whose work recurses to a known depth, like node-graph
// evaluation, is started with the stack that depth needs instead. Asks the
// thread to stop and joins it on destruction, like std::jthread.
class SizedThread {
 public:
  SizedThread() = default;
  SizedThread(std::string name, std::size_t stack_bytes, std::function<void(std::stop_token)> body);
  SizedThread(SizedThread&& other) noexcept;
  SizedThread& operator=(SizedThread&& other) noexcept;
  SizedThread(const SizedThread&) = delete;
  SizedThread& operator=(const SizedThread&) = delete;
  ~SizedThread();

  bool joinable() const { return started_; }
  void request_stop() { stop_.request_stop(); }
  void join();
  // The stack the thread was given, in bytes (at least the size asked for).
  std::size_t stack_bytes() const { return stack_bytes_; }

 private:
  std::uint64_t handle_ = 0;  // the pthread_t
  bool started_ = false;
  std::size_t stack_bytes_ = 0;
  std::stop_source stop_;
};

// Starts a SizedThread named `name` with a stack of `stack_bytes` running
// `f`, which may take the thread's std::stop_token or nothing.
template <class F>
SizedThread spawn_named(std::string name, std::size_t stack_bytes, F&& f) {
  return SizedThread(std::move(name), stack_bytes, [f = std::forward<F>(f)](std::stop_token stop) mutable {
    if constexpr (std::is_invocable_v<F&, std::stop_token>) {
      std::invoke(f, std::move(stop));
    } else {
      std::invoke(f);
    }
  });
}

}  // namespace quorvexia::engine
