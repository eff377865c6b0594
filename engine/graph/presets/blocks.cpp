// The preset blocks: colour, camera, dotter, duplicator, output and the
// lissajous axis, and the output transform read back from an Output node.
#include "engine/graph/presets/blocks.hpp"

#include <array>
#include <span>
#include <string_view>
#include <variant>

#include "engine/clip/param_metadata.hpp"

namespace quorvexia::engine::graph {
namespace {

using clip::OwnerKind;
using clip::ParameterOwner;
using clip::ParameterType;

// A parameter's value in node units.
float in_graph_units(ParameterType type, float value) { return value / clip::metadata(type).graph_scale; }

// Sets the input and records it as modulated by (owner, type) with that base.
void set_modulated(GraphBuilder& builder, SimpleGraphBindings& bindings, const ModulationContext& context,
                   ParameterOwner owner, ParameterType type, std::size_t node, std::string_view key,
                   float base) {
  builder.set_input_at(node, key, base);
  add_modulated_input(builder, bindings, context, clip::ModulationTarget{owner, type}, node, key, base);
}

// One input a block sets and then modulates under its owner.
struct BlockInput {
  std::string_view key;
  ParameterType type;
  float value;  // in node units
};

// Sets every input first, then modulates them in order.
void set_then_modulate(GraphBuilder& builder, SimpleGraphBindings& bindings, const ModulationContext& context,
                       OwnerKind owner, std::size_t node, std::span<const BlockInput> inputs) {
  for (const BlockInput& in : inputs) builder.set_input_at(node, in.key, in.value);
  for (const BlockInput& in : inputs) {
    add_modulated_input(builder, bindings, context, {ParameterOwner::of(owner), in.type}, node, in.key,
                        in.value);
  }
}

}  // namespace

std::size_t build_color_node(GraphBuilder& builder, SimpleGraphBindings& bindings,
                             const ModulationContext& context, const clip::LayerColor& color,
                             ParameterOwner owner) {
  float hue = 0.0f, saturation = 0.0f, third = 0.0f;
  ColorSpace space = ColorSpace::Hsl;
  if (const auto* hsl = std::get_if<clip::HslColor>(&color.model)) {
    hue = hsl->hue, saturation = hsl->saturation, third = hsl->lightness;
  } else {
    const auto& hsv = std::get<clip::HsvColor>(color.model);
    hue = hsv.hue, saturation = hsv.saturation, third = hsv.value;
    space = ColorSpace::Hsv;
  }
  const std::size_t node = builder.add_generic(kinds::Color{.space = space});
  const float hue_turns = in_graph_units(ParameterType::ColorHue, hue);
  builder.set_input_at(node, "channel_0", hue_turns);
  builder.set_input_at(node, "channel_1", saturation);
  builder.set_input_at(node, "channel_2", third);
  add_modulated_input(builder, bindings, context, {owner, ParameterType::ColorHue}, node, "channel_0",
                      hue_turns);
  add_modulated_input(builder, bindings, context, {owner, ParameterType::ColorSaturation}, node, "channel_1",
                      saturation);
  add_modulated_input(builder, bindings, context, {owner, ParameterType::ColorLightness}, node, "channel_2",
                      third);
  return node;
}

ColorBlock add_color_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                           const ModulationContext& context, const clip::LayerColor& color,
                           std::size_t frame_node, bool preserve_brightness, float fade_ends) {
  const std::size_t colour =
      build_color_node(builder, bindings, context, color, ParameterOwner::of(OwnerKind::Color));
  const std::size_t colorize = builder.add_generic(kinds::Colorize{.default_color = kWhite});
  builder.connect(colorize, "frame", frame_node, "frame");
  builder.connect(colorize, "color", colour, "color");
  builder.set_input_at(colorize, "preserve_brightness", preserve_brightness ? 1.0f : 0.0f);
  builder.set_input_at(colorize, "preserve_saturation", 0.0f);
  builder.set_input_at(colorize, "fade_ends", fade_ends);
  builder.set_input_at(colorize, "mix", 1.0f);
  return ColorBlock{colour, colorize};
}

std::size_t add_camera_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                             const ModulationContext& context, const clip::Camera& camera,
                             std::size_t frame_node) {
  const std::size_t node = builder.add_generic(kinds::CameraProjection{});
  builder.connect(node, "frame", frame_node, "frame");
  const std::array<BlockInput, 6> inputs{{
      {"translate_x", ParameterType::CameraTranslateX,
       in_graph_units(ParameterType::CameraTranslateX, camera.translate_x)},
      {"translate_y", ParameterType::CameraTranslateY,
       in_graph_units(ParameterType::CameraTranslateY, camera.translate_y)},
      {"translate_z", ParameterType::CameraTranslateZ,
       in_graph_units(ParameterType::CameraTranslateZ, camera.translate_z)},
      {"pan", ParameterType::CameraPan, in_graph_units(ParameterType::CameraPan, camera.pan)},
      {"tilt", ParameterType::CameraTilt, in_graph_units(ParameterType::CameraTilt, camera.tilt)},
      {"roll", ParameterType::CameraRoll, in_graph_units(ParameterType::CameraRoll, camera.roll)},
  }};
  set_then_modulate(builder, bindings, context, OwnerKind::Camera, node, inputs);
  return node;
}

DotterBlock add_dotter_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                             const ModulationContext& context, const clip::Dotter& dotter,
                             std::size_t frame_node) {
  DotterBlock block;
  block.output = frame_node;
  if (!dotter.enabled) return block;

  bool dot_colour_routed = false;
  for (const auto& [target, routing] : context.routings) {
    if (target.owner.kind == OwnerKind::DotColor) dot_colour_routed = true;
  }
  if (dot_colour_routed || !dotter.dot_color_inherit) {
    block.dot_color = build_color_node(builder, bindings, context, dotter.dot_color,
                                       ParameterOwner::of(OwnerKind::DotColor));
  }

  const ParameterOwner phasor_owner = ParameterOwner::of(OwnerKind::DotterPhasor);
  const std::size_t phasor = builder.add_node(
      kinds::Phasor{
          .bpm_sync = dotter.phase_bpm_sync, .bpm_sync_rate = dotter.phase_bpm_sync_rate, .unbounded = false},
      kDotterPhasorId);
  set_modulated(builder, bindings, context, phasor_owner, ParameterType::PhasorOffset, phasor, "offset",
                in_graph_units(ParameterType::DotterPhase, dotter.phase));
  set_modulated(builder, bindings, context, phasor_owner, ParameterType::PhasorSpeedHz, phasor, "speed_hz",
                dotter.phase_speed_hz);
  set_modulated(builder, bindings, context, phasor_owner, ParameterType::PhasorSpread, phasor, "spread",
                dotter.phase_spread);

  const std::size_t node =
      builder.add_generic(kinds::Dotter{.corner_mode = dotter.corner_mode, .default_color = kWhite});
  builder.connect(node, "frame", frame_node, "frame");
  builder.set_input_at(node, "count", dotter.count);
  builder.connect(node, "phase", phasor, "out");
  builder.set_input_at(node, "path_mix", dotter.path_mix);
  builder.set_input_at(node, "corner_threshold", dotter.corner_threshold);
  if (block.dot_color) builder.connect(node, "color", *block.dot_color, "color");

  const ParameterOwner owner = ParameterOwner::of(OwnerKind::Dotter);
  add_modulated_input(builder, bindings, context, {owner, ParameterType::DotterCount}, node, "count",
                      dotter.count);
  add_modulated_input(builder, bindings, context, {owner, ParameterType::DotterPathMix}, node, "path_mix",
                      dotter.path_mix);
  add_modulated_input(builder, bindings, context, {owner, ParameterType::DotterCornerThreshold}, node,
                      "corner_threshold", dotter.corner_threshold);
  block.dotter = node;
  block.phasor = phasor;
  block.output = node;
  return block;
}

std::size_t add_duplicator_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                                 const ModulationContext& context, const clip::Duplicator& duplicator,
                                 std::size_t frame_node) {
  const std::size_t node = builder.add_generic(kinds::Duplicator{.mirror_mode = duplicator.mirror_mode});
  builder.connect(node, "frame", frame_node, "frame");
  const std::array<BlockInput, 5> inputs{{
      {"amount", ParameterType::DuplicatorAmount, static_cast<float>(duplicator.amount)},
      {"rotation", ParameterType::DuplicatorRotation,
       in_graph_units(ParameterType::DuplicatorRotation, duplicator.rotation)},
      {"scale", ParameterType::DuplicatorScale, duplicator.scale},
      {"shift_x", ParameterType::DuplicatorShiftX, duplicator.shift_x},
      {"shift_y", ParameterType::DuplicatorShiftY, duplicator.shift_y},
  }};
  set_then_modulate(builder, bindings, context, OwnerKind::Duplicator, node, inputs);
  return node;
}

std::size_t add_output_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                             const ModulationContext& context, const clip::OutputTransform& output,
                             std::size_t frame_node) {
  const std::size_t node = builder.add_generic(kinds::Output{});
  builder.connect(node, "frame", frame_node, "frame");
  const std::array<BlockInput, 5> inputs{{
      {"scale_x", ParameterType::ScaleX, output.scale_x},
      {"scale_y", ParameterType::ScaleY, output.scale_y},
      {"shift_x", ParameterType::ShiftX, output.shift_x},
      {"shift_y", ParameterType::ShiftY, output.shift_y},
      {"rotation", ParameterType::Rotation, in_graph_units(ParameterType::Rotation, output.rotation)},
  }};
  set_then_modulate(builder, bindings, context, OwnerKind::Transform, node, inputs);
  return node;
}

AxisBlock add_lissajous_oscillator_block(GraphBuilder& builder, SimpleGraphBindings& bindings,
                                         const ModulationContext& context, const clip::Oscillator& oscillator,
                                         ParameterOwner phasor_owner, ParameterOwner oscillator_owner,
                                         std::uint64_t phasor_stable_id) {
  const std::size_t phasor = builder.add_node(kinds::Phasor{.bpm_sync = oscillator.phase_bpm_sync,
                                                            .bpm_sync_rate = oscillator.phase_bpm_sync_rate,
                                                            .unbounded = false},
                                              phasor_stable_id);
  set_modulated(builder, bindings, context, phasor_owner, ParameterType::PhasorSpeedHz, phasor, "speed_hz",
                oscillator.phase_speed_hz);
  set_modulated(builder, bindings, context, phasor_owner, ParameterType::PhasorSpread, phasor, "spread",
                oscillator.spread);

  const std::size_t node = builder.add_generic(kinds::Oscillator{.waveform = oscillator.waveform});
  const float phase = in_graph_units(ParameterType::OscPhase, oscillator.phase_offset);
  builder.set_input_at(node, "cycles", oscillator.cycles);
  builder.connect(node, "phase", phasor, "out");
  builder.set_input_at(node, "phase_offset", phase);
  builder.set_input_at(node, "level", oscillator.level);
  builder.set_input_at(node, "exponent", oscillator.exponent);
  builder.set_input_at(node, "pulse_width", oscillator.pulse_width);

  // Both the phasor's offset and the oscillator's phase land on the one
  // input; the oscillator's routing, added second, wins.
  add_modulated_input(builder, bindings, context, {phasor_owner, ParameterType::PhasorOffset}, node,
                      "phase_offset", phase);
  add_modulated_input(builder, bindings, context, {oscillator_owner, ParameterType::OscPhase}, node,
                      "phase_offset", phase);
  add_modulated_input(builder, bindings, context, {oscillator_owner, ParameterType::OscCycles}, node,
                      "cycles", oscillator.cycles);
  add_modulated_input(builder, bindings, context, {oscillator_owner, ParameterType::OscLevel}, node, "level",
                      oscillator.level);
  add_modulated_input(builder, bindings, context, {oscillator_owner, ParameterType::OscExponent}, node,
                      "exponent", oscillator.exponent);
  add_modulated_input(builder, bindings, context, {oscillator_owner, ParameterType::OscPulseWidth}, node,
                      "pulse_width", oscillator.pulse_width);
  return AxisBlock{phasor, node};
}

clip::OutputTransform output_transform_of(const NodeSpec& node) {
  clip::OutputTransform t;
  t.scale_lock = false;
  auto take = [&](std::string_view key, float& field) {
    if (auto it = node.inputs.find(key); it != node.inputs.end()) field = it->second.default_value;
  };
  take("scale_x", t.scale_x);
  take("scale_y", t.scale_y);
  take("shift_x", t.shift_x);
  take("shift_y", t.shift_y);
  float rotation = 0.0f;
  take("rotation", rotation);
  t.rotation = rotation * clip::metadata(ParameterType::Rotation).graph_scale;
  return t;
}

}  // namespace quorvexia::engine::graph
