// The web API host: its configuration, the server and admin socket it
// starts, the start-up gate, the per-round serving of host and control-API
// requests, token requests, pairing and the paired devices.

#include "app/host/web_api_host.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstring>

#include "app/admin/admin_transport.hpp"
#include "app/auth/token.hpp"
#include "app/control_learn/control_learn_manager.hpp"
#include "app/host/host_operations.hpp"
#include "app/host/show_link.hpp"
#include "app/library/library.hpp"
#include "app/prefs/prefs_manager.hpp"
#include "app/web_api/auth.hpp"
#include "app/web_api/bridge.hpp"
#include "app/web_api/host_bridge.hpp"
#include "engine/util/log.hpp"
#include "engine/util/siphash.hpp"
#include "runtime/control/dispatch/acknowledgement.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/pipeline/command/tokens.hpp"
#include "runtime/pipeline/project/save.hpp"

namespace quorvexia::app {

namespace {

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::host::web_api");
  return l;
}

const engine::log::Logger& startup_logger() {
  static const auto& l = engine::log::get("quorvexia::host::startup");
  return l;
}

constexpr std::size_t kHostRequestsPerPoll = 16;
constexpr std::size_t kMaxHostPendings = 16;
constexpr auto kNotReadyWarning = std::chrono::seconds(10);

std::uint64_t system_unix_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return since.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::function<void()> wake_of(const web_api::Frontend& frontend) {
  if (const auto* window = std::get_if<web_api::WindowFrontend>(&frontend)) return window->request_repaint;
  return [wake = std::get<web_api::CallbackFrontend>(frontend).wake] {
    if (wake && *wake) (*wake)();
  };
}

web_api::WebApiServer start(web_api::Frontend frontend, web_api::WebApiConfig config, web_api::AuthState auth,
                            const web_api::MonotonicClock& clock, const web_api::ListenerLimits& limits) {
  auto [server, channels] = web_api::WebApiServer::with_channels(std::move(frontend), config, std::move(auth));
  channels.clock = clock;
  channels.limits = limits;
  web_api::spawn(std::move(channels));
  return std::move(server);
}

bool barrier_applied(const runtime::PipelineState& state, std::uint64_t token) {
  const auto* receipt = state.command_receipts.find(token);
  return receipt && !receipt->error;
}

// Whether running the operation may change host-side state.
bool changes_host_state(const web_api::HostOperation& op) {
  return std::visit(
      [](const auto& o) {
        if constexpr (std::is_same_v<std::decay_t<decltype(o)>, web_api::PairingCodeOperation>) {
          return false;
        } else {
          return !o.query;
        }
      },
      op);
}

}  // namespace

HostOutcome HostOperations::control(const web_api::ControlOperation& op, AppControlContext&) {
  return runtime::ControlError{runtime::ErrorCode::NotAvailable,
                               fmt::format("{} is not available in this build", op.name)};
}

HostOutcome HostOperations::library(const web_api::LibraryOperation& op, AppControlContext&) {
  return runtime::ControlError{runtime::ErrorCode::NotAvailable,
                               fmt::format("{} is not available in this build", op.name)};
}

std::optional<web_api::ControlOperation> HostOperations::settle_step(const web_api::ControlOperation&) const {
  return std::nullopt;
}

// A host operation whose commands are on their way to the show thread.
struct HostPending {
  std::optional<web_api::ControlOperation> follow_up;
  runtime::CommandAcknowledgement ack;
  std::chrono::steady_clock::time_point created;
  engine::json::Value value;
  std::optional<web_api::OneShotSender<web_api::HostReply>> reply;
  std::uint64_t admitted_in = 0;

  void respond(web_api::HostReply answer) {
    if (!reply) return;
    reply->send(std::move(answer));
    reply.reset();
  }
};

struct WebApiHost::Bridges {
  web_api::Bridge bridge;
  std::vector<HostPending> host;
  std::uint64_t poll = 0;
};

web_api::AuthState WebApiHost::auth_state_from(const std::vector<PairedDevice>& devices,
                                               std::optional<web_api::PairingCode> pairing,
                                               std::uint64_t revocation) {
  web_api::AuthState auth;
  for (const auto& device : devices) {
    if (const auto digest = web_api::decode_digest_hex(device.token_sha256_hex))
      auth.device_tokens.push_back(web_api::TokenEntry{device.name, *digest});
  }
  auth.pairing_code = std::move(pairing);
  auth.auth_generation = revocation;
  return auth;
}

web_api::WebApiConfig WebApiHost::config_for(const WebApiPrefs& prefs, std::optional<std::uint16_t> port,
                                             bool no_auth) {
  return web_api::WebApiConfig{port.value_or(prefs.port), port.has_value() || prefs.enabled, prefs.allow_lan,
                               no_auth};
}

WebApiHost::WebApiHost(web_api::Frontend frontend, std::filesystem::path config_dir, const WebApiPrefs& prefs,
                       std::optional<std::uint16_t> port, bool no_auth, WebApiHostSeams seams)
    : port_(port),
      no_auth_(no_auth),
      clock_(seams.clock ? std::move(seams.clock) : web_api::MonotonicClock(&std::chrono::steady_clock::now)),
      unix_seconds_(seams.unix_seconds ? std::move(seams.unix_seconds) : &system_unix_seconds),
      server_([&] {
        auto wake = wake_of(frontend);
        auto admin = seams.admin_base ? admin::Server::start(config_dir, wake, *seams.admin_base)
                                      : admin::Server::start(config_dir, wake);
        if (admin) {
          admin_ = std::move(*admin);
        } else {
          logger().error("Local admin channel unavailable: {}", admin.error().message);
        }
        return start(std::move(frontend), config_for(prefs, port, no_auth), auth_state_for(prefs), clock_,
                     seams.limits);
      }()),
      started_at_(clock_()),
      startup_token_(runtime::next_clip_edit_token()),
      operations_(seams.operations ? std::move(seams.operations) : std::make_unique<HostOperations>()),
      bridges_(std::make_unique<Bridges>(Bridges{web_api::Bridge(std::move(seams.saves)), {}, 0})) {}

WebApiHost::~WebApiHost() = default;

WebApiHostSeams::WebApiHostSeams() = default;
WebApiHostSeams::~WebApiHostSeams() = default;
WebApiHostSeams::WebApiHostSeams(WebApiHostSeams&&) noexcept = default;
WebApiHostSeams& WebApiHostSeams::operator=(WebApiHostSeams&&) noexcept = default;

void WebApiHost::reconfigure(const WebApiPrefs& prefs) { server_.set_config(config_for(prefs, port_, no_auth_)); }

std::size_t WebApiHost::host_pending() const { return bridges_->host.size(); }
std::size_t WebApiHost::bridge_pending() const { return bridges_->bridge.pending(); }

void WebApiHost::push_auth(const std::vector<PairedDevice>& devices) {
  server_.set_auth_state(auth_state_from(devices, pairing_code_, revocation_));
}

void WebApiHost::set_pairing_code(web_api::PairingCode code, const std::vector<PairedDevice>& devices) {
  pairing_code_ = std::move(code);
  push_auth(devices);
}

void WebApiHost::host_changed() { server_.host_changed(); }

// ---- admin socket ------------------------------------------------------------

void WebApiHost::poll_admin(PrefsManager& prefs, engine::config_file::ConfigFile<AppPrefs>& prefs_file) {
  if (!admin_) return;
  for (;;) {
    auto request = admin_->requests().try_receive();
    if (!request) return;
    // The client stopped waiting: its reply channel closes unanswered.
    if (std::chrono::steady_clock::now() >= request->deadline) continue;

    const auto answer = [&](admin::Answer a) { (void)request->reply.try_send(std::move(a)); };
    const auto token = auth::generate_token();
    if (!token) return answer(std::unexpected(std::string("could not generate a token")));
    const std::uint64_t now = unix_seconds_();
    PairedDevice device{request->name, auth::hash_hex(*token), now, now};
    // The file first: a token is answered only once its digest is on disk.
    AppPrefs copy = prefs.prefs();
    copy.web_api.paired_devices.push_back(device);
    prefs_file.value = std::move(copy);
    prefs_file.dirty = true;
    if (auto saved = prefs_file.save(); !saved) {
      prefs_file.value = prefs.prefs();
      prefs_file.dirty = true;
      return answer(std::unexpected("could not save token: " + saved.error().to_string()));
    }
    prefs.add_paired_device(std::move(device));
    push_auth(prefs.prefs().web_api.paired_devices);
    return answer(*token);
  }
}

// ---- events --------------------------------------------------------------------

bool WebApiHost::apply_events(PrefsManager& prefs) {
  std::vector<web_api::WebApiEvent> events;
  while (auto event = server_.events().try_recv()) events.push_back(std::move(*event));
  bool paired = false;
  for (auto& event : events) {
    const std::uint64_t now = unix_seconds_();
    if (auto* device = std::get_if<web_api::DevicePaired>(&event)) {
      logger().info("Web API device paired: {}", device->name);
      prefs.add_paired_device(PairedDevice{std::move(device->name), std::move(device->token_sha256_hex), now, now});
      pairing_code_.reset();
      paired = true;
    } else {
      prefs.touch_paired_device(std::get<web_api::TokenSeen>(event).token_sha256_hex, now);
    }
  }
  return paired;
}

// ---- the round -----------------------------------------------------------------

void WebApiHost::gate(ShowLink& show, const runtime::PipelineState& state, Time now, bool& ready) {
  std::string_view reason = "no pipeline state yet; the pipeline thread is blocked or still starting";
  if (show.state_received()) {
    if (!startup_ready_) {
      startup_ready_ =
          state.project.project_generation != 0 && barrier_applied(state, startup_token_);
    }
    ready = startup_ready_;
    reason = state.project.project_generation == 0 ? "the startup project has not been applied"
                                                    : "the startup barrier receipt is pending";
  }
  if (!ready && !startup_warned_ && now - started_at_ >= kNotReadyWarning) {
    startup_warned_ = true;
    startup_logger().warn("Not ready {}s after start: {}", 10, reason);
  }
}

void WebApiHost::serve_host_requests(ShowLink& show, const runtime::PipelineState& state, PrefsManager& prefs,
                                     ControlLearnManager& learn, library::Library* library, Time now,
                                     bool& new_code) {
  AppControlContext context{prefs, learn, state, library};
  for (std::size_t served = 0; served < kHostRequestsPerPoll; ++served) {
    auto request = server_.host_requests().try_recv();
    if (!request) return;
    // Its handler gave up (time-out or disconnect): not run.
    if (request->reply.receiver_gone()) continue;
    if (bridges_->host.size() >= kMaxHostPendings) {
      request->reply.send(
          std::unexpected(runtime::ControlError{runtime::ErrorCode::ServerBusy, "host settlement queue is full"}));
      continue;
    }
    const bool changes = changes_host_state(request->op);
    std::optional<web_api::ControlOperation> follow_up;
    HostOutcome outcome;
    if (auto* control = std::get_if<web_api::ControlOperation>(&request->op)) {
      follow_up = operations_->settle_step(*control);
      outcome = operations_->control(*control, context);
    } else if (auto* lib = std::get_if<web_api::LibraryOperation>(&request->op)) {
      outcome = operations_->library(*lib, context);
    } else {
      auto code = web_api::PairingCode::generate(now);
      if (!code) {
        outcome = runtime::ControlError{runtime::ErrorCode::ServerBusy, "could not generate a pairing code"};
      } else {
        // Whole seconds left when the reply is built: just below the
        // code's lifetime, never above.
        const auto left = code->expires_at - clock_();
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(left).count();
        outcome = runtime::sorted_object(
            {{"code", engine::json::Value(code->digits)},
             {"expires_in_secs", engine::json::Value(static_cast<std::uint64_t>(secs < 0 ? 0 : secs))}});
        pairing_code_ = std::move(*code);
        new_code = true;
      }
    }
    if (auto* error = std::get_if<runtime::ControlError>(&outcome)) {
      request->reply.send(std::unexpected(std::move(*error)));
    } else if (auto* value = std::get_if<engine::json::Value>(&outcome)) {
      if (changes) host_changed();
      request->reply.send(std::move(*value));
    } else {
      auto& commands = std::get<HostCommands>(outcome);
      auto tracked = runtime::ControlContext::track_commands(std::move(commands.commands));
      for (auto& command : tracked.commands) show.send(std::move(command));
      bridges_->host.push_back(HostPending{std::move(follow_up), std::move(tracked.acknowledgement), now,
                                           std::move(commands.value), std::move(request->reply),
                                           bridges_->poll});
    }
  }
}

void WebApiHost::settle_host_pendings(const runtime::PipelineState& state, PrefsManager& prefs,
                                      ControlLearnManager& learn, library::Library* library, Time now) {
  AppControlContext context{prefs, learn, state, library};
  std::erase_if(bridges_->host, [&](HostPending& p) {
    if (p.admitted_in == bridges_->poll) return false;
    if (now - p.created > web_api::kSettleLimit) {
      p.respond(std::unexpected(web_api::settlement_timeout("host mutation")));
      return true;
    }
    auto acknowledged = p.ack.poll(state);
    if (std::holds_alternative<runtime::acknowledgement::Pending>(acknowledged)) return false;
    if (auto* failed = std::get_if<runtime::acknowledgement::Failed>(&acknowledged)) {
      p.respond(std::unexpected(std::move(failed->error)));
      return true;
    }
    if (p.follow_up) {
      auto settled = operations_->control(*p.follow_up, context);
      if (auto* error = std::get_if<runtime::ControlError>(&settled)) {
        p.respond(std::unexpected(std::move(*error)));
        return true;
      }
    }
    host_changed();
    p.respond(std::move(p.value));
    return true;
  });
}

std::uint64_t WebApiHost::host_fingerprint(const PrefsManager& prefs, const ControlLearnManager& learn,
                                          const library::Library* library) {
  const auto target = [](const std::optional<runtime::ControlTarget>& t) -> std::uint64_t {
    return t ? std::hash<runtime::ControlTarget>{}(*t) : 0;
  };
  const std::array<std::uint64_t, 9> parts{prefs.revision(),
                                           learn.revision(),
                                           learn.midi_learn.enabled,
                                           learn.osc_learn.enabled,
                                           learn.midi_learn.selected.has_value(),
                                           target(learn.midi_learn.selected),
                                           learn.osc_learn.selected.has_value(),
                                           target(learn.osc_learn.selected),
                                           library ? library->revision() + 1 : 0};
  std::array<std::uint8_t, sizeof parts> bytes{};
  std::memcpy(bytes.data(), parts.data(), sizeof parts);
  return engine::siphash13(bytes);
}

void WebApiHost::fingerprint(const PrefsManager& prefs, const ControlLearnManager& learn,
                             const library::Library* library) {
  const std::uint64_t hash = host_fingerprint(prefs, learn, library);
  if (fingerprint_ == hash) return;
  fingerprint_ = hash;
  host_changed();
}

std::vector<BridgeUiAction> WebApiHost::poll(ShowLink& show, const runtime::PipelineState& state, PrefsManager& prefs,
                                             ControlLearnManager& learn, library::Library* library) {
  std::vector<BridgeUiAction> actions;
  const Time now = clock_();
  bool ready = false;
  gate(show, state, now, ready);
  bridges_->bridge.set_project_edits(show.project_edits());
  if (ready) {
    ++bridges_->poll;
    bridges_->bridge.begin_poll();
    server_.publish_snapshot(state);
    bool new_code = false;
    serve_host_requests(show, state, prefs, learn, library, now, new_code);
    settle_host_pendings(state, prefs, learn, library, now);
    if (new_code) push_auth(prefs.prefs().web_api.paired_devices);
    fingerprint(prefs, learn, library);
    server_.mark_ready();
    const web_api::CommandSink sink = [&show](runtime::PipelineCommand command) { show.send(std::move(command)); };
    while (auto request = server_.bridge_requests().try_recv()) {
      if (auto flags = bridges_->bridge.run(std::move(*request), state, sink, now))
        actions.emplace_back(ResetOnboardingAction{*flags});
    }
    bridges_->bridge.poll_pending(clock_(), state, sink);
  }
  const bool paired = apply_events(prefs);
  if (pairing_code_ && clock_() >= pairing_code_->expires_at) {
    pairing_code_.reset();
    push_auth(prefs.prefs().web_api.paired_devices);
  } else if (paired) {
    push_auth(prefs.prefs().web_api.paired_devices);
  }
  return actions;
}

}  // namespace quorvexia::app
