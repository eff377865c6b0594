// Assembling what a graph evaluation of a clip reads from outside: the tick's
// time, audio data and spectra for its audio-input nodes, the control input
// snapshots, the trigger polarity of envelopes wired to sequencers and the
// laser it is evaluated for, all filled into graph::EvalSources. The source
// nodes of a compiled graph are found once per compilation, so building the
// sources of one evaluation costs a lookup pair per audio-input node and a
// few reference increments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/clip_handler/tick_context.hpp"
#include "engine/graph/eval/eval_sources.hpp"

namespace quorvexia::engine::clip_handler {

// The key under which the audio input pool publishes an audio-input node's
// data: the owner id (the clip for preset graphs and mask modulators, the
// layer for node-graph layers) with its 32-bit halves swapped, xor the
// node's stable id, with bit 63 set.
constexpr std::uint64_t audio_key(std::uint64_t owner_id, std::uint64_t node_stable_id) {
  const std::uint64_t swapped = (owner_id << 32) | (owner_id >> 32);
  return (swapped ^ node_stable_id) | (std::uint64_t{1} << 63);
}

// The laser an evaluation is for: its place in its output group, the
// group's size and index ÷ (count − 1) (0 below two lasers).
struct LaserContext {
  std::uint32_t index = 0;
  std::uint32_t count = 1;
  float position = 0.0f;

  // No particular laser: index 0, count 1, position 0.
  static LaserContext whole_group() { return LaserContext{}; }
  // The laser at `index` of `count`.
  static LaserContext member(std::uint32_t index, std::uint32_t count);
  friend bool operator==(const LaserContext&, const LaserContext&) = default;
};

// The evaluation time of a tick: rebuilt from the tick context at the start
// of every tick.
struct EvalTime {
  std::uint32_t tag = 0;
  double seconds = 0.0;  // tick time minus the owner's start time
  double beats = 0.0;
  float bpm = 120.0f;
  float speed_multiplier = 1.0f;
  float timecode_seconds = 0.0f;
  float timecode_position = 0.0f;

  static EvalTime from_tick(const TickContext& tick, double start_time);
  // Writes the time fields of `sources`.
  void apply_to(graph::EvalSources& sources) const;
};

// The latest control input values the input nodes read: each map is
// replaced whole when new values arrive and never changed once shared.
struct ControlSnapshots {
  std::shared_ptr<const graph::DmxValues> dmx = std::make_shared<const graph::DmxValues>();
  std::shared_ptr<const graph::OscValues> osc = std::make_shared<const graph::OscValues>();
  std::shared_ptr<const graph::MidiValues> midi = std::make_shared<const graph::MidiValues>();

  // Writes new references to the three maps into `sources`.
  void apply_to(graph::EvalSources& sources) const;
};

// What the caller of one evaluation lends it.
struct SourceInputs {
  const EvalTime& time;
  const AudioTable& audio;
  const SpectrumTable& spectra;
  const ControlSnapshots& controls;
};

// The nodes of a compiled graph that read from outside, by position.
struct SourceNodes {
  std::vector<std::pair<std::size_t, std::uint64_t>> audio_inputs;  // (position, stable id)
  std::vector<std::size_t> file_nodes;                              // Ndi and File nodes
  // Envelopes whose first input comes from a Sequencer: that sequencer's
  // bipolar setting.
  std::unordered_map<std::size_t, bool, graph::FastIdHash> envelope_polarity;

  static SourceNodes of(const std::vector<graph::CompiledNode>& nodes);
  // The same, written over this one's storage.
  void refresh(const std::vector<graph::CompiledNode>& nodes);
};

// The sources of one evaluation: time, control maps, envelope polarity, the
// laser (no laser: index 0, count 1, position 0) and the audio data and
// spectrum of each audio-input node that has them; no received frame.
graph::EvalSources graph_sources(const SourceNodes& nodes, std::uint64_t owner_id, const SourceInputs& inputs,
                                 std::optional<LaserContext> laser);
// The same sources written over `sources`, which a runtime keeps from one
// evaluation of a compiled graph to the next so that their maps keep their
// storage: every received frame is emptied (its entry kept) and the point
// position override dropped.
void refresh_graph_sources(graph::EvalSources& sources, const SourceNodes& nodes, std::uint64_t owner_id,
                           const SourceInputs& inputs, std::optional<LaserContext> laser);
// graph_sources with `frame` (when given) as the received frame of the node
// at `node_index`.
graph::EvalSources preset_sources(const SourceNodes& nodes, std::size_t node_index, graph::Frame frame,
                                  std::uint64_t owner_id, const SourceInputs& inputs,
                                  std::optional<LaserContext> laser);

}  // namespace quorvexia::engine::clip_handler
