// The host-side handle of the web API: creating the channels, publishing
// snapshots and readiness, reading the status.

#include "app/web_api/server.hpp"

#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app::web_api {

namespace {
// Queue capacities: a full queue is answered "busy" by the handler that
// tried to send, never waited on.
constexpr std::size_t kBridgeRequests = 32;
constexpr std::size_t kHostRequests = 16;
constexpr std::size_t kUiRequests = 8;
constexpr std::size_t kScreenshotRequests = 4;
}  // namespace

CallbackFrontend callback_frontend(std::function<void()> wake) {
  return CallbackFrontend{std::make_shared<const std::function<void()>>(std::move(wake))};
}

std::string SocketAddress::text() const { return ip + ":" + std::to_string(port); }

ApiState ServerChannels::api_state(std::shared_ptr<AuthRuntime> auth, Scheduler after) const {
  return ApiState{std::move(auth), host,   host_changes, bridge,     screenshots,      ui_requests,
                  readiness,       snapshot, events,     wake,       auth_state,       std::move(after),
                  limits.reply_wait};
}

std::pair<WebApiServer, ServerChannels> WebApiServer::with_channels(Frontend frontend, WebApiConfig config,
                                                                    AuthState auth) {
  auto [bridge_tx, bridge_rx] = bounded_queue<BridgeRequest>(kBridgeRequests);
  std::optional<QueueSender<ScreenshotRequest>> screenshot_tx;
  std::optional<QueueReceiver<ScreenshotRequest>> screenshot_rx;
  std::optional<QueueSender<UiRequest>> ui_tx;
  std::optional<QueueReceiver<UiRequest>> ui_rx;
  WakeCallback wake;
  if (auto* window = std::get_if<WindowFrontend>(&frontend)) {
    auto [s_tx, s_rx] = bounded_queue<ScreenshotRequest>(kScreenshotRequests);
    screenshot_tx.emplace(std::move(s_tx));
    screenshot_rx.emplace(std::move(s_rx));
    auto [u_tx, u_rx] = bounded_queue<UiRequest>(kUiRequests);
    ui_tx.emplace(std::move(u_tx));
    ui_rx.emplace(std::move(u_rx));
    wake = std::make_shared<const std::function<void()>>(std::move(window->request_repaint));
  } else {
    wake = std::get<CallbackFrontend>(frontend).wake;
  }
  if (!wake) wake = std::make_shared<const std::function<void()>>([] {});
  auto [host_tx, host_rx] = bounded_queue<HostRequest>(kHostRequests);
  auto [changes_tx, changes_rx] = watch<std::uint64_t>(0);
  auto [config_tx, config_rx] = watch<WebApiConfig>(config);
  auto [auth_tx, auth_rx] =
      watch<std::shared_ptr<const AuthState>>(std::make_shared<const AuthState>(std::move(auth)));
  auto [snapshot_tx, snapshot_rx] = watch<std::shared_ptr<const runtime::PipelineState>>(
      std::make_shared<const runtime::PipelineState>(runtime::PipelineState::make_default()));
  auto [ready_tx, ready_rx] = watch<Readiness>(Readiness{});
  auto [status_tx, status_rx] = watch<WebApiStatus>(Disabled{});
  auto [events_tx, events_rx] = unbounded_queue<WebApiEvent>();

  ServerChannels channels{wake,
                          std::move(bridge_tx),
                          std::move(host_tx),
                          std::move(changes_rx),
                          std::move(screenshot_tx),
                          std::move(ui_tx),
                          std::move(config_rx),
                          std::move(auth_rx),
                          std::move(ready_rx),
                          std::move(snapshot_rx),
                          std::move(status_tx),
                          std::move(events_tx),
                          ListenerLimits{},
                          MonotonicClock{}};
  WebApiServer server(std::move(bridge_rx), std::move(screenshot_rx), std::move(host_rx),
                      std::move(changes_tx), std::move(config_tx), std::move(auth_tx), std::move(snapshot_tx),
                      std::move(ready_tx), std::move(status_rx), std::move(events_rx), std::move(ui_rx),
                      channels.bridge, channels.host, channels.events);
  return {std::move(server), std::move(channels)};
}

WebApiServer::WebApiServer(QueueReceiver<BridgeRequest> bridge,
                           std::optional<QueueReceiver<ScreenshotRequest>> screenshots,
                           QueueReceiver<HostRequest> host, WatchSender<std::uint64_t> host_changes,
                           WatchSender<WebApiConfig> config,
                           WatchSender<std::shared_ptr<const AuthState>> auth_state,
                           WatchSender<std::shared_ptr<const runtime::PipelineState>> snapshot,
                           WatchSender<Readiness> readiness, WatchReceiver<WebApiStatus> status,
                           QueueReceiver<WebApiEvent> events,
                           std::optional<QueueReceiver<UiRequest>> ui_requests,
                           QueueSender<BridgeRequest> bridge_tx, QueueSender<HostRequest> host_tx,
                           QueueSender<WebApiEvent> events_tx)
    : bridge_(std::move(bridge)),
      screenshots_(std::move(screenshots)),
      host_(std::move(host)),
      host_changes_(std::move(host_changes)),
      config_(std::move(config)),
      auth_state_(std::move(auth_state)),
      snapshot_(std::move(snapshot)),
      readiness_(std::move(readiness)),
      status_(std::move(status)),
      events_(std::move(events)),
      ui_requests_(std::move(ui_requests)),
      bridge_tx_(std::move(bridge_tx)),
      host_tx_(std::move(host_tx)),
      events_tx_(std::move(events_tx)) {}

WebApiServer::WebApiServer(WebApiServer&&) noexcept = default;
WebApiServer& WebApiServer::operator=(WebApiServer&&) noexcept = default;
WebApiServer::~WebApiServer() = default;

void WebApiServer::publish_snapshot(const runtime::PipelineState& state) {
  if (!config_.borrow().enabled) return;
  if (last_published_ == state.state_builds) return;
  last_published_ = state.state_builds;
  snapshot_.send(std::make_shared<const runtime::PipelineState>(state));
}

void WebApiServer::set_auth_state(AuthState auth) {
  auth_state_.send(std::make_shared<const AuthState>(std::move(auth)));
}

void WebApiServer::set_startup_report(startup::StartupReport report) {
  readiness_.modify([&](Readiness& r) {
    r.startup = std::move(report);
    return true;
  });
}

void WebApiServer::mark_ready() {
  if (!config_.borrow().enabled) return;
  readiness_.modify([](Readiness& r) { return !std::exchange(r.ready, true); });
}

}  // namespace quorvexia::app::web_api
