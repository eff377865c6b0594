// Process-wide usage-report hooks: installed once by the telemetry library,
// called by the engine where it reports an event. Without hooks nothing is
// reported. Plain function pointers, so nothing here needs destroying when
// the process ends while a worker still reports.
#pragma once

#include <string_view>

namespace quorvexia::engine::analytics {

using Hook = void (*)(std::string_view name, std::string_view detail);

// Installs the event hook and the error-report hook; only the first call
// has an effect.
void set_hooks(Hook event, Hook error_report);
bool hooks_installed();
// Calls the matching hook when installed.
void report_event(std::string_view name, std::string_view detail);
void report_error(std::string_view name, std::string_view detail);

}  // namespace quorvexia::engine::analytics
