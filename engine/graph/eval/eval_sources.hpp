// What a node graph reads from outside during one evaluation, and the error
// an evaluation can end with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/controller_params.hpp"
#include "engine/graph/model/graph_error.hpp"

namespace quorvexia::engine::graph {

// A laser frame handed between nodes: shared, never changed once shared.
using Frame = std::shared_ptr<const FrameGraph>;

// The audio data of one audio-input node.
struct ModulatorAudioData {
  std::shared_ptr<const std::vector<float>> samples;  // recent waveform samples, may be absent
  float level = 0.0f;
};

// The last value of one DMX channel.
struct DmxInputValue {
  std::uint8_t value = 0;
};

// The last message received on one OSC address.
struct OscInputValue {
  std::vector<std::optional<float>> args;
  std::uint64_t seq = 0;
};

// A MIDI control or note: source kind, channel (0..15), number (0..127).
struct MidiKey {
  MidiInputSource source = MidiInputSource::Cc;
  std::uint8_t channel = 0;
  std::uint8_t number = 0;
  friend bool operator==(const MidiKey&, const MidiKey&) = default;
};
struct MidiKeyHash {
  std::size_t operator()(const MidiKey& k) const noexcept {
    return FastIdHash{}((std::uint64_t{static_cast<std::uint8_t>(k.source)} << 16) |
                        (std::uint64_t{k.channel} << 8) | k.number);
  }
};
struct MidiValue {
  std::uint64_t seq = 0;
  float value = 0.0f;
};

struct DmxAddressHash {
  std::size_t operator()(std::uint32_t address) const noexcept { return FastIdHash{}(address); }
};
// (universe << 16) | channel.
constexpr std::uint32_t dmx_address(std::uint16_t universe, std::uint16_t channel) {
  return (std::uint32_t{universe} << 16) | channel;
}

using DmxValues = std::unordered_map<std::uint32_t, DmxInputValue, DmxAddressHash>;
using OscValues = std::unordered_map<std::string, OscInputValue>;
using MidiValues = std::unordered_map<MidiKey, MidiValue, MidiKeyHash>;
using Spectrum = std::array<float, 256>;

// The outside inputs of one evaluation. Maps by node position follow the
// compiled graph being evaluated; the three shared maps are snapshots of the
// control inputs, read only.
struct EvalSources {
  std::optional<float> point_position;  // overrides every point's own position
  double time_seconds = 0.0;
  double beat_position = 0.0;
  float bpm = 0.0f;
  float time_scale = 1.0f;
  float timecode_seconds = 0.0f;
  float timecode_progress = 0.0f;
  std::unordered_map<std::size_t, Frame, FastIdHash> source_frames;
  std::unordered_map<std::size_t, ModulatorAudioData, FastIdHash> audio_inputs;
  std::unordered_map<std::size_t, Spectrum, FastIdHash> spectra;
  std::shared_ptr<const DmxValues> dmx_values = std::make_shared<const DmxValues>();
  std::shared_ptr<const OscValues> osc_values = std::make_shared<const OscValues>();
  std::shared_ptr<const MidiValues> midi_values = std::make_shared<const MidiValues>();
  std::unordered_map<std::size_t, bool, FastIdHash> wired_envelope_polarity;
  std::uint32_t laser_index = 0;
  std::uint32_t laser_count = 1;
  float laser_position = 0.0f;

  // Records, for every Envelope whose first input is wired from a
  // Sequencer, whether that sequencer is bipolar (by the envelope's
  // position), replacing earlier records.
  void insert_wired_envelope_polarity(const std::vector<CompiledNode>& nodes);
};

// The same records written into `polarity`.
void insert_wired_envelope_polarity(const std::vector<CompiledNode>& nodes,
                                    std::unordered_map<std::size_t, bool, FastIdHash>& polarity);

// The argument of the newest message whose address matches the OSC-input
// node's address pattern; 0 without an address, a match or that argument.
float osc_input_value(const OscValues& values, const OscInputParams& params);

struct EvalError {
  // A graph error met during evaluation.
  struct Graph {
    GraphError error;
    friend bool operator==(const Graph&, const Graph&) = default;
  };
  // The node at this position cannot produce what was asked of it (a frame
  // from a scalar node, for example).
  struct UnsupportedNode {
    std::size_t node = 0;
    friend bool operator==(const UnsupportedNode&, const UnsupportedNode&) = default;
  };
  // The chain of inputs above the node at this position is nested deeper
  // than the evaluator follows (kMaxEvalDepth); the evaluation stopped there
  // instead of exhausting the thread's stack.
  struct TooDeep {
    std::size_t node = 0;
    friend bool operator==(const TooDeep&, const TooDeep&) = default;
  };

  std::variant<Graph, UnsupportedNode, TooDeep> error;

  template <class E>
  bool is() const {
    return std::holds_alternative<E>(error);
  }
  template <class E>
  const E* get_if() const {
    return std::get_if<E>(&error);
  }
  friend bool operator==(const EvalError&, const EvalError&) = default;
};

// Debug form: the variant name with its payload in parentheses.
std::ostream& operator<<(std::ostream& os, const EvalError& e);

}  // namespace quorvexia::engine::graph
