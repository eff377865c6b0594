#pragma once

// What travels on the local admin socket: a 4-byte little-endian length
// and at most 4096 bytes of JSON. The request names the token and carries
// the client's deadline; the reply is {"Ok": token} or {"Err": message}.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "engine/json/fwd.hpp"

namespace quorvexia::app::admin {

inline constexpr std::size_t kMaxBody = 4096;

struct Message {
  std::string name;
  std::uint64_t deadline_ms = 0;  // milliseconds since the Unix epoch
};

engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, Message& out);
void write_json(engine::json::Writer& w, const Message& x);

// The token, or the running instance's message for the user.
using Answer = std::expected<std::string, std::string>;

std::array<std::uint8_t, 4> encode_length(std::uint32_t length);
std::uint32_t decode_length(const std::array<std::uint8_t, 4>& bytes);

std::string encode_message(const Message& message);
// The reader's text with the position on failure.
std::expected<Message, std::string> decode_message(std::string_view body);

std::string encode_reply(const Answer& answer);
std::expected<Answer, std::string> decode_reply(std::string_view body);

}  // namespace quorvexia::app::admin
