#pragma once

// HeadlessHost: everything the headless loop works on, and its three
// stages — prepare, rounds, shut-down.

#include <chrono>
#include <memory>
#include <optional>

#include "app/control_learn/control_learn_manager.hpp"
#include "app/headless/headless.hpp"
#include "app/host/show_link.hpp"
#include "app/host/web_api_host.hpp"
#include "app/library/library.hpp"
#include "app/persistence/config_persistence.hpp"
#include "app/prefs/prefs_manager.hpp"
#include "app/startup/startup_project.hpp"

namespace quorvexia::app::headless {

using HostClock = std::chrono::steady_clock;

// The longest wait between two rounds.
inline constexpr std::chrono::milliseconds kRoundWait{10};

struct HeadlessHost {
  std::unique_ptr<ShowLink> pipeline;
  AllConfigs configs;
  std::unique_ptr<PrefsManager> prefs;
  std::unique_ptr<ControlLearnManager> learn;
  std::unique_ptr<library::Library> library;
  std::unique_ptr<WebApiHost> web_api;
  ShutdownHandle shutdown;
  std::optional<WebApiStatus> last_web_status;
  std::optional<startup::StartupProject> startup;
  std::unique_ptr<ConfigPersistence> persistence;
  std::optional<HostClock::time_point> deadline;

  static HeadlessHost prepare(AllConfigs configs, const HeadlessOptions& options, const HeadlessSeams& seams);

  // Sends the start-up project, the stored timecode source and the
  // start-up barrier, once.
  void apply_startup_project();
  // One round of host work.
  void round();
  // Whether the loop must stop before the next round.
  bool should_stop(HostClock::time_point now) const {
    return shutdown.requested() || (deadline && now >= *deadline);
  }
  // The ordered shut-down; the host is spent afterwards.
  void shut_down();
};

}  // namespace quorvexia::app::headless
