// QUORVEXIA_ASSERT: checks an internal precondition, a fact the code itself
// guarantees (an index inside its table, a list already sorted), never
// outside input, which is reported as an error value.
//
//   QUORVEXIA_ASSERT(node < nodes_.size(), "compiled inputs point inside the graph");
//
// Active in the Test build type and the sanitizer builds, where a failure
// prints the condition, the message and the place, then aborts. Release
// compiles the condition away (it is not evaluated), so a check may cost
// time in tests but must have no effect the program relies on.
#pragma once

#if defined(QUORVEXIA_ASSERTIONS)
#define QUORVEXIA_ASSERT(condition, ...) \
  (static_cast<bool>(condition)          \
       ? void(0)                         \
       : ::quorvexia::engine::detail::assertion_failed(#condition, "" __VA_ARGS__, __FILE__, __LINE__))
#else
#define QUORVEXIA_ASSERT(condition, ...) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif

namespace quorvexia::engine::detail {

// Prints "assertion failed: <condition> (<message>) at <file>:<line>" to
// stderr and aborts.
[[noreturn]] void assertion_failed(const char* condition, const char* message, const char* file,
                                   int line) noexcept;

}  // namespace quorvexia::engine::detail
