// Building IDN channel messages by hand, for receiver tests.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dac/protocols/byte_order.hpp"

namespace quorvexia::dac::testing {

inline const std::vector<std::uint16_t> kXyrgbiTags = {0x4200, 0x4010, 0x4210, 0x4010,
                                                       0x527E, 0x5214, 0x51CC, 0x5C10};

struct MessageConfig {
  std::vector<std::uint16_t> tags;
  std::uint8_t flags = 0x21;
  std::uint8_t mode = 2;
  std::uint8_t service_id = 1;
};

// One datagram: packet header, channel message header, the configuration
// when given, the chunk header when given, the sample bytes.
inline std::vector<std::uint8_t> channel_message(std::uint16_t content_id,
                                                 std::optional<MessageConfig> config,
                                                 std::optional<std::uint32_t> chunk_header,
                                                 const std::vector<std::uint8_t>& samples,
                                                 std::uint8_t command = 0x40, std::uint16_t sequence = 1,
                                                 std::uint32_t timestamp = 1000) {
  std::vector<std::uint8_t> body;
  if (config) {
    body.push_back(static_cast<std::uint8_t>((config->tags.size() + 1) / 2));
    body.push_back(config->flags);
    body.push_back(config->service_id);
    body.push_back(config->mode);
    for (const std::uint16_t t : config->tags) wire::put_be16(body, t);
    if (config->tags.size() % 2) wire::put_be16(body, 0);
  }
  if (chunk_header) wire::put_be32(body, *chunk_header);
  body.insert(body.end(), samples.begin(), samples.end());
  std::vector<std::uint8_t> d = {command, 0};
  wire::put_be16(d, sequence);
  wire::put_be16(d, static_cast<std::uint16_t>(8 + body.size()));
  wire::put_be16(d, content_id);
  wire::put_be32(d, timestamp);
  d.insert(d.end(), body.begin(), body.end());
  return d;
}

inline std::vector<std::uint8_t> xyrgbi_sample(std::int16_t x, std::int16_t y, std::uint8_t r, std::uint8_t g,
                                               std::uint8_t b, std::uint8_t i) {
  std::vector<std::uint8_t> s;
  wire::put_be16(s, static_cast<std::uint16_t>(x));
  wire::put_be16(s, static_cast<std::uint16_t>(y));
  s.insert(s.end(), {r, g, b, i});
  return s;
}

}  // namespace quorvexia::dac::testing
