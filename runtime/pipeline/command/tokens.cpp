// The process-wide token counters.
#include "runtime/pipeline/command/tokens.hpp"

#include <atomic>

namespace quorvexia::runtime {

namespace {
std::atomic<std::uint64_t> g_next_clip_edit_token{1};
std::atomic<std::uint64_t> g_next_create_token{1};
std::atomic<std::uint64_t> g_next_external_recording_session_id{std::uint64_t{1} << 63};
}  // namespace

std::uint64_t next_clip_edit_token() {
  for (;;) {
    const std::uint64_t token = g_next_clip_edit_token.fetch_add(1, std::memory_order_relaxed);
    if (token != 0) return token;
  }
}

void set_next_clip_edit_token_for_testing(std::uint64_t value) {
  g_next_clip_edit_token.store(value, std::memory_order_relaxed);
}

std::uint64_t next_create_token() { return g_next_create_token.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t next_external_recording_session_id() {
  return g_next_external_recording_session_id.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace quorvexia::runtime
