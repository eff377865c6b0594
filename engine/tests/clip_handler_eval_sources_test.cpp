// Evaluation sources of a clip's graphs: audio keys, the source nodes of a
// compiled graph, the sources of one evaluation and the source cache.
#include <gtest/gtest.h>

#include "engine/clip_handler/eval_sources.hpp"
#include "engine/clip_handler/source_cache.hpp"
#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/util/log.hpp"
#include "graph_model_test_support.hpp"
#include "log_capture.hpp"

namespace quorvexia::engine::clip_handler {
namespace clip_handler_eval_sources_test {

using graph::test::node;
using graph::test::wired;

TEST(EvalSources, AudioKeysSwapTheOwnerHalvesAndSetTheTopBit) {
  EXPECT_EQ(audio_key(0x0000000100000002ULL, 5), 0x8000000200000004ULL);
  EXPECT_EQ(audio_key(0, 0), 0x8000000000000000ULL);
  // One node under a clip's preset (owner: the clip) and under a node-graph
  // layer (owner: the layer) is published under two keys.
  EXPECT_NE(audio_key(10, 3), audio_key(11, 3));
  EXPECT_NE(audio_key(10, 3), audio_key(10, 4));
}

// AudioInput (7), File (8), Sequencer (9, bipolar) -> Envelope (10),
// Oscillator (11) -> Envelope (12), Ndi (13), AudioInput (14), Circle (15)
// -> Output (16).
graph::CompiledGraph sources_graph() {
  graph::NodeList nodes;
  nodes.push_back(node(graph::catalog::audio_input(), 7));
  nodes.push_back(node(graph::catalog::file(), 8));
  graph::NodeKind sequencer = graph::catalog::sequencer();
  sequencer.get_if<graph::kinds::Sequencer>()->params.bipolar = true;
  nodes.push_back(node(sequencer, 9));
  nodes.push_back(wired(node(graph::catalog::envelope(), 10), "hit", 9, "out"));
  nodes.push_back(node(graph::catalog::osc(), 11));
  nodes.push_back(wired(node(graph::catalog::envelope(), 12), "hit", 11, "out"));
  nodes.push_back(node(graph::catalog::ndi(), 13));
  nodes.push_back(node(graph::catalog::audio_input(), 14));
  nodes.push_back(node(graph::catalog::circle(), 15));
  nodes.push_back(wired(node(graph::kinds::Output{}, 16), "frame", 15, "frame"));
  auto compiled = graph::CompiledGraph::resolve(graph::NodeGraph(std::move(nodes), 16));
  EXPECT_TRUE(compiled.has_value());
  return compiled ? std::move(*compiled) : graph::CompiledGraph{};
}

TEST(EvalSources, SourceNodesAreFoundOncePerCompiledGraph) {
  const SourceNodes found = SourceNodes::of(sources_graph().nodes);
  EXPECT_EQ(found.audio_inputs, (std::vector<std::pair<std::size_t, std::uint64_t>>{{0, 7}, {7, 14}}));
  EXPECT_EQ(found.file_nodes, (std::vector<std::size_t>{1, 6}));
  ASSERT_EQ(found.envelope_polarity.size(), 1u);  // the oscillator-fed envelope has none
  EXPECT_TRUE(found.envelope_polarity.at(3));
}

TEST(EvalSources, AnEvaluationGetsTheDataPublishedUnderItsNodesKeys) {
  const SourceNodes found = SourceNodes::of(sources_graph().nodes);
  constexpr std::uint64_t kOwner = 0x0000000100000002ULL;
  AudioTable audio;
  audio[audio_key(kOwner, 7)] =
      graph::ModulatorAudioData{std::make_shared<const std::vector<float>>(4, 0.5f), 0.7f};
  audio[audio_key(kOwner + 1, 14)] = graph::ModulatorAudioData{nullptr, 0.9f};  // another owner's node
  SpectrumTable spectra;
  spectra[audio_key(kOwner, 14)].fill(0.25f);
  EvalTime time;
  time.seconds = 2.5;
  time.beats = 4.0;
  time.speed_multiplier = 2.0f;
  const ControlSnapshots controls;
  const SourceInputs inputs{time, audio, spectra, controls};

  const graph::EvalSources s = graph_sources(found, kOwner, inputs, std::nullopt);
  ASSERT_EQ(s.audio_inputs.size(), 1u);
  EXPECT_EQ(s.audio_inputs.at(0).level, 0.7f);
  EXPECT_EQ(s.audio_inputs.at(0).samples, audio.at(audio_key(kOwner, 7)).samples);  // shared, not copied
  ASSERT_EQ(s.spectra.size(), 1u);
  EXPECT_EQ(s.spectra.at(7)[255], 0.25f);
  EXPECT_EQ(s.time_seconds, 2.5);
  EXPECT_EQ(s.beat_position, 4.0);
  EXPECT_EQ(s.time_scale, 2.0f);
  EXPECT_EQ(s.dmx_values, controls.dmx);
  EXPECT_EQ(s.midi_values, controls.midi);
  EXPECT_TRUE(s.wired_envelope_polarity.at(3));
  EXPECT_EQ((std::tuple{s.laser_index, s.laser_count, s.laser_position}), (std::tuple{0u, 1u, 0.0f}));
  EXPECT_TRUE(s.source_frames.empty());

  const graph::EvalSources third = graph_sources(found, kOwner, inputs, LaserContext::member(2, 5));
  EXPECT_EQ((std::tuple{third.laser_index, third.laser_count, third.laser_position}),
            (std::tuple{2u, 5u, 0.5f}));

  // A graph without audio-input nodes reads nothing of the tables.
  const graph::EvalSources none = graph_sources(SourceNodes{}, kOwner, inputs, std::nullopt);
  EXPECT_TRUE(none.audio_inputs.empty());
  EXPECT_TRUE(none.spectra.empty());

  const auto frame = std::make_shared<const FrameGraph>(2);
  EXPECT_EQ(preset_sources(found, 1, frame, kOwner, inputs, std::nullopt).source_frames.at(1), frame);
  EXPECT_TRUE(preset_sources(found, 1, nullptr, kOwner, inputs, std::nullopt).source_frames.empty());
}

TEST(EvalSources, LaserContextsPlaceTheLaserInItsGroup) {
  EXPECT_EQ(LaserContext::member(0, 1), (LaserContext{0, 1, 0.0f}));
  EXPECT_EQ(LaserContext::member(1, 2), (LaserContext{1, 2, 1.0f}));
  EXPECT_EQ(LaserContext::member(1, 3), (LaserContext{1, 3, 0.5f}));
  EXPECT_EQ(LaserContext::whole_group(), (LaserContext{0, 1, 0.0f}));

  TickContext tick;
  tick.time = 10.0;
  tick.beats = 3.0;
  tick.timecode_position = 0.5f;
  const EvalTime t = EvalTime::from_tick(tick, 4.0);
  EXPECT_EQ(t.seconds, 6.0);
  EXPECT_EQ(t.beats, 3.0);
  EXPECT_EQ(t.timecode_position, 0.5f);
}

TEST(SourceCache, InvalidatingAFilledCacheLogsOnce) {
  test::LogCapture logs;
  log::set_filter("quorvexia_engine::clip_handler::source_cache=trace");
  SourceCache cache;
  cache.frame = std::make_shared<const FrameGraph>();
  cache.invalidate(SourceInvalidation::NoSourceFrame);
  EXPECT_EQ(cache.frame, nullptr);
  cache.invalidate(SourceInvalidation::NoSourceFrame);
  log::set_filter("info");
  std::size_t lines = 0;
  for (const auto& r : logs.records()) {
    if (r.logger != "quorvexia_engine::clip_handler::source_cache") continue;
    ++lines;
    EXPECT_EQ(r.level, log::Level::Trace);
    EXPECT_EQ(r.message, "source cache invalidated: NoSourceFrame");
  }
  EXPECT_EQ(lines, 1u);
  EXPECT_EQ(name(SourceInvalidation::VectorizationParamsChanged), "VectorizationParamsChanged");
}

}  // namespace clip_handler_eval_sources_test
}  // namespace quorvexia::engine::clip_handler
