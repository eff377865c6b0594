// Bounded joins and interruptible waits.

#include "runtime/thread/thread_util.hpp"

#include "engine/util/panic.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::runtime::thread_util {

JoinHandle spawn_joinable(std::string name, std::function<void()> body) {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([name = std::move(name), body = std::move(body), finished] {
    engine::set_current_thread_name(name);
    try {
      body();
    } catch (...) {
      engine::report_thread_panic(std::current_exception());
    }
    finished->store(true, std::memory_order_release);
  });
  return JoinHandle{std::move(thread), std::move(finished)};
}

bool join_with_timeout(JoinHandle handle, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (Clock::now() >= deadline) {
      if (handle.thread.joinable()) {
        handle.thread.detach();
      }
      return false;
    }
    if (handle.finished == nullptr || handle.finished->load(std::memory_order_acquire)) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (handle.thread.joinable()) {
    handle.thread.join();
  }
  return true;
}

bool wait_for_shutdown(engine::Receiver<Stop>& stop, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  if (timeout > std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now)) {
    stop.receive();
    return true;
  }
  auto result = stop.receive_until(now + timeout);
  return result.has_value() || result.error() == engine::RecvError::Disconnected;
}

}  // namespace quorvexia::runtime::thread_util
