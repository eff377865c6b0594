#pragma once

// Web API bearer tokens: 32 random bytes as 43 characters of URL-safe
// base64 without padding. Only a token's SHA-256 is ever stored.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvexia::app::auth {

// Fills `out` from the operating system's random source (getrandom, then
// /dev/urandom); false when neither gives enough bytes.
bool random_bytes(std::span<std::uint8_t> out);

// A new token, or nothing when the operating system gives no random bytes
// (getrandom, then /dev/urandom).
std::optional<std::string> generate_token();

// The token made of these 32 bytes.
std::string token_from_bytes(const std::array<std::uint8_t, 32>& bytes);

// URL-safe base64 without padding.
std::string base64url(std::span<const std::uint8_t> bytes);

// The 64 lower-case hexadecimal digits of the token text's SHA-256.
std::string hash_hex(std::string_view token);

}  // namespace quorvexia::app::auth
