// Reading back what the IDN client sent, for tests: one datagram's header,
// configuration, chunk header and point count.
#pragma once

#include <cstdint>
#include <vector>

#include "dac/protocols/byte_order.hpp"
#include "dac/protocols/idn/wire.hpp"
#include "support/udp_peer.hpp"

namespace quorvexia::dac::testing {

struct IdnPacket {
  std::vector<std::uint8_t> bytes;
  net::SocketAddress from;
  std::uint8_t command = 0;
  std::uint16_t sequence = 0;
  std::uint16_t total_size = 0;
  std::uint16_t content_id = 0;
  std::uint32_t timestamp = 0;
  bool has_config = false;
  std::uint8_t config_flags = 0;
  std::uint8_t chunk_flags = 0;
  std::uint32_t duration = 0;
  std::size_t sample_offset = 0;
  std::size_t points = 0;

  std::uint8_t chunk_type() const { return static_cast<std::uint8_t>(content_id & 0xFF); }
};

inline IdnPacket read_idn_packet(std::vector<std::uint8_t> d, std::size_t point_size = 8) {
  IdnPacket p;
  p.command = d[0];
  p.sequence = wire::be16(d, 2);
  if (d.size() >= 12) {
    p.total_size = wire::be16(d, 4);
    p.content_id = wire::be16(d, 6);
    p.timestamp = wire::be32(d, 8);
    const std::uint8_t type = p.chunk_type();
    p.has_config = (p.content_id & 0x4000) && type < 0xC0;
    std::size_t at = 12;
    if (p.has_config) {
      p.config_flags = d[13];
      at += 4 + 4 * std::size_t{d[12]};
    }
    if (type != 0 && type != 0xC0 && d.size() >= at + 4) {
      p.chunk_flags = d[at];
      p.duration = wire::be32(d, at) & 0xFFFFFF;
      at += 4;
    }
    p.sample_offset = at;
    if (type != 0) p.points = (d.size() - at) / point_size;
  }
  p.bytes = std::move(d);
  return p;
}

// Every datagram already waiting at the peer (loopback sends are queued by
// the time send returns, so nothing is missed).
inline std::vector<IdnPacket> drain_idn(UdpPeer& peer, std::size_t point_size = 8) {
  std::vector<IdnPacket> out;
  while (auto got = peer.receive(std::chrono::milliseconds(20))) {
    out.push_back(read_idn_packet(got->bytes, point_size));
    out.back().from = got->from;
  }
  return out;
}

}  // namespace quorvexia::dac::testing
