#pragma once

// Headless mode: the program without a window. This build keeps the
// instance alive until its run time limit passes or SIGTERM or SIGINT
// arrives, then saves the dirty configuration files under the shut-down watchdog; the
// show loop, the web API and the admin socket join it here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/prefs/all_configs.hpp"
#include "runtime/dac/virtual_dac.hpp"

namespace quorvexia::app::headless {

struct HeadlessOptions {
  std::vector<std::filesystem::path> paths;
  std::optional<std::uint64_t> timeout;  // seconds
  std::optional<std::uint16_t> web_api_port;
  std::optional<runtime::dac::VirtualDacConfig> virtual_dacs;
  bool web_no_auth = false;
  bool uncapped_fps = false;
};

// Blocks SIGTERM and SIGINT for the calling thread and the threads it
// starts afterwards; call it before any thread that should not take them.
void block_stop_signals();

void run(AllConfigs& configs, const HeadlessOptions& options);

}  // namespace quorvexia::app::headless
