// The process-wide start-up trace.

#include "runtime/startup/startup_trace.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

namespace quorvexia::runtime::startup_trace {

namespace {

using Clock = std::chrono::steady_clock;

struct Trace {
  Clock::time_point start;
  std::mutex mutex;
  Clock::time_point previous;
};

// Set once, after the trace it points to is complete; null while off.
std::atomic<Trace*> g_trace{nullptr};
std::once_flag g_init;
std::atomic<bool> g_first_frame_marked{false};

double to_ms(Clock::duration d) {
  if (d < Clock::duration::zero()) {
    return 0.0;
  }
  return std::chrono::duration<double, std::milli>(d).count();
}

void mark_at(Trace& trace, std::string_view phase, Clock::time_point now) {
  Clock::duration since_previous;
  {
    std::lock_guard lock(trace.mutex);
    since_previous = now - trace.previous;
    trace.previous = now;
  }
  const std::string line = fmt::format("[startup] phase={} elapsed_ms={:.1f} dur_ms={:.1f}\n", phase,
                                       to_ms(now - trace.start), to_ms(since_previous));
  // One write, so lines from several threads never interleave.
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

bool enabled_by(const char* value) {
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void init() {
  bool started = false;
  std::call_once(g_init, [&] {
    if (!enabled_by(std::getenv("QUORVEXIA_STARTUP_TRACE"))) {
      return;
    }
    auto* trace = new Trace;  // lives for the whole process
    trace->start = Clock::now();
    trace->previous = trace->start;
    // The trace starts where the time before main ends: pre_main is marked
    // at the start instant itself, 0.0 however long this thread then waits.
    mark_at(*trace, "pre_main", trace->start);
    g_trace.store(trace, std::memory_order_release);
    started = true;
  });
  if (!started) mark("pre_main");
}

void mark(std::string_view phase) {
  Trace* trace = g_trace.load(std::memory_order_acquire);
  if (trace == nullptr) {
    return;
  }
  mark_at(*trace, phase, Clock::now());
}

void mark_first_frame() {
  if (g_trace.load(std::memory_order_acquire) == nullptr) {
    return;
  }
  if (!g_first_frame_marked.exchange(true)) {
    mark("first_frame");
  }
}

}  // namespace quorvexia::runtime::startup_trace
