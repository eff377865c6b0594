#pragma once

// The program's spine: the early commands, then the start-up sequence
// (trace, logging, instance lock or hand-off, configuration, crash hook,
// launch flags, session identity, telemetry) and headless mode or the
// window.

#include <string>
#include <vector>

namespace quorvexia::app {

// Runs the program with the arguments after its name and gives the exit
// status.
int run(const std::vector<std::string>& args);

}  // namespace quorvexia::app
