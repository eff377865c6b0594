// FrameParser: turns one received IDN channel message into decoded samples
// with their metadata. Channel configurations arrive only now and then, so
// the last one of every channel of every sender is cached and applied to
// later messages that carry samples alone. A frame sent in fragments is cut
// at byte offsets, not between samples: its sample bytes are gathered
// fragment by fragment (in sequence; a missing one drops the frame) and the
// whole frame is decoded once its last fragment came. Five sample layouts
// are accepted; anything else is dropped with a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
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
  // None without a sample chunk, and for a fragment short of the frame's
  // last: a whole fragmented frame comes with its last fragment, under the
  // metadata and duration of its first.
  std::optional<std::vector<ReceivedSample>> samples;
  ChunkMetadata metadata;
  std::uint32_t duration = 0;
  std::optional<SampleFormat> format;  // the format in force
  ConfigAction action;
  // For a FrameFirst or FrameSequel message: where its sample bytes lie in
  // the datagram (offset, count); they are not decoded.
  std::optional<std::pair<std::size_t, std::size_t>> fragment;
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
  // Forgets every cached configuration and every frame still in fragments.
  void reset() {
    cache_.clear();
    frames_.clear();
  }
  // The largest fragmented frame gathered, in sample bytes.
  static constexpr std::size_t kMaxFrameBytes = std::size_t{4} << 20;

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
  // A frame whose fragments are still coming.
  struct Gathering {
    ChunkMetadata first;
    std::uint32_t duration = 0;
    SampleFormat format = SampleFormat::Xyrgbi;
    std::uint16_t next_sequence = 0;
    std::vector<std::uint8_t> bytes;
  };
  // Takes one fragment's bytes; the parsed chunk gets the whole frame's
  // samples once the last one is in.
  void gather(const Key& key, std::span<const std::uint8_t> datagram, ParsedChunk& parsed);

  std::unordered_map<Key, ChannelConfig, KeyHash> cache_;
  std::unordered_map<Key, Gathering, KeyHash> frames_;
};

}  // namespace quorvexia::dac::receiver
