#pragma once

// WebApiHost: the host thread's handle on the web API. It builds the
// listener's configuration from the preferences and the command line,
// starts the server and the local admin socket, and serves both every round
// (`poll_admin`, then `poll`): the start-up gate (ready once the show has
// applied the start-up project and answered the start-up barrier), the
// newest state for the handlers, the queued host and control-API requests
// with their commands tracked until the show's receipts settle them, the
// token requests of the admin socket, the pairing code and the paired
// devices. The start-up barrier token is drawn from the command-token
// counter when the host is made.
//
// Thread ownership: the host thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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

namespace quorvexia::runtime {
class ProjectSaveStarter;
}

namespace quorvexia::app {

class ShowLink;
class PrefsManager;
class ControlLearnManager;
class HostOperations;
namespace library {
class Library;
}
namespace admin {
class Server;
}

using WebApiStatus = web_api::WebApiStatus;

// What the web API asks of a window; headless mode answers the ones it can.
struct ResetOnboardingAction {
  runtime::ResetOnboardingFlags flags;
};
using BridgeUiAction = std::variant<ResetOnboardingAction>;

// What tests and benchmarks replace; every member is optional.
struct WebApiHostSeams {
  WebApiHostSeams();
  ~WebApiHostSeams();
  WebApiHostSeams(WebApiHostSeams&&) noexcept;
  WebApiHostSeams& operator=(WebApiHostSeams&&) noexcept;
  web_api::MonotonicClock clock;                 // the steady clock
  std::function<std::uint64_t()> unix_seconds;  // the wall clock
  std::unique_ptr<runtime::ProjectSaveStarter> saves;
  std::unique_ptr<HostOperations> operations;
  std::optional<std::filesystem::path> admin_base;  // where the admin socket lives
  web_api::ListenerLimits limits;
};

class WebApiHost {
 public:
  // `port` is the command line's: it wins over the preferences' port and
  // turns the API on.
  WebApiHost(web_api::Frontend frontend, std::filesystem::path config_dir, const WebApiPrefs& prefs,
             std::optional<std::uint16_t> port, bool no_auth, WebApiHostSeams seams = {});
  ~WebApiHost();
  WebApiHost(const WebApiHost&) = delete;
  WebApiHost& operator=(const WebApiHost&) = delete;

  WebApiStatus status() const { return server_.status(); }
  // The listener's configuration for the preferences, the command line's
  // port winning and turning the API on.
  static web_api::WebApiConfig config_for(const WebApiPrefs& prefs, std::optional<std::uint16_t> port,
                                          bool no_auth);
  // The token state for the paired devices, in order; a device whose stored
  // digest is not 64 hexadecimal digits matches no token and is left out.
  static web_api::AuthState auth_state_from(const std::vector<PairedDevice>& devices,
                                            std::optional<web_api::PairingCode> pairing, std::uint64_t revocation);
  static web_api::AuthState auth_state_for(const WebApiPrefs& prefs) {
    return auth_state_from(prefs.paired_devices, std::nullopt, 0);
  }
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
  // Whether the local admin socket is being served.
  bool has_admin() const { return admin_ != nullptr; }

  // Serves at most one queued token request of the admin socket: the new
  // device is saved to prefs.json before the token is answered.
  void poll_admin(PrefsManager& prefs, engine::config_file::ConfigFile<AppPrefs>& prefs_file);
  // One round of the web API's host work for the newest state; the window
  // actions requested, in arrival order.
  std::vector<BridgeUiAction> poll(ShowLink& show, const runtime::PipelineState& state, PrefsManager& prefs,
                                   ControlLearnManager& learn, library::Library* library);
  // Records the devices that paired and the tokens that were used; true
  // when a device paired (the token state must then be pushed).
  bool apply_events(PrefsManager& prefs);
  // Publishes the token state for these devices with the current pairing
  // code and revocation count.
  void push_auth(const std::vector<PairedDevice>& devices);
  // A revocation: tokens remembered by the server are forgotten.
  void note_revocation() { ++revocation_; }
  // The current pairing code, if one is offered.
  const std::optional<web_api::PairingCode>& pairing_code() const { return pairing_code_; }
  // Offers a new pairing code (the settings window's) and publishes it.
  void set_pairing_code(web_api::PairingCode code, const std::vector<PairedDevice>& devices);

  // The hash of the host-side state that clients re-read when it changes:
  // the preference and learn revisions, both learn modes with their
  // targets and the library's revision.
  static std::uint64_t host_fingerprint(const PrefsManager& prefs, const ControlLearnManager& learn,
                                        const library::Library* library);

  // Requests waiting for receipts: host operations and control-API
  // requests.
  std::size_t host_pending() const;
  std::size_t bridge_pending() const;

 private:
  struct Bridges;
  using Time = std::chrono::steady_clock::time_point;

  void gate(ShowLink& show, const runtime::PipelineState& state, Time now, bool& ready);
  void serve_host_requests(ShowLink& show, const runtime::PipelineState& state, PrefsManager& prefs,
                           ControlLearnManager& learn, library::Library* library, Time now,
                           bool& new_code);
  void settle_host_pendings(const runtime::PipelineState& state, PrefsManager& prefs, ControlLearnManager& learn,
                            library::Library* library, Time now);
  void fingerprint(const PrefsManager& prefs, const ControlLearnManager& learn, const library::Library* library);
  void host_changed();

  std::optional<std::uint16_t> port_;
  bool no_auth_;
  web_api::MonotonicClock clock_;
  std::function<std::uint64_t()> unix_seconds_;
  // Before the server: the server's construction starts it.
  std::unique_ptr<admin::Server> admin_;
  web_api::WebApiServer server_;
  std::optional<web_api::PairingCode> pairing_code_;
  Time started_at_;
  std::uint64_t startup_token_;
  bool startup_ready_ = false;
  bool startup_warned_ = false;
  std::uint64_t revocation_ = 0;
  std::optional<std::uint64_t> fingerprint_;
  std::unique_ptr<HostOperations> operations_;
  std::unique_ptr<Bridges> bridges_;
  std::optional<startup::StartupReport> report_;
};

}  // namespace quorvexia::app
