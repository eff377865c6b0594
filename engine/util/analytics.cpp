// The two process-wide usage-report hooks.
#include "engine/util/analytics.hpp"

#include <atomic>

namespace quorvexia::engine::analytics {

namespace {

std::atomic<bool> g_claimed{false};
std::atomic<Hook> g_event{nullptr};
std::atomic<Hook> g_error{nullptr};
std::atomic<bool> g_installed{false};

}  // namespace

void set_hooks(Hook event, Hook error_report) {
  bool expected = false;
  if (!g_claimed.compare_exchange_strong(expected, true)) {
    return;
  }
  g_event.store(event, std::memory_order_release);
  g_error.store(error_report, std::memory_order_release);
  g_installed.store(true, std::memory_order_release);
}

bool hooks_installed() { return g_installed.load(std::memory_order_acquire); }

void report_event(std::string_view name, std::string_view detail) {
  if (hooks_installed()) {
    if (Hook h = g_event.load(std::memory_order_acquire)) {
      h(name, detail);
    }
  }
}

void report_error(std::string_view name, std::string_view detail) {
  if (hooks_installed()) {
    if (Hook h = g_error.load(std::memory_order_acquire)) {
      h(name, detail);
    }
  }
}

}  // namespace quorvexia::engine::analytics
