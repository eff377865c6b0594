#pragma once

// SHA-256 digests (through libcrypto) and their lower-case hexadecimal form.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvexia::app::auth {

using Digest = std::array<std::uint8_t, 32>;

Digest sha256(std::string_view bytes);

// Sets libcrypto up (its configuration and error state) on the calling
// thread. A server calls it before starting its own thread, so that state
// belongs to a thread that lives until exit instead of one still winding
// down when the process ends.
void prepare_crypto();

// Two lower-case hexadecimal digits per byte, most significant first.
std::string to_hex(const std::uint8_t* bytes, std::size_t count);

}  // namespace quorvexia::app::auth
