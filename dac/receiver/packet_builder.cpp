#include "dac/receiver/packet_builder.hpp"

#include "dac/protocols/idn/wire.hpp"

namespace quorvexia::dac::receiver {

namespace {

constexpr std::size_t kNameBytes = 20;

void header(Bytes& out, std::uint8_t command, std::uint8_t flags, std::uint16_t sequence) {
  out.push_back(command);
  out.push_back(flags);
  wire::put_be16(out, sequence);
}

void name_field(Bytes& out, std::string_view name) {
  const std::string_view cut = cut_utf8(name, kNameBytes);
  out.insert(out.end(), cut.begin(), cut.end());
  out.resize(out.size() + kNameBytes - cut.size(), 0);
}

}  // namespace

std::string_view cut_utf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t cut = limit;
  // Byte `cut` would start the next character; step back over the
  // continuation bytes of a character that crosses the limit.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

Bytes build_scan_response(std::uint8_t flags, std::uint16_t sequence,
                          const std::array<std::uint8_t, 16>& unit_id, std::string_view host_name,
                          std::uint8_t protocol_version, std::uint8_t status) {
  Bytes out;
  out.reserve(44);
  header(out, idn::cmd::ScanResponse, flags, sequence);
  out.insert(out.end(), {40, protocol_version, status, 0});
  out.insert(out.end(), unit_id.begin(), unit_id.end());
  name_field(out, host_name);
  return out;
}

Bytes build_servicemap_response(std::uint8_t flags, std::uint16_t sequence, std::span<const Service> services,
                                std::span<const Relay> relays) {
  Bytes out;
  header(out, idn::cmd::ServiceMapResponse, flags, sequence);
  out.insert(out.end(),
             {4, 24, static_cast<std::uint8_t>(relays.size()), static_cast<std::uint8_t>(services.size())});
  for (const Relay& relay : relays) {
    out.insert(out.end(), {0, 0, 0, relay.relay_number});
    name_field(out, relay.name);
  }
  for (const Service& service : services) {
    out.insert(out.end(), {service.service_id, service.service_type, service.flags, service.relay_number});
    name_field(out, service.name);
  }
  return out;
}

Bytes build_ping_response(std::uint8_t flags, std::uint16_t sequence, std::span<const std::uint8_t> payload) {
  Bytes out;
  header(out, idn::cmd::PingResponse, flags, sequence);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes build_ack_response(std::uint8_t flags, std::uint16_t sequence, std::int8_t result_code) {
  Bytes out;
  header(out, idn::cmd::Acknowledge, flags, sequence);
  out.insert(out.end(), {12, static_cast<std::uint8_t>(result_code), 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0});
  return out;
}

Bytes build_parameter_response(std::uint8_t flags, std::uint16_t sequence, std::uint8_t command,
                               std::int8_t result_code, std::uint8_t service_id, std::uint16_t parameter_id,
                               std::uint32_t value) {
  Bytes out;
  header(out, command, flags, sequence);
  out.push_back(service_id);
  out.push_back(static_cast<std::uint8_t>(result_code));
  wire::put_be16(out, parameter_id);
  wire::put_be32(out, value);
  return out;
}

}  // namespace quorvexia::dac::receiver
