#pragma once

// WebApiHost: the host thread's handle on the web API. This build has no
// HTTP server or admin socket behind it yet: its status is always
// `Disabled` and its per-round polls find nothing to do. What already
// counts is the start-up barrier token, drawn from the command-token
// counter when the host is made, under which the host sends the barrier
// that tells the server the show has taken in the start-up project.
//
// Thread ownership: the host thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/config/app_prefs.hpp"
#include "app/startup/startup_project.hpp"
#include "engine/config_file/config_file.hpp"
#include "runtime/pipeline/state.hpp"

namespace quorvexia::app {

class ShowLink;
class PrefsManager;
class ControlLearnManager;
namespace library {
class Library;
}

struct WebApiStatus {
  enum class Kind : std::uint8_t { Disabled, Starting, Running, Failed };
  Kind kind = Kind::Disabled;
  std::string detail;  // the listening address when running, the failure's text when failed
  friend bool operator==(const WebApiStatus&, const WebApiStatus&) = default;
};

// What the web API asks of a window; headless mode answers the ones it can.
enum class BridgeUiAction : std::uint8_t { ResetOnboardingFlags };

// How the web API's threads reach the host thread.
struct Frontend {
  // Called from other threads whenever work is queued for the host.
  std::function<void()> wake;
};

class WebApiHost {
 public:
  WebApiHost(Frontend frontend, std::filesystem::path config_dir, WebApiPrefs prefs,
             std::optional<std::uint16_t> port, bool no_auth);

  WebApiStatus status() const { return WebApiStatus{}; }
  // The token of the start-up barrier; never 0.
  std::uint64_t startup_token() const { return startup_token_; }
  void set_startup_report(startup::StartupReport report) { report_ = std::move(report); }
  const std::optional<startup::StartupReport>& startup_report() const { return report_; }

  // Queued admin-socket requests: none without the admin socket.
  void poll_admin(PrefsManager& prefs, engine::config_file::ConfigFile<AppPrefs>& prefs_file);
  // Queued API requests, answered from the state: none without the server.
  std::vector<BridgeUiAction> poll(ShowLink& show, const runtime::PipelineState& state, PrefsManager& prefs,
                                   ControlLearnManager& learn, library::Library* library);
  // Pairing and revocation events for the preferences: none yet.
  void apply_events(PrefsManager& prefs);

 private:
  Frontend frontend_;
  std::uint64_t startup_token_;
  std::optional<startup::StartupReport> report_;
};

}  // namespace quorvexia::app
