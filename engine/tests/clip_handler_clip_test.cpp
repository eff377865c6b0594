#include <gtest/gtest.h>

#include "engine/clip_handler/node_graph_runtime.hpp"
#include "engine/tests/clip_handler_test_support.hpp"
#include "engine/tests/log_capture.hpp"

namespace clip_handler_clip_test {

using namespace quorvexia::engine;
using namespace quorvexia::engine::clip_handler;
using namespace quorvexia::engine::clip_handler::fixtures;

AuthoredPoint lit(float x, float y) { return AuthoredPoint{x, y, 255, 255, 255, false}; }

// A graph whose envelope runs 5 s once triggered (it feeds nothing, so the
// tick keeps it running as an unreached scalar).
constexpr std::uint64_t kEnvelope = 200;
graph::NodeGraph envelope_graph() {
  graph::test::GraphBuilder b;
  const auto src = b.add(graph::kinds::Ndi{});
  const auto out = b.add(graph::kinds::Output{});
  b.wire(out, "frame", src, "frame");
  b.next_id = kEnvelope;
  const auto env = b.add(graph::kinds::Envelope{});
  b.set(env, "duration", 5.0f).set(env, "hit", 0.0f);
  return b.graph(out);
}

TEST(ClipHandlerLayers, LookupsAndFirstLayerQueries) {
  ClipHandler clip =
      ClipHandler::make(clip_of({stream_layer(1), mask_layer(2, circle(0.5f)), stream_layer(3)}));
  EXPECT_EQ(clip.layer(3)->layer_id, 3u);
  EXPECT_EQ(clip.layer(2), nullptr);
  EXPECT_EQ(clip.layer(9), nullptr);
  EXPECT_EQ(clip.layer_or_first(2)->layer_id, 1u);  // a mask's id falls back to the first layer
  EXPECT_EQ(clip.layer_or_first(std::nullopt)->layer_id, 1u);
  EXPECT_FALSE(clip.playback_info());

  ClipHandler masked = ClipHandler::make(clip_of({mask_layer(2, circle(0.5f)), stream_layer(3)}));
  EXPECT_EQ(masked.layer_or_first(std::nullopt), nullptr);
  EXPECT_EQ(masked.layer_or_first(3)->layer_id, 3u);
  EXPECT_TRUE(masked.sources_prepared());
}

TEST(ClipHandlerLayers, VisiblePointFramesAndVideoFramesSkipHiddenLayers) {
  ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1, 1.0f, false), stream_layer(2)}));
  feed(clip, 1, run({lit(-0.5f, 0.0f), lit(0.5f, 0.0f)}));
  feed(clip, 2, run({lit(-0.5f, 0.2f), lit(0.5f, 0.2f)}));
  clip.process_tick(tick_at(0.0));
  const auto frames = clip.layer_point_frames_visible();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].first, 2u);
  EXPECT_EQ(frames[0].second, clip.layer(2)->point_frame);
  EXPECT_EQ(clip.latest_ndi_frame(), nullptr);
}

TEST(ClipHandlerLayers, TimecodeLockMovesStartAndResetsEnvelopesOnBackwardJumps) {
  struct Case {
    double frames;
    bool reset;
  };
  for (const Case c : {Case{239.0, true}, Case{239.9, false}, Case{240.1, false}}) {
    ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1, 1.0f, true, envelope_graph())}));
    clip.set_timecode_lock(true, 240.0, 24.0, 100.0);
    EXPECT_DOUBLE_EQ(clip.start_time(), 90.0);
    EXPECT_DOUBLE_EQ(clip.layer(1)->start_time, 90.0);
    EXPECT_DOUBLE_EQ(*clip.layer(1)->timecode_lock, 10.0);
    clip.process_tick(tick_at(100.0));
    clip.trigger_envelope(kEnvelope);
    clip.process_tick(tick_at(100.1));
    ASSERT_FALSE(clip.all_envelopes_complete());
    EXPECT_NEAR(clip.layer(1)->envelope_phases().at(kEnvelope), 0.0f, 0.03f);
    clip.set_timecode_lock(true, c.frames, 24.0, 100.1);
    EXPECT_EQ(clip.all_envelopes_complete(), c.reset) << c.frames;
  }
  ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1)}));
  clip.set_timecode_lock(true, -48.0, 24.0, 50.0);
  EXPECT_DOUBLE_EQ(clip.start_time(), 50.0);
  clip.set_timecode_lock(false, 0.0, 0.0, 60.0);
  EXPECT_FALSE(clip.layer(1)->timecode_lock);
  EXPECT_DOUBLE_EQ(clip.start_time(), 50.0);
  clip.reset_for_loop_recording(70.0);
  clip.process_tick(tick_at(70.0));
  EXPECT_DOUBLE_EQ(clip.local_time(), 0.0);
}

TEST(ClipHandlerSync, ReorderingAndRemovingKeepTheOtherLayersState) {
  ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1), stream_layer(2), stream_layer(3)}));
  clip.layer(1)->start_time = 11.0;
  clip.layer(3)->start_time = 33.0;
  clip.sync(clip_of({stream_layer(3), stream_layer(1)}));
  const LayerStack& stack = clip.layer_stack();
  ASSERT_EQ(stack.slots.size(), 2u);
  EXPECT_EQ(stack.slots[0].layer_id, 3u);
  EXPECT_DOUBLE_EQ(stack.slots[0].handler->start_time, 33.0);
  EXPECT_DOUBLE_EQ(stack.slots[1].handler->start_time, 11.0);
  EXPECT_EQ(clip.clip_id(), 7u);
  EXPECT_EQ(stack.clip_id, 7u);
}

TEST(ClipHandlerSync, LayerTypeSwitchesKeepOrRebuildTheEvaluator) {
  log::set_filter("quorvexia_engine::clip_handler::source_cache=trace");
  ClipHandler clip = ClipHandler::make(clip_of({shape_layer(1)}));
  clip.process_tick(tick_at(0.0));
  clip.process_tick(tick_at(0.1));
  const std::uint64_t ticks = clip.layer(1)->graph.evaluator().tick_count();
  ASSERT_GT(ticks, 0u);
  {
    quorvexia::engine::test::LogCapture logs;
    clip::Layer graph_layer = shape_layer(1);
    graph_layer.content =
        clip::LayerContent(clip::NodeGraphLayer{clip::SimpleLayerCommon{}, pass_through_graph()});
    clip.sync(clip_of({graph_layer}));
    EXPECT_TRUE(logs.contains(log::Level::Trace, "source cache invalidated: LayerTypeChanged"));
  }
  EXPECT_TRUE(clip.layer(1)->graph.is_node());
  EXPECT_EQ(clip.layer(1)->graph.evaluator().tick_count(), ticks);

  clip.sync(clip_of({mask_layer(1, circle(0.5f))}));
  EXPECT_EQ(clip.layer(1), nullptr);
  clip.sync(clip_of({shape_layer(1)}));
  EXPECT_EQ(clip.layer(1)->graph.evaluator().tick_count(), 0u);
  log::set_filter("info");
}

TEST(ClipHandlerSync, EverySyncDropsACompiledNodeGraph) {
  ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1)}));
  clip.process_tick(tick_at(0.0));
  ASSERT_TRUE(clip.layer(1)->graph.node()->compiled);
  clip.sync(clip_of({stream_layer(1, 0.5f)}));
  EXPECT_FALSE(clip.layer(1)->graph.node()->compiled);
  EXPECT_FLOAT_EQ(clip.layer_stack().slots[0].opacity, 0.5f);
}

TEST(ClipHandlerSync, LiveVideoSourceChangesClearTheRaster) {
  clip::Layer l = shape_layer(1);
  l.content.common_mut().source = clip::SourceConfig(clip::NdiSettings{"A", std::nullopt, std::nullopt});
  ClipHandler clip = ClipHandler::make(clip_of({l}));
  EXPECT_EQ(clip.layer(1)->live_key, "ndi:A");
  auto pixels = std::make_shared<const std::vector<std::uint8_t>>(16, 255);
  clip.layer(1)->receive_ndi_frame(std::make_shared<const NdiFrame>(NdiFrame{pixels, std::nullopt, 2, 2}));
  ASSERT_TRUE(clip.latest_ndi_frame());
  l.content.common_mut().source = clip::SourceConfig(clip::NdiSettings{"B", std::nullopt, std::nullopt});
  clip.sync(clip_of({l}));
  EXPECT_EQ(clip.layer(1)->live_key, "ndi:B");
  EXPECT_FALSE(clip.latest_ndi_frame());

  // Leaving the stream mode picks the input of the new mode.
  clip::Layer r = shape_layer(1);
  r.content.common_mut().set_input_mode(clip::InputMode::LaserReceiver);
  clip.sync(clip_of({r}));
  EXPECT_TRUE(std::holds_alternative<LaserReceiverInput>(clip.layer(1)->input));
  r.content.common_mut().set_input_mode(clip::InputMode::Ndi);
  clip.sync(clip_of({r}));
  EXPECT_TRUE(std::holds_alternative<NdiInput>(clip.layer(1)->input));
  r.content.common_mut().set_input_mode(clip::InputMode::Shape);
  clip.sync(clip_of({r}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(clip.layer(1)->input));
}

TEST(ClipHandlerAutomation, ClipWideAndPerLayerValuesReachMasksAndLayers) {
  ClipHandler clip =
      ClipHandler::make(clip_of({mask_layer(1, circle(0.5f)), mask_layer(2, circle(0.5f)), stream_layer(3)}));
  const auto radius = clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Mask),
                                               clip::ParameterType::MaskRadius);
  const clip::MacroTarget node_input{clip::MacroTarget::NodeInput{kOutputNode, "shift_x"}};
  clip.set_automation_overrides({{radius, 0.3f}, {node_input, 0.25f}}, {{2, {{radius, 0.6f}}}});
  const LayerStack& stack = clip.layer_stack();
  ASSERT_EQ(stack.slots[0].mask_writes.size(), 1u);
  EXPECT_FLOAT_EQ(stack.slots[0].mask_writes[0].value, 0.3f);
  EXPECT_FLOAT_EQ(stack.slots[1].mask_writes[0].value, 0.6f);
  EXPECT_EQ(clip.layer(3)->macro_values.size(), 2u);
  clip.process_tick(tick_at(0.0));
  EXPECT_FLOAT_EQ(std::get<clip::MaskCircle>(stack.slots[0].tick_mask->mask_shape.shape).r, 0.3f);
  EXPECT_FLOAT_EQ(std::get<clip::MaskCircle>(stack.slots[1].tick_mask->mask_shape.shape).r, 0.6f);

  // A node-input value shifts the node graph's output for this pass only.
  feed(clip, 3, run({lit(0.0f, 0.0f), lit(0.1f, 0.0f)}));
  clip.process_tick(tick_at(0.1));
  ASSERT_TRUE(clip.layer(3)->frame);
  EXPECT_NEAR(authored(*clip.layer(3)->frame).points[0].x, 0.25f, 1e-5f);
  const auto& cg = *clip.layer(3)->graph.node()->compiled;
  const auto slot = cg.input_slot_index(kOutputNode, "shift_x");
  EXPECT_EQ(cg.nodes[slot->first].inputs[slot->second].default_value, 0.0f);

  clip.clear_automation_overrides();
  EXPECT_TRUE(stack.slots[0].mask_writes.empty());
  EXPECT_TRUE(clip.layer(3)->macro_values.empty());
  EXPECT_TRUE(clip.automation_overrides().empty());
  clip.process_tick(tick_at(0.2));
  EXPECT_FLOAT_EQ(std::get<clip::MaskCircle>(stack.slots[0].tick_mask->mask_shape.shape).r, 0.5f);
}

}  // namespace clip_handler_clip_test
