// The replies of the IDN receiver server: scan, service map, ping,
// acknowledgement and parameter responses. Each copies the request's flags
// and sequence number; names are cut to 20 bytes at a character boundary
// and padded with zeros.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "dac/protocols/byte_order.hpp"
#include "dac/receiver/config.hpp"

namespace quorvexia::dac::receiver {

using wire::Bytes;

// 44 bytes: 0x11, flags, sequence, 40, version, status, 0, unit id, host name.
Bytes build_scan_response(std::uint8_t flags, std::uint16_t sequence,
                          const std::array<std::uint8_t, 16>& unit_id, std::string_view host_name,
                          std::uint8_t protocol_version, std::uint8_t status);
// 0x13, flags, sequence, 4, 24, relay count, service count, then 24-byte
// entries: the relays first, then the services.
Bytes build_servicemap_response(std::uint8_t flags, std::uint16_t sequence, std::span<const Service> services,
                                std::span<const Relay> relays);
// 0x09, flags, sequence, then the request's payload unchanged.
Bytes build_ping_response(std::uint8_t flags, std::uint16_t sequence, std::span<const std::uint8_t> payload);
// 16 bytes: 0x47, flags, sequence, 12, result, five zeros, 0xFF, four zeros.
Bytes build_ack_response(std::uint8_t flags, std::uint16_t sequence, std::int8_t result_code);
// 12 bytes: command, flags, sequence, service id, result, parameter id, value.
Bytes build_parameter_response(std::uint8_t flags, std::uint16_t sequence, std::uint8_t command,
                               std::int8_t result_code, std::uint8_t service_id, std::uint16_t parameter_id,
                               std::uint32_t value);

// `text` cut after the last whole UTF-8 character that ends within `limit` bytes.
std::string_view cut_utf8(std::string_view text, std::size_t limit);

}  // namespace quorvexia::dac::receiver
