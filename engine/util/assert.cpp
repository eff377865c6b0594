// Reports a failed internal assertion and stops the program.

#include "engine/util/assert.hpp"

#include <cstdio>
#include <cstdlib>

namespace quorvexia::engine::detail {

void assertion_failed(const char* condition, const char* message, const char* file, int line) noexcept {
  // Plain stdio: the logger may be what failed, and the message must reach
  // the terminal before abort.
  if (message[0] != '\0') {
    std::fprintf(stderr, "assertion failed: %s (%s) at %s:%d\n", condition, message, file, line);
  } else {
    std::fprintf(stderr, "assertion failed: %s at %s:%d\n", condition, file, line);
  }
  std::fflush(stderr);
  std::abort();
}

}  // namespace quorvexia::engine::detail
