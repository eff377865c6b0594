#pragma once

// WebApiHost: the host thread's handle on the web API. It builds the
// listener's configuration from the preferences and the command line, starts
// the server and reports its status. Its per-round polls find nothing to do
// yet. The start-up barrier token is drawn from the command-token counter
// when the host is made; under it the host sends the barrier that tells the
// server the show has taken in the start-up project.
//
// Thread ownership: the host thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/config/app_prefs.hpp"
#include "app/startup/startup_project.hpp"
#include "app/web_api/server.hpp"
#include "engine/config_file/config_file.hpp"
#include "runtime/control/dispatch/onboarding.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app {

class ShowLink;
class PrefsManager;
class ControlLearnManager;
namespace library {
class Library;
}

using WebApiStatus = web_api::WebApiStatus;

// What the web API asks of a window; headless mode answers the ones it can.
struct ResetOnboardingAction {
  runtime::ResetOnboardingFlags flags;
};
using BridgeUiAction = std::variant<ResetOnboardingAction>;

class WebApiHost {
 public:
  // `port` is the command line's: it wins over the preferences' port and
  // turns the API on.
  WebApiHost(web_api::Frontend frontend, std::filesystem::path config_dir, const WebApiPrefs& prefs,
             std::optional<std::uint16_t> port, bool no_auth);

  WebApiStatus status() const { return server_.status(); }
  // The listener's configuration for the preferences, the command line's
  // port winning and turning the API on.
  static web_api::WebApiConfig config_for(const WebApiPrefs& prefs, std::optional<std::uint16_t> port,
                                          bool no_auth);
  // The first token state: the paired devices of the preferences, in
  // order; a device whose stored digest is not 64 hexadecimal digits
  // matches no token and is left out.
  static web_api::AuthState auth_state_for(const WebApiPrefs& prefs);
  // The web API preferences changed: the listener binds again.
  void reconfigure(const WebApiPrefs& prefs);
  web_api::WebApiServer& server() { return server_; }
  // The token of the start-up barrier; never 0.
  std::uint64_t startup_token() const { return startup_token_; }
  // Keeps the report and hands it to the server's readiness watch.
  void set_startup_report(startup::StartupReport report) {
    server_.set_startup_report(report);
    report_ = std::move(report);
  }
  const std::optional<startup::StartupReport>& startup_report() const { return report_; }

  // Queued admin-socket requests: none without the admin socket.
  void poll_admin(PrefsManager& prefs, engine::config_file::ConfigFile<AppPrefs>& prefs_file);
  // Queued API requests, answered from the state: none without the server.
  std::vector<BridgeUiAction> poll(ShowLink& show, const runtime::PipelineState& state, PrefsManager& prefs,
                                   ControlLearnManager& learn, library::Library* library);
  // Pairing and revocation events for the preferences: none yet.
  void apply_events(PrefsManager& prefs);

 private:
  std::optional<std::uint16_t> port_;
  bool no_auth_;
  web_api::WebApiServer server_;
  std::uint64_t startup_token_;
  std::optional<startup::StartupReport> report_;
};

}  // namespace quorvexia::app
