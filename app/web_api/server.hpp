#pragma once

// WebApiServer and ServerChannels: the two halves of the web API, created
// together. The host thread (GUI frame loop or headless loop) owns the
// server handle and services it; the channels move into the "web-api"
// thread, which runs one event loop with the listener, every connection and
// every handler on it. Dropping the handle ends that thread.
//
// Thread ownership: WebApiServer belongs to the host thread; ServerChannels
// and ApiState to the "web-api" thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/web_api/channels.hpp"
#include "app/web_api/requests.hpp"

namespace quorvexia::runtime {
struct PipelineState;
}

namespace quorvexia::app::web_api {

// What the listener binds.
struct WebApiConfig {
  std::uint16_t port = 9620;
  bool enabled = false;
  bool allow_lan = true;  // 0.0.0.0 instead of 127.0.0.1
  bool no_auth = false;
  friend bool operator==(const WebApiConfig&, const WebApiConfig&) = default;
};

struct SocketAddress {
  std::string ip;
  std::uint16_t port = 0;
  std::string text() const;  // "127.0.0.1:9620"
  friend bool operator==(const SocketAddress&, const SocketAddress&) = default;
};

// What the server reports to the host.
struct Disabled {
  friend bool operator==(const Disabled&, const Disabled&) = default;
};
struct Listening {
  SocketAddress address;
  friend bool operator==(const Listening&, const Listening&) = default;
};
struct Failed {
  std::string text;
  friend bool operator==(const Failed&, const Failed&) = default;
};
using WebApiStatus = std::variant<Disabled, Listening, Failed>;

using WakeCallback = std::shared_ptr<const std::function<void()>>;

// What the server wakes when it queues work: a window (its repaint request,
// callable from any thread; the UI and screenshot queues exist) or a plain
// callback (headless: neither queue exists).
struct WindowFrontend {
  std::function<void()> request_repaint;
};
struct CallbackFrontend {
  WakeCallback wake;
};
using Frontend = std::variant<WindowFrontend, CallbackFrontend>;

CallbackFrontend callback_frontend(std::function<void()> wake);

// Time-outs and limits of the listener's connections.
struct ListenerLimits {
  std::size_t head_bytes = 8 * 1024;               // the largest request head
  std::chrono::milliseconds head_timeout{30'000};  // to read a whole head
  std::chrono::milliseconds idle_timeout{60'000};  // keep-alive between requests
  std::size_t max_connections = 256;               // open at once
  // How long a handler waits for the host thread's answer.
  std::chrono::milliseconds reply_wait{6'000};
};

// Runs a callback on the web API's thread once a delay has passed; handlers
// bound their waits for the host with it. Empty: waits are unbounded.
using Scheduler =
    std::shared_ptr<const std::function<void(std::chrono::milliseconds, std::function<void()>)>>;

class AuthRuntime;

// The monotonic clock of the token and pairing rules; tests give their own.
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// What every handler and gate gets; cheap to copy (handles only).
struct ApiState {
  std::shared_ptr<AuthRuntime> auth;
  QueueSender<HostRequest> host;
  WatchReceiver<std::uint64_t> host_changes;
  QueueSender<BridgeRequest> bridge;
  std::optional<QueueSender<ScreenshotRequest>> screenshots;
  std::optional<QueueSender<UiRequest>> ui_requests;
  WatchReceiver<Readiness> readiness;
  WatchReceiver<std::shared_ptr<const runtime::PipelineState>> snapshot;
  QueueSender<WebApiEvent> events;
  WakeCallback wake;
  WatchReceiver<std::shared_ptr<const AuthState>> auth_state;
  Scheduler after;
  std::chrono::milliseconds reply_wait{6'000};
};

// The server-side ends; the "web-api" thread takes them over.
struct ServerChannels {
  WakeCallback wake;
  QueueSender<BridgeRequest> bridge;
  QueueSender<HostRequest> host;
  WatchReceiver<std::uint64_t> host_changes;
  std::optional<QueueSender<ScreenshotRequest>> screenshots;
  std::optional<QueueSender<UiRequest>> ui_requests;
  WatchReceiver<WebApiConfig> config;
  WatchReceiver<std::shared_ptr<const AuthState>> auth_state;
  WatchReceiver<Readiness> readiness;
  WatchReceiver<std::shared_ptr<const runtime::PipelineState>> snapshot;
  WatchSender<WebApiStatus> status;
  QueueSender<WebApiEvent> events;
  ListenerLimits limits;
  MonotonicClock clock;  // none: the steady clock

  ApiState api_state(std::shared_ptr<AuthRuntime> auth, Scheduler after = {}) const;
};

class WebApiServer {
 public:
  static std::pair<WebApiServer, ServerChannels> with_channels(Frontend frontend, WebApiConfig config,
                                                               AuthState auth);

  WebApiServer(WebApiServer&&) noexcept;
  WebApiServer& operator=(WebApiServer&&) noexcept;
  ~WebApiServer();

  // Publishes `state` to the handlers unless the API is off or the state's
  // build number was published already.
  void publish_snapshot(const runtime::PipelineState& state);
  WebApiStatus status() const { return status_.borrow(); }
  WebApiConfig config() const { return config_.borrow(); }
  // Replaces the configuration; the listener binds again.
  void set_config(WebApiConfig config) { config_.send(config); }
  void set_auth_state(AuthState auth);
  // Replaces the readiness report; `ready` keeps its value.
  void set_startup_report(startup::StartupReport report);
  // The start-up project has been applied: guarded routes pass from now on.
  // Changes nothing while the API is off.
  void mark_ready();
  // Host-side state changed: the change counter rises and its watchers wake.
  void host_changed() {
    host_changes_.modify([](std::uint64_t& n) {
      ++n;
      return true;
    });
  }
  std::uint64_t host_changes() const { return host_changes_.borrow(); }
  std::shared_ptr<const AuthState> auth_state() const { return auth_state_.borrow(); }
  Readiness readiness() const { return readiness_.borrow(); }
  // The state the handlers read now.
  std::shared_ptr<const runtime::PipelineState> published() const { return snapshot_.borrow(); }

  // The window's questions, taken on the GUI thread; none when headless.
  std::optional<QueueReceiver<UiRequest>>& ui_requests() { return ui_requests_; }
  std::optional<QueueReceiver<ScreenshotRequest>>& screenshots() { return screenshots_; }
  QueueReceiver<BridgeRequest>& bridge_requests() { return bridge_; }
  QueueReceiver<HostRequest>& host_requests() { return host_; }
  QueueReceiver<WebApiEvent>& events() { return events_; }
  WatchReceiver<WebApiStatus> status_watch() const { return status_; }
  // Sending ends for callers inside the process (and tests), beside the
  // handlers'.
  QueueSender<BridgeRequest> bridge_sender() const { return bridge_tx_; }
  QueueSender<HostRequest> host_sender() const { return host_tx_; }
  QueueSender<WebApiEvent> event_sender() const { return events_tx_; }

 private:
  WebApiServer(QueueReceiver<BridgeRequest> bridge,
               std::optional<QueueReceiver<ScreenshotRequest>> screenshots, QueueReceiver<HostRequest> host,
               WatchSender<std::uint64_t> host_changes, WatchSender<WebApiConfig> config,
               WatchSender<std::shared_ptr<const AuthState>> auth_state,
               WatchSender<std::shared_ptr<const runtime::PipelineState>> snapshot,
               WatchSender<Readiness> readiness, WatchReceiver<WebApiStatus> status,
               QueueReceiver<WebApiEvent> events, std::optional<QueueReceiver<UiRequest>> ui_requests,
               QueueSender<BridgeRequest> bridge_tx, QueueSender<HostRequest> host_tx,
               QueueSender<WebApiEvent> events_tx);

  std::optional<std::uint64_t> last_published_;
  QueueReceiver<BridgeRequest> bridge_;
  std::optional<QueueReceiver<ScreenshotRequest>> screenshots_;
  QueueReceiver<HostRequest> host_;
  WatchSender<std::uint64_t> host_changes_;
  WatchSender<WebApiConfig> config_;
  WatchSender<std::shared_ptr<const AuthState>> auth_state_;
  WatchSender<std::shared_ptr<const runtime::PipelineState>> snapshot_;
  WatchSender<Readiness> readiness_;
  WatchReceiver<WebApiStatus> status_;
  QueueReceiver<WebApiEvent> events_;
  std::optional<QueueReceiver<UiRequest>> ui_requests_;
  QueueSender<BridgeRequest> bridge_tx_;
  QueueSender<HostRequest> host_tx_;
  QueueSender<WebApiEvent> events_tx_;
};

// Starts the "web-api" thread with the channels; it ends once the server
// handle is dropped. A thread that cannot start is logged; the status then
// stays `Disabled`.
void spawn(ServerChannels channels);

}  // namespace quorvexia::app::web_api
