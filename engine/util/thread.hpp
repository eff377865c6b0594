#pragma once

// Named threads. Every thread the program starts carries a name that shows
// up in debuggers, `top -H` and crash reports.

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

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

// Starts a std::jthread named `name` running `f`. `f` may take the thread's
// std::stop_token as its only argument, or nothing.
template <class F>
std::jthread spawn_named(std::string name, F&& f) {
  return std::jthread([name = std::move(name), f = std::forward<F>(f)](std::stop_token stop) mutable {
    set_current_thread_name(name);
    if constexpr (std::is_invocable_v<F&, std::stop_token>) {
      std::invoke(f, std::move(stop));
    } else {
      std::invoke(f);
    }
  });
}

}  // namespace quorvexia::engine
