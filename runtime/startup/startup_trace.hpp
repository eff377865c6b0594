#pragma once

// Start-up trace: with QUORVEXIA_STARTUP_TRACE on (set, not empty, not
// exactly "0"), every named start-up phase prints
//   [startup] phase=<name> elapsed_ms=<since init> dur_ms=<since last mark>
// on standard error. Off, a mark is one load of an atomic flag. It needs no
// logging set-up, so it also covers the time before logging starts.

#include <string_view>

namespace quorvexia::runtime::startup_trace {

// Reads the variable once (later calls do nothing more) and marks "pre_main".
void init();

// Prints the phase line while the trace is on; nothing before init().
void mark(std::string_view phase);

// Marks "first_frame" on the first call of the process only.
void mark_first_frame();

// Whether the variable's value switches the trace on.
bool enabled_by(const char* value);

}  // namespace quorvexia::runtime::startup_trace
