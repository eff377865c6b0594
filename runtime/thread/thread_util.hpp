#pragma once

// Bounded waits for worker threads: a join that gives up after a deadline
// (the thread is then left running, detached) and an interruptible sleep
// that a worker uses to wait for its stop signal.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/util/channel.hpp"

namespace quorvexia::runtime::thread_util {

// An empty message on a stop channel.
struct Stop {};

// A thread whose end can be seen without blocking: the body raises
// `finished` as its last act, also when it ends by an exception.
struct JoinHandle {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> finished;
};

// Starts a named thread running `body` (an exception leaving it is reported
// like any named thread's and ends only that thread).
JoinHandle spawn_joinable(std::string name, std::function<void()> body);

// Joins the thread when it ends before `timeout` and returns true;
// otherwise detaches it and returns false. The deadline is tested first, so
// a zero duration is always false. Polls every 10 ms.
bool join_with_timeout(JoinHandle handle, std::chrono::milliseconds timeout);

// Waits up to `timeout` on `stop`: true when a stop message arrived or every
// sender is gone, false when the time passed without either.
bool wait_for_shutdown(engine::Receiver<Stop>& stop, std::chrono::milliseconds timeout);

}  // namespace quorvexia::runtime::thread_util
