// Evaluation sources of a clip's graphs.
#include "engine/clip_handler/eval_sources.hpp"

namespace quorvexia::engine::clip_handler {

LaserContext LaserContext::member(std::uint32_t index, std::uint32_t count) {
  const float position = count < 2 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
  return LaserContext{index, count, position};
}

EvalTime EvalTime::from_tick(const TickContext& tick, double start_time) {
  return EvalTime{0,
                  tick.time - start_time,
                  tick.beats,
                  tick.bpm,
                  tick.speed_multiplier,
                  tick.timecode_seconds,
                  tick.timecode_position};
}

void EvalTime::apply_to(graph::EvalSources& sources) const {
  sources.time_seconds = seconds;
  sources.beat_position = beats;
  sources.bpm = bpm;
  sources.time_scale = speed_multiplier;
  sources.timecode_seconds = timecode_seconds;
  sources.timecode_progress = timecode_position;
}

void ControlSnapshots::apply_to(graph::EvalSources& sources) const {
  sources.dmx_values = dmx;
  sources.osc_values = osc;
  sources.midi_values = midi;
}

SourceNodes SourceNodes::of(const std::vector<graph::CompiledNode>& nodes) {
  SourceNodes out;
  out.refresh(nodes);
  return out;
}

void SourceNodes::refresh(const std::vector<graph::CompiledNode>& nodes) {
  audio_inputs.clear();
  file_nodes.clear();
  envelope_polarity.clear();
  // The evaluator's own rule for wired envelopes, kept here once per
  // compilation instead of once per evaluation.
  graph::insert_wired_envelope_polarity(nodes, envelope_polarity);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const graph::NodeKind& kind = nodes[i].kind;
    if (kind.is<graph::kinds::Ndi>() || kind.is<graph::kinds::File>())
      file_nodes.push_back(i);
    else if (kind.is<graph::kinds::AudioInput>())
      audio_inputs.emplace_back(i, nodes[i].stable_id);
  }
}

graph::EvalSources graph_sources(const SourceNodes& nodes, std::uint64_t owner_id, const SourceInputs& inputs,
                                 std::optional<LaserContext> laser) {
  graph::EvalSources sources;
  refresh_graph_sources(sources, nodes, owner_id, inputs, laser);
  return sources;
}

void refresh_graph_sources(graph::EvalSources& sources, const SourceNodes& nodes, std::uint64_t owner_id,
                           const SourceInputs& inputs, std::optional<LaserContext> laser) {
  sources.point_position.reset();
  inputs.time.apply_to(sources);
  inputs.controls.apply_to(sources);
  // Copy-assignment reuses the entries already there.
  if (sources.wired_envelope_polarity != nodes.envelope_polarity)
    sources.wired_envelope_polarity = nodes.envelope_polarity;
  const LaserContext l = laser.value_or(LaserContext::whole_group());
  sources.laser_index = l.index;
  sources.laser_count = l.count;
  sources.laser_position = l.position;
  // A null frame reads as none; the entry stays for the next frame.
  for (auto& [index, frame] : sources.source_frames) frame.reset();
  for (const auto& [index, stable_id] : nodes.audio_inputs) {
    const std::uint64_t key = audio_key(owner_id, stable_id);
    if (const auto it = inputs.audio.find(key); it != inputs.audio.end())
      sources.audio_inputs.insert_or_assign(index, it->second);
    else
      sources.audio_inputs.erase(index);
    if (const auto it = inputs.spectra.find(key); it != inputs.spectra.end())
      sources.spectra.insert_or_assign(index, it->second);
    else
      sources.spectra.erase(index);
  }
}

graph::EvalSources preset_sources(const SourceNodes& nodes, std::size_t node_index, graph::Frame frame,
                                  std::uint64_t owner_id, const SourceInputs& inputs,
                                  std::optional<LaserContext> laser) {
  graph::EvalSources sources = graph_sources(nodes, owner_id, inputs, laser);
  if (frame) sources.source_frames.insert_or_assign(node_index, std::move(frame));
  return sources;
}

}  // namespace quorvexia::engine::clip_handler
