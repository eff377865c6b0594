// FrameParser: turns one received IDN channel message into decoded samples
// with their metadata. Channel configurations arrive only now and then, so
// the last one of every channel of every sender is cached and applied to
// later messages that carry samples alone. Five sample layouts are
// accepted; anything else is dropped with a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dac/net/socket_address.hpp"

namespace quorvexia::dac::receiver {

enum class ChunkTypeKind : std::uint8_t { Void, Wave, Frame, FrameFirst, FrameSequel, Other };

struct ChunkType {
  ChunkTypeKind kind = ChunkTypeKind::Void;
  std::uint8_t byte = 0;

  static ChunkType from_byte(std::uint8_t byte);
  // "Wave", "Frame", ..., "Other(5)".
  std::string name() const;
  friend bool operator==(const ChunkType&, const ChunkType&) = default;
};

struct ChunkMetadata {
  std::uint16_t total_size = 0;
  std::uint32_t timestamp = 0;
  std::uint16_t sequence = 0;
  std::uint16_t content_id = 0;
  ChunkType chunk_type;
  std::uint8_t channel_id = 0;
  bool cclf = false;
  bool has_config = false;       // CCLF on a chunk type below 0xC0
  bool completes_frame = false;  // a Frame, or a FrameSequel with CCLF
};

enum class SampleFormat : std::uint8_t { Xy, Xyrgb, Xyrgbi, XyrgbHighRes, Extended };

std::size_t sample_size(SampleFormat format);

// x, y in -1...1; r, g, b in 0...1.
struct ReceivedSample {
  float x = 0, y = 0, r = 0, g = 0, b = 0;
  friend bool operator==(const ReceivedSample&, const ReceivedSample&) = default;
};

struct ChannelConfig {
  SampleFormat format = SampleFormat::Xyrgbi;
  std::uint8_t service_data_match = 0;  // bits 4-5 of the configuration flags
  std::uint8_t service_mode = 0;        // 1 continuous, 2 discrete
  friend bool operator==(const ChannelConfig&, const ChannelConfig&) = default;
};

struct KeepConfig {};
struct RemoveConfig {};
using ConfigAction = std::variant<KeepConfig, ChannelConfig, RemoveConfig>;

struct ParsedChunk {
  std::optional<std::vector<ReceivedSample>> samples;  // none without a sample chunk
  ChunkMetadata metadata;
  std::uint32_t duration = 0;
  std::optional<SampleFormat> format;  // the format in force
  ConfigAction action;
};

// Null when the datagram is no channel message to parse (with a warning).
std::optional<ChunkMetadata> parse_metadata(std::span<const std::uint8_t> datagram);
// Null for an unsupported descriptor list.
std::optional<SampleFormat> classify_format(std::span<const std::uint16_t> tags);
// Null for a rejected message.
std::optional<ParsedChunk> parse_frame_data_with_metadata(std::span<const std::uint8_t> datagram,
                                                          const ChunkMetadata& metadata,
                                                          const std::optional<ChannelConfig>& cached);

class FrameParser {
 public:
  // Parses one channel message and updates the cache; null when rejected
  // (the cache is then unchanged).
  std::optional<ParsedChunk> parse_frame_data(const net::SocketAddress& sender,
                                              std::span<const std::uint8_t> datagram);
  // Forgets every cached configuration.
  void reset() { cache_.clear(); }

  std::optional<ChannelConfig> cached(const net::SocketAddress& sender, std::uint8_t channel_id) const;

 private:
  struct Key {
    net::SocketAddress sender;
    std::uint8_t channel_id = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return net::hash_value(k.sender) * 67 + k.channel_id; }
  };
  std::unordered_map<Key, ChannelConfig, KeyHash> cache_;
};

}  // namespace quorvexia::dac::receiver
