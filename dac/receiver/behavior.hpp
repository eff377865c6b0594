// ServerBehavior: how the IDN receiver server reports to its owner, and
// ReceivedChunk, what it hands over for every parsed chunk of samples. The
// application's laser-stream receiver implements the interface; every
// callback runs on the server's thread and must not block for long.
#pragma once

#include <cstdint>
#include <span>

#include "dac/net/socket_address.hpp"
#include "dac/receiver/parser.hpp"

namespace quorvexia::dac::receiver {

struct ReceivedChunk {
  net::SocketAddress source;
  std::span<const ReceivedSample> samples;  // valid only during the call
  std::uint32_t timestamp = 0;
  std::uint32_t duration = 0;  // 0 for a FrameSequel fragment
  ChunkType chunk_type;
  std::uint8_t chunk_type_byte = 0;
  std::uint16_t sequence = 0;
  std::uint16_t content_id = 0;
  bool cclf = false;
  bool has_config = false;
  bool completes_frame = false;
  SampleFormat format = SampleFormat::Xyrgbi;
  std::uint8_t channel_id = 0;
};

class ServerBehavior {
 public:
  virtual ~ServerBehavior() = default;
  // A channel message came from an IP address that became the current client.
  virtual void on_client_connected(const net::SocketAddress& client) = 0;
  // A chunk with samples was parsed (an empty sample list counts).
  virtual void on_chunk_received(const ReceivedChunk& chunk) = 0;
  // The current client timed out or closed.
  virtual void on_client_disconnected() {}
};

}  // namespace quorvexia::dac::receiver
