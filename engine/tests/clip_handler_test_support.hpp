// Clips for the clip runtime tests: node-graph layers fed by a network
// laser stream (their picture is exactly the stream's), mask layers, ticks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/clip_handler/clip.hpp"
#include "engine/clip_handler/layer/handler.hpp"
#include "engine/clip_handler/layer_stack.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::clip_handler::fixtures {

inline constexpr std::uint64_t kSourceNode = 100;
inline constexpr std::uint64_t kOutputNode = 101;

// Stream in -> Output: the layer draws what the stream delivers.
inline graph::NodeGraph pass_through_graph() {
  graph::test::GraphBuilder b;
  const auto src = b.add(graph::kinds::Ndi{});
  const auto out = b.add(graph::kinds::Output{});
  b.wire(out, "frame", src, "frame");
  return b.graph(out);
}

inline clip::Layer stream_layer(std::uint64_t id, float opacity = 1.0f, bool visible = true,
                                graph::NodeGraph g = pass_through_graph()) {
  clip::Layer l;
  l.id = id;
  l.opacity = opacity;
  l.visible = visible;
  clip::SimpleLayerCommon common;
  common.set_input_mode(clip::InputMode::LaserReceiver);
  l.content = clip::LayerContent(clip::NodeGraphLayer{common, std::move(g)});
  return l;
}

inline clip::Layer mask_layer(std::uint64_t id, clip::MaskShape shape, float opacity = 1.0f,
                              clip::MaskMode mode = clip::MaskMode::KeepInside) {
  clip::Layer l;
  l.id = id;
  l.opacity = opacity;
  clip::MaskLayer m;
  m.mask_shape = shape;
  m.mask_mode = mode;
  l.content = clip::LayerContent(std::move(m));
  return l;
}

inline clip::Layer shape_layer(std::uint64_t id) {
  clip::Layer l;
  l.id = id;
  l.content = clip::LayerContent(clip::SimpleLayerCommon{});
  return l;
}

inline clip::Clip clip_of(std::vector<clip::Layer> layers, std::uint64_t id = 7) {
  clip::Clip c;
  c.id = id;
  c.layers = clip::LayerList(std::move(layers));
  return c;
}

inline clip::MaskShape circle(float r) {
  clip::MaskShape s;
  s.shape = clip::MaskCircle{0.0f, 0.0f, r};
  return s;
}

// One authored run of lit points.
inline std::shared_ptr<const ReceivedGeometry> run(std::vector<AuthoredPoint> points) {
  return std::make_shared<const ReceivedGeometry>(
      ReceivedGeometry{FrameGraph{FrameSegment{FrameSegment::Authored{std::move(points)}}}});
}

inline void feed(ClipHandler& clip, std::uint64_t layer_id, std::shared_ptr<const ReceivedGeometry> g) {
  clip.layer(layer_id)->receive_laser_receiver_geometry(std::move(g));
}

inline TickContext tick_at(double t) {
  TickContext ctx;
  ctx.time = t;
  ctx.tick_rate = 60.0f;
  return ctx;
}

inline const FrameSegment::Authored& authored(const FrameGraph& f, std::size_t i = 0) {
  return std::get<FrameSegment::Authored>(f.at(i).value);
}

}  // namespace quorvexia::engine::clip_handler::fixtures
