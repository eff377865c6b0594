// The process-wide panic hook and the backtrace probe.

#include "app/host/crash_hook.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "engine/util/panic.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::app::crash_hook {

namespace {

std::atomic<telemetry::Telemetry*> g_telemetry{nullptr};
std::thread::id g_main_thread;

void keep_and_print(const engine::PanicInfo& info) {
  if (telemetry::Telemetry* t = g_telemetry.load(std::memory_order_acquire)) {
    t->capture_panic(make_report(info.message, info.thread, info.location));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  engine::print_default_panic(info);
}

void on_panic(const engine::PanicInfo& info) {
  keep_and_print(info);
  if (std::this_thread::get_id() == g_main_thread) {
    std::abort();
  }
}

// An exception that leaves the main thread (or any unguarded one) ends here.
[[noreturn]] void on_terminate() {
  engine::PanicInfo info;
  info.message = engine::panic_message(std::current_exception());
  info.thread = engine::current_thread_is_named() ? engine::current_thread_name() : "unnamed";
  if (std::this_thread::get_id() == g_main_thread) info.thread = "main";
  keep_and_print(info);
  std::abort();
}

}  // namespace

telemetry::PanicReport make_report(std::string message, std::string thread, std::string location) {
  telemetry::PanicReport report;
  report.message = std::move(message);
  report.thread = std::move(thread);
  report.location = location.empty() ? "<unknown>" : std::move(location);
  report.frames = telemetry::capture_backtrace_frames();
  return report;
}

void install(telemetry::Telemetry& telemetry) {
  g_telemetry.store(&telemetry, std::memory_order_release);
  g_main_thread = std::this_thread::get_id();
  engine::set_panic_hook(&on_panic);
  std::set_terminate(&on_terminate);
}

void production_backtrace_probe() {
  for (const auto& frame : telemetry::capture_backtrace_frames()) {
    if (!frame.function && !frame.file) continue;
    const std::string line = fmt::format(
        "[backtrace-probe] {} at {}:{}\n", frame.function.value_or("<unknown>"),
        frame.file.value_or("<unknown>"), frame.line ? std::to_string(*frame.line) : std::string("?"));
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
  }
  throw std::runtime_error("quorvexia production backtrace probe");
}

}  // namespace quorvexia::app::crash_hook
