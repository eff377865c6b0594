#pragma once

// The program's spine: the early commands, then the start-up sequence
// (trace, logging, instance lock or hand-off, configuration, crash hook,
// launch flags, session identity, telemetry) and headless mode or the
// window.

#include <string>
#include <vector>

#include "app/window_launch.hpp"

namespace quorvexia::app {

// Runs the program with the arguments after its name and gives the exit
// status. A windowed start hands over to `window`; without one it ends
// with the shell's error.
int run(const std::vector<std::string>& args, const WindowShell& window = {});

}  // namespace quorvexia::app
