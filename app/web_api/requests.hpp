#pragma once

// What crosses between the web API's handlers and the host thread: the work
// items of the queues, the server's events and the values of the watches.
// Plain records; the GUI shell and the headless loop both use them.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/web_api/channels.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::app::web_api {

// A JSON reply text from the host, or the control-API error it failed with.
using JsonResult = std::expected<std::string, runtime::ControlError>;

// An operation the host thread runs for a handler, with its one answer. The
// operations themselves come with the host bridge.
struct BridgeRequest {
  std::function<JsonResult()> operation;
  OneShotSender<JsonResult> reply;
};

// An in-app control request (control, library or pairing code) with its one
// answer.
struct HostRequest {
  std::function<JsonResult()> operation;
  OneShotSender<JsonResult> reply;
};

// One question for the window: a read when `update` is absent, else the
// change (the JSON body of the request) to apply first. The answer is the
// window's view state as JSON.
struct UiRequest {
  std::optional<std::string> update;
  OneShotSender<JsonResult> reply;
};

// One capture order for the window: the clamped resize factor (none for
// the native size); the answer is the PNG bytes.
struct ScreenshotRequest {
  std::optional<float> scale;
  OneShotSender<std::expected<std::vector<std::uint8_t>, runtime::ControlError>> reply;
};

// Events the handlers send to the host.
struct TokenSeen {
  std::string token_sha256_hex;
};
struct DevicePaired {
  std::string name;
  std::string token_sha256_hex;
};
using WebApiEvent = std::variant<TokenSeen, DevicePaired>;

// A one-time pairing code and the instant it stops being valid.
struct PairingCode {
  std::string code;
  std::chrono::steady_clock::time_point expires_at;
};

// What the host publishes for token checks: the SHA-256 digests of the
// paired devices' tokens, the current pairing code and the revocation
// generation.
struct AuthState {
  std::vector<std::array<std::uint8_t, 32>> token_digests;
  std::optional<PairingCode> pairing_code;
  std::uint64_t auth_generation = 0;
};

// Whether the start-up project has been applied; goes from false to true
// once.
struct Readiness {
  bool ready = false;
};

}  // namespace quorvexia::app::web_api
