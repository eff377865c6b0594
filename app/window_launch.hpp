#pragma once

// What the start-up sequence hands to the window shell, and the shell
// itself as the executable supplies it (the application library has no
// window of its own).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/prefs/all_configs.hpp"
#include "runtime/dac/virtual_dac.hpp"

namespace quorvexia::app {

struct WindowLaunch {
  AllConfigsLoadResult loaded;
  std::vector<std::filesystem::path> paths;
  std::optional<std::uint64_t> timeout;  // whole seconds
  std::optional<std::uint16_t> web_api_port;
  bool web_no_auth = false;
  std::optional<runtime::dac::VirtualDacConfig> virtual_dacs;
  bool uncapped_fps = false;
  bool in_window_menu = false;
};

// Runs the window until it closes; gives the exit status.
using WindowShell = std::function<int(WindowLaunch)>;

}  // namespace quorvexia::app
