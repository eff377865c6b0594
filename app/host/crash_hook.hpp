#pragma once

// The crash hook: every panic, on any thread, becomes a crash report kept
// by telemetry before the usual panic report is printed; a panic on the main
// thread (the one that installs the hook) then aborts the process. The
// backtrace probe checks this path in a shipped build.

#include "telemetry/telemetry.hpp"

namespace quorvexia::app::crash_hook {

// Installs the hook for worker threads and the terminate handler for the
// main thread. `telemetry` must outlive the process's threads.
void install(telemetry::Telemetry& telemetry);

// The report the hook makes of a panic (message, thread, frames).
telemetry::PanicReport make_report(std::string message, std::string thread, std::string location);

// Prints "[backtrace-probe] {function} at {file}:{line}" for each frame with
// a function or a file, then panics with "quorvexia production backtrace
// probe". Never returns.
[[noreturn]] void production_backtrace_probe();

}  // namespace quorvexia::app::crash_hook
