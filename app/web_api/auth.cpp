// Bearer-token checks, the token-seen throttle and pairing with one-time
// codes.

#include "app/web_api/auth.hpp"

#include <algorithm>

#include "app/auth/sha256.hpp"
#include "app/auth/token.hpp"
#include "app/web_api/error.hpp"
#include "app/web_api/server.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::app::web_api {

namespace {

using Instant = std::chrono::steady_clock::time_point;

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::web_api::auth");
  return l;
}

constexpr std::uint32_t kLockoutAfter = 4;    // more failures than this lock an address out
constexpr std::uint32_t kAttemptsShown = 5;   // the n of "n/5"
constexpr std::uint32_t kInvalidateAfter = 49;  // more total failures than this end the code
constexpr std::size_t kRecentPairsKept = 16;
constexpr std::chrono::seconds kCodeLifetime{120};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Equal bytes, looking at every byte whatever the differences, so the time
// taken tells nothing about how much of a secret was right.
bool equal_in_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool equal_in_constant_time(const Identity& a, const Identity& b) {
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool visible_or_tab(std::string_view value) {
  return std::ranges::all_of(value, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b <= 0x7E) || b == '\t';
  });
}

std::string_view trim(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string hex_of(const Identity& identity) { return auth::to_hex(identity.data(), identity.size()); }

}  // namespace

Identity anonymous_identity() { return auth::sha256(""); }

std::optional<Identity> decode_digest_hex(std::string_view hex) {
  if (hex.size() != 64) return std::nullopt;
  Identity digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = hex_value(hex[2 * i]);
    const int low = hex_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return digest;
}

std::string PairingCode::digits_of(std::uint32_t random) {
  const auto value = random % 1'000'000u;
  std::string digits(6, '0');
  auto rest = value;
  for (std::size_t i = 6; i-- > 0;) {
    digits[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  return digits;
}

std::optional<PairingCode> PairingCode::generate(std::chrono::steady_clock::time_point now) {
  std::array<std::uint8_t, 4> bytes{};
  if (!auth::random_bytes(bytes)) return std::nullopt;
  const std::uint32_t random = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                               static_cast<std::uint32_t>(bytes[2]) << 16 |
                               static_cast<std::uint32_t>(bytes[3]) << 24;
  return PairingCode{digits_of(random), now + kCodeLifetime};
}

AuthRuntime::AuthRuntime(WatchReceiver<std::shared_ptr<const AuthState>> auth_rx, bool no_auth,
                         MonotonicClock clock, TokenSource tokens)
    : auth_rx_(std::move(auth_rx)),
      no_auth_(no_auth),
      clock_(clock ? std::move(clock) : MonotonicClock(&std::chrono::steady_clock::now)),
      tokens_(tokens ? std::move(tokens) : TokenSource(&auth::generate_token)) {}

void AuthRuntime::see_generation(RuntimeState& state, std::uint64_t generation) {
  // A revocation also ends the grace of every recently issued token.
  if (generation > state.generation_seen) {
    state.generation_seen = generation;
    state.recent_pairs.clear();
  }
}

std::optional<Identity> AuthRuntime::verify_token_hash(std::string_view token) {
  const Identity identity = auth::sha256(token);
  const std::shared_ptr<const AuthState> current = auth_rx_.borrow();
  std::lock_guard lock(state_mutex_);
  see_generation(state_, current ? current->auth_generation : 0);
  auto& recent = state_.recent_pairs;
  if (current) {
    for (const TokenEntry& entry : current->device_tokens) {
      if (equal_in_constant_time(entry.token_sha256, identity)) {
        std::erase_if(recent, [&](const auto& p) { return p.first == identity; });
        return identity;
      }
    }
  }
  const Instant now = clock_();
  std::erase_if(recent, [&](const auto& p) { return now - p.second >= kRecentPairGrace; });
  if (std::ranges::any_of(recent, [&](const auto& p) { return equal_in_constant_time(p.first, identity); }))
    return identity;
  return std::nullopt;
}

bool AuthRuntime::should_emit_token_seen(const Identity& identity) {
  std::lock_guard lock(seen_mutex_);
  const Instant now = clock_();
  if (const auto found = seen_reports_.find(identity);
      found != seen_reports_.end() && now - found->second < kTokenSeenInterval) {
    return false;
  }
  std::erase_if(seen_reports_, [&](const auto& entry) { return now - entry.second >= kTokenSeenInterval; });
  seen_reports_[identity] = now;
  return true;
}

PairOutcome AuthRuntime::try_pair_from_ip(std::string_view code, const std::optional<std::string>& ip) {
  if (no_auth_) return AuthDisabled{};
  const std::shared_ptr<const AuthState> current = auth_rx_.borrow();
  if (!current || !current->pairing_code) return InvalidCode{};
  const std::string expected = current->pairing_code->digits;
  const Instant expires_at = current->pairing_code->expires_at;

  std::lock_guard lock(state_mutex_);
  see_generation(state_, current->auth_generation);
  if (state_.consumed_code == expected) return InvalidCode{};
  if (clock_() > expires_at) return InvalidCode{};
  const auto source = state_.failures_by_source.find(ip);
  if (source != state_.failures_by_source.end() && source->second.first == expected &&
      source->second.second > kLockoutAfter) {
    return InvalidCode{};
  }

  if (!equal_in_constant_time(code, expected)) {
    auto& [counted_for, count] = state_.failures_by_source[ip];
    if (counted_for == expected) {
      ++count;
    } else {
      counted_for = expected;
      count = 1;
    }
    if (count > kLockoutAfter) {
      logger().warn("web API pairing: source locked after {} failed attempts", count);
    } else {
      logger().warn("web API pairing: failed attempt {}/{}", count, kAttemptsShown);
    }
    if (state_.counted_code == expected) {
      ++state_.counted_failures;
    } else {
      state_.counted_code = expected;
      state_.counted_failures = 1;
    }
    if (state_.counted_failures > kInvalidateAfter) {
      state_.consumed_code = expected;
      logger().warn("web API pairing: active code invalidated after {} total failed attempts",
                    state_.counted_failures);
    }
    return InvalidCode{};
  }

  auto token = tokens_();
  if (!token) return TokenGenerationFailed{};
  const Identity digest = auth::sha256(*token);
  state_.consumed_code = expected;
  state_.failures_by_source.clear();
  state_.counted_code.reset();
  auto& recent = state_.recent_pairs;
  std::erase_if(recent, [&](const auto& p) { return p.first == digest; });
  if (recent.size() >= kRecentPairsKept) recent.erase(recent.begin());
  recent.emplace_back(digest, clock_());
  return Paired{std::move(*token), hex_of(digest)};
}

Response unauthorized() {
  Response reply = json_error(401, "unauthorized", "missing or invalid bearer token");
  reply.headers.emplace_back("WWW-Authenticate", "Bearer");
  return reply;
}

std::optional<Response> require_auth(const ApiState& state, const Request& head) {
  if (!state.auth) return unauthorized();
  AuthRuntime& runtime = *state.auth;
  std::optional<std::string_view> value = head.header("Authorization");
  if (value && !visible_or_tab(*value)) value.reset();

  Identity identity;
  if (runtime.no_auth()) {
    identity = anonymous_identity();
  } else {
    constexpr std::string_view kPrefix = "Bearer ";
    if (!value || !value->starts_with(kPrefix)) return unauthorized();
    const auto found = runtime.verify_token_hash(trim(value->substr(kPrefix.size())));
    if (!found) return unauthorized();
    identity = *found;
  }
  if (runtime.should_emit_token_seen(identity)) {
    auto events = state.events;  // a sender of its own: sending is not const
    (void)events.try_send(TokenSeen{hex_of(identity)});
    if (state.wake && *state.wake) (*state.wake)();
  }
  return std::nullopt;
}

}  // namespace quorvexia::app::web_api
