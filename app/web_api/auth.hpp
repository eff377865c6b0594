#pragma once

// Token checks and pairing on the server side. One AuthRuntime lives as long
// as the "web-api" thread and is shared by every handler: it checks presented
// tokens against the newest AuthState the host published, remembers for a
// minute the tokens it issued itself (so a freshly paired device works before
// the host has pushed it), throttles its token-seen reports to one per device
// and minute, and counts failed pairing attempts per address and in total.
// Tokens and codes are never stored or logged: only SHA-256 digests are kept.
//
// Thread ownership: any thread; the state is behind locks that are never
// held together.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/web_api/channels.hpp"
#include "app/web_api/http.hpp"
#include "app/web_api/requests.hpp"
#include "app/web_api/server.hpp"

namespace quorvexia::app::web_api {

using Identity = std::array<std::uint8_t, 32>;

// How long a token issued by pairing counts before the host has pushed it,
// and how often one identity is reported as seen.
inline constexpr std::chrono::seconds kRecentPairGrace{60};
inline constexpr std::chrono::seconds kTokenSeenInterval{60};

// The identity of every request while authentication is off: the SHA-256
// of the empty text.
Identity anonymous_identity();

// A stored digest text as 32 bytes: exactly 64 hexadecimal digits, either
// letter case; nothing otherwise (such a device never authenticates).
std::optional<Identity> decode_digest_hex(std::string_view hex);

struct Paired {
  std::string token;
  std::string token_sha256_hex;
};
struct AuthDisabled {};
struct InvalidCode {};
struct TokenGenerationFailed {};
using PairOutcome = std::variant<Paired, AuthDisabled, InvalidCode, TokenGenerationFailed>;

// Makes a fresh token; nothing when the random source fails.
using TokenSource = std::function<std::optional<std::string>()>;

class AuthRuntime {
 public:
  AuthRuntime(WatchReceiver<std::shared_ptr<const AuthState>> auth_rx, bool no_auth,
              MonotonicClock clock = {}, TokenSource tokens = {});

  bool no_auth() const { return no_auth_; }

  // The identity of a paired device's token, or of one this runtime issued
  // less than a minute ago and the host has not yet revoked.
  std::optional<Identity> verify_token_hash(std::string_view token);
  // True at most once a minute per identity.
  bool should_emit_token_seen(const Identity& identity);
  // Exchanges the host's current pairing code for a new token, under the
  // per-address and total limits. `ip` is the client's address, none for a
  // request that carries none.
  PairOutcome try_pair_from_ip(std::string_view code, const std::optional<std::string>& ip);

 private:
  struct RuntimeState {
    std::vector<std::pair<Identity, std::chrono::steady_clock::time_point>> recent_pairs;  // at most 16
    std::optional<std::string> consumed_code;
    std::optional<std::string> counted_code;
    std::uint32_t counted_failures = 0;
    std::map<std::optional<std::string>, std::pair<std::string, std::uint32_t>> failures_by_source;
    std::uint64_t generation_seen = 0;
  };
  void see_generation(RuntimeState& state, std::uint64_t generation);

  WatchReceiver<std::shared_ptr<const AuthState>> auth_rx_;
  bool no_auth_;
  MonotonicClock clock_;
  TokenSource tokens_;
  std::mutex state_mutex_;
  RuntimeState state_;
  std::mutex seen_mutex_;
  std::map<Identity, std::chrono::steady_clock::time_point> seen_reports_;
};

// The bearer-token gate: passes a request with a valid token (any request
// while authentication is off) and reports the identity as seen at most once
// a minute; refuses the rest with 401 and `WWW-Authenticate: Bearer`.
std::optional<Response> require_auth(const ApiState& state, const Request& head);

// The 401 reply of a missing or invalid token.
Response unauthorized();

}  // namespace quorvexia::app::web_api
