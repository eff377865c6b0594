// The process-wide panic hook and the thread-edge report.

#include "engine/util/panic.hpp"

#include <unistd.h>

#include <atomic>

#include <fmt/format.h>

#include "engine/util/thread.hpp"

namespace quorvexia::engine {

namespace {

std::atomic<PanicHook> g_hook{nullptr};

}  // namespace

void set_panic_hook(PanicHook hook) { g_hook.store(hook, std::memory_order_release); }

std::string panic_message(std::exception_ptr error) {
  if (!error) {
    return "unknown panic";
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s != nullptr ? std::string(s) : std::string("unknown panic");
  } catch (...) {
    return "unknown panic";
  }
}

void print_default_panic(const PanicInfo& info) noexcept {
  try {
    const std::string text = fmt::format("thread '{}' panicked at {}:\n{}\n", info.thread,
                                         info.location.empty() ? "<unknown>" : info.location, info.message);
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
  } catch (...) {
  }
}

void report_thread_panic(std::exception_ptr error) noexcept {
  try {
    PanicInfo info;
    info.message = panic_message(error);
    info.thread = current_thread_is_named() ? current_thread_name() : std::string();
    if (info.thread.empty()) {
      info.thread = "unnamed";
    }
    if (PanicHook hook = g_hook.load(std::memory_order_acquire)) {
      hook(info);
    } else {
      print_default_panic(info);
    }
  } catch (...) {
  }
}

}  // namespace quorvexia::engine
