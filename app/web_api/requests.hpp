#pragma once

// What crosses between the web API's handlers and the host thread: the work
// items of the queues, the server's events and the values of the watches.
// Plain records; the GUI shell and the headless loop both use them.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/startup/report.hpp"
#include "app/web_api/channels.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::runtime {
struct ControlContext;
struct MutationOutcome;
}  // namespace quorvexia::runtime

namespace quorvexia::app::web_api {

// A JSON reply text from the host, or the control-API error it failed with.
using JsonResult = std::expected<std::string, runtime::ControlError>;

// What a bridge request settles with: a value, none (a reply without body),
// or the control-API error.
using BridgeReply = std::expected<std::optional<engine::json::Value>, runtime::ControlError>;
// A control-API request boxed for the host thread: run once there with the
// host's context over the newest state.
class BridgeOp {
 public:
  virtual ~BridgeOp() = default;
  virtual std::expected<runtime::MutationOutcome, runtime::ControlError> run(
      const runtime::ControlContext& context) && = 0;
};
using BridgeOperation = std::unique_ptr<BridgeOp>;

struct BridgeRequest {
  BridgeOperation op;
  OneShotSender<BridgeReply> reply;
};

// The in-app control context's operations. Their cases arrive with the
// control-configuration and library routes; `query` marks one that changes
// no host-side state.
struct ControlOperation {
  std::string name;
  engine::json::Value body;
  bool query = false;
};
struct LibraryOperation {
  std::string name;
  engine::json::Value body;
  bool query = false;
};
// Make a new pairing code.
struct PairingCodeOperation {};
using HostOperation = std::variant<ControlOperation, LibraryOperation, PairingCodeOperation>;

// What a host request is answered with: a value (never absent) or an error.
using HostReply = std::expected<engine::json::Value, runtime::ControlError>;

struct HostRequest {
  HostOperation op;
  OneShotSender<HostReply> reply;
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

// A one-time pairing code: six decimal digits, leading zeros kept, valid
// while the monotonic clock has not passed `expires_at`.
struct PairingCode {
  std::string digits;
  std::chrono::steady_clock::time_point expires_at;

  // A fresh code from the operating system's random source, valid for two
  // minutes from `now`; nothing when the random source fails.
  static std::optional<PairingCode> generate(std::chrono::steady_clock::time_point now);
  // The six digits of a random value: its remainder by 1,000,000.
  static std::string digits_of(std::uint32_t random);
};

// One paired device: its name and the SHA-256 digest of its token.
struct TokenEntry {
  std::string name;
  std::array<std::uint8_t, 32> token_sha256{};
};

// What the host publishes for token checks: the paired devices in the order
// of the preferences, the current pairing code and the revocation
// generation, raised each time devices are removed and never lowered.
struct AuthState {
  std::vector<TokenEntry> device_tokens;
  std::optional<PairingCode> pairing_code;
  std::uint64_t auth_generation = 0;
};

// How far the start-up project is: how it was chosen, and whether it has
// been applied (false to true once, never back).
struct Readiness {
  startup::StartupReport startup;
  bool ready = false;
};

}  // namespace quorvexia::app::web_api
