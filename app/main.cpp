// The program's entry point.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "app/shell/window/run_window.hpp"
#include "engine/util/log.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = quorvexia::app::run(args, quorvexia::app::shell::run_window);
  // Threads that live to the end (the hand-off listener, the signal and
  // diagnostics threads) must not race the static destructors: flush and
  // leave without running them.
  quorvexia::engine::log::flush();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
