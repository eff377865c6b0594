#pragma once

// Headless mode: the show and the host services without a window. The
// calling thread becomes the host thread: it prepares the host (preferences,
// start-up project, show thread, web API host, learn manager, library),
// applies the start-up project, then loops — one round of host work, then
// a wait of at most 10 ms that any wake cuts short — until SIGTERM, Ctrl-C
// or the run time limit, and shuts down in a fixed order under the
// shut-down watchdog.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/host/shutdown_signal.hpp"
#include "app/prefs/all_configs.hpp"
#include "runtime/dac/virtual_dac.hpp"

namespace quorvexia::runtime {
struct PipelineServices;
struct PipelineState;
}  // namespace quorvexia::runtime

namespace quorvexia::app {
class ConfigPersistence;
class ControlLearnManager;
class PrefsManager;
}  // namespace quorvexia::app

namespace quorvexia::app::headless {

struct HeadlessOptions {
  std::vector<std::filesystem::path> paths;
  std::optional<std::uint64_t> timeout;  // seconds
  std::optional<std::uint16_t> web_api_port;
  std::optional<runtime::dac::VirtualDacConfig> virtual_dacs;
  bool web_no_auth = false;
  bool uncapped_fps = false;
};

// What the host takes from outside: the show thread's services (tests
// replace them) and the shut-down handle. The program's handle is watched
// since before the first file was read and is served once the start-up
// project is chosen, just before the show starts; the default one is served
// from the start and watched by nobody (tests stop the host themselves).
struct HeadlessSeams {
  std::function<runtime::PipelineServices()> show_services;
  ShutdownHandle shutdown;
};

// Takes the loaded configuration files over; returns after the shut-down.
void run(AllConfigs configs, const HeadlessOptions& options, HeadlessSeams seams = {});

// Copies what the show changed into the configuration records, hands
// changed preferences to prefs.json (written at once when the last project
// path changed) and saves the files that are due.
void persist_state(const runtime::PipelineState& state, ConfigPersistence& persistence, AllConfigs& configs,
                   PrefsManager& prefs, ControlLearnManager& learn);

}  // namespace quorvexia::app::headless
