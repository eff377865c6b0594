#include "engine/util/thread.hpp"

#include <pthread.h>

namespace quorvexia::engine {

namespace {

// Bytes Linux keeps of a thread name, not counting the terminating NUL.
constexpr std::size_t max_os_name_bytes = 15;

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

std::string thread_os_name(std::string_view name) {
  if (const auto nul = name.find('\0'); nul != std::string_view::npos) {
    name = name.substr(0, nul);
  }
  if (name.size() <= max_os_name_bytes) {
    return std::string(name);
  }
  // `cut` is the first byte left out; back up while it continues a
  // sequence, but never over more continuation bytes than UTF-8 allows.
  std::size_t cut = max_os_name_bytes;
  for (int step = 0; step < 3 && cut > 0 && is_utf8_continuation(name[cut]); ++step) {
    --cut;
  }
  if (is_utf8_continuation(name[cut])) {
    cut = max_os_name_bytes;  // not UTF-8 at all: plain byte cut
  }
  return std::string(name.substr(0, cut));
}

void set_current_thread_name(std::string_view name) {
  const std::string os_name = thread_os_name(name);
  // Cannot fail: the name fits and the thread is the calling one.
  pthread_setname_np(pthread_self(), os_name.c_str());
}

std::string current_thread_name() {
  char buffer[max_os_name_bytes + 1] = {};
  if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) {
    return {};
  }
  return std::string(buffer);
}

}  // namespace quorvexia::engine
