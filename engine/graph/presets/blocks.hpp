// The reusable pieces a preset chains after a layer's source node: the layer
// colour, the camera, the dotter, the duplicator and the output transform,
// and the phasor and oscillator of one lissajous axis. Each block appends
// its nodes, wires them, sets their inputs from the layer's settings and
// turns every modulatable parameter into a modulated input. Angles and
// camera translations enter inputs divided by their parameter's graph scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/clip/layer_color.hpp"
#include "engine/clip/layer_transforms.hpp"
#include "engine/clip/oscillator.hpp"
#include "engine/graph/presets/preset_graph.hpp"

namespace quorvexia::engine::graph {

// A Color node for the colour, its channels modulated under `owner` (Color
// for the layer colour, DotColor for the dotter's dots).
std::size_t build_color_node(GraphBuilder& builder, SimpleGraphBindings& bindings,
                             const ModulationContext& context, const clip::LayerColor& color,
                             clip::ParameterOwner owner);

struct ColorBlock {
  std::size_t color = 0;
  std::size_t colorize = 0;
};
// The layer colour's Color node and a Colorize node on the frame.
ColorBlock add_color_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                           const ModulationContext& context, const clip::LayerColor& color,
                           std::size_t frame_node, bool preserve_brightness, float fade_ends);

std::size_t add_camera_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                             const ModulationContext& context, const clip::Camera& camera,
                             std::size_t frame_node);

struct DotterBlock {
  std::optional<std::size_t> dotter;
  std::optional<std::size_t> phasor;
  std::optional<std::size_t> dot_color;
  std::size_t output = 0;  // the node that carries the frame on
};
// Nothing is appended for a disabled dotter: the frame node is passed on.
DotterBlock add_dotter_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                             const ModulationContext& context, const clip::Dotter& dotter,
                             std::size_t frame_node);

std::size_t add_duplicator_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                                 const ModulationContext& context, const clip::Duplicator& duplicator,
                                 std::size_t frame_node);

std::size_t add_output_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                             const ModulationContext& context, const clip::OutputTransform& output,
                             std::size_t frame_node);

struct AxisBlock {
  std::size_t phasor = 0;
  std::size_t oscillator = 0;
};
// The phasor (with the given stable id) and the oscillator it drives.
AxisBlock add_lissajous_oscillator_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                                         const ModulationContext& context, const clip::Oscillator& oscillator,
                                         clip::ParameterOwner phasor_owner,
                                         clip::ParameterOwner oscillator_owner,
                                         std::uint64_t phasor_stable_id);

// The transform an Output node's defaults stand for (wires ignored; a
// missing input keeps the identity's value; rotation in degrees; scale lock
// off).
clip::OutputTransform output_transform_of(const NodeSpec& node);

}  // namespace quorvexia::engine::graph
