// The frame-mode presets: source node by input mode, modulator nodes,
// modulated inputs and the block chain, and the lissajous preset.
#include "engine/graph/presets/frame.hpp"

#include <array>
#include <initializer_list>
#include <string_view>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/graph/presets/blocks.hpp"

namespace quorvexia::engine::graph {
namespace {

using clip::OwnerKind;
using clip::ParameterOwner;
using clip::ParameterType;
using clip::ShapeKind;

// The routings that reach this layer, one per target, the later winning.
std::unordered_map<clip::ModulationTarget, const clip::ModulationRouting*> routing_map(
    const clip::ClipModulationState& modulation, std::uint64_t layer_id) {
  std::unordered_map<clip::ModulationTarget, const clip::ModulationRouting*> map;
  for (const auto& routing : modulation.routings) {
    const bool taken = routing.target.owner.is_modulator() ? !routing.layer_id.has_value()
                                                           : routing.layer_id == std::optional(layer_id);
    if (!taken) continue;
    clip::ModulationTarget target = routing.target;
    target.param = clip::canonical_parameter(target.owner, target.param);
    map.insert_or_assign(target, &routing);
  }
  return map;
}

bool routes_owner(const ModulationContext& context, std::initializer_list<OwnerKind> owners) {
  for (const auto& [target, routing] : context.routings) {
    for (OwnerKind owner : owners) {
      if (target.owner.kind == owner) return true;
    }
  }
  return false;
}

// NaN counts as not zero.
bool camera_moves(const clip::Camera& c) {
  for (float v : {c.translate_x, c.translate_y, c.translate_z, c.pan, c.tilt, c.roll}) {
    if (!(v == 0.0f)) return true;
  }
  return false;
}

// ---- modulator parameters ----

void add_modulator_parameters(GraphBuilder& builder, PresetGraph& preset, const ModulationContext& context,
                              std::span<const clip::Modulator> modulators) {
  auto& bindings = preset.bindings;
  for (const auto& m : modulators) {
    const auto node_it = bindings.modulator_nodes.find(m.id);
    if (node_it == bindings.modulator_nodes.end()) continue;
    const std::size_t node = node_it->second;
    const ParameterOwner owner = ParameterOwner::modulator(m.mode, bindings.modulator_ordinals.at(m.id));
    auto modulate = [&](ParameterType type, std::size_t target_node, std::string_view key, float base) {
      add_modulated_input(builder, bindings, context, {owner, type}, target_node, key, base);
    };
    switch (m.mode) {
      case clip::ModulatorType::Oscillator: {
        const clip::Oscillator& osc = m.oscillator;
        const std::size_t phasor = preset.oscillator_phasors.at(m.id);
        modulate(ParameterType::OscCycles, node, "cycles", osc.cycles);
        modulate(ParameterType::PhasorOffset, node, "phase_offset",
                 osc.phase_offset / clip::metadata(ParameterType::OscPhase).graph_scale);
        modulate(ParameterType::PhasorSpeedHz, phasor, "speed_hz", osc.phase_speed_hz);
        modulate(ParameterType::PhasorSpread, phasor, "spread", osc.spread);
        modulate(ParameterType::OscLevel, node, "level", osc.level);
        modulate(ParameterType::OscExponent, node, "exponent", osc.exponent);
        modulate(ParameterType::OscPulseWidth, node, "pulse_width", osc.pulse_width);
        break;
      }
      case clip::ModulatorType::Envelope:
        modulate(ParameterType::EnvelopeHit, node, "hit", 0.0f);
        modulate(ParameterType::EnvelopeDuration, node, "duration", m.envelope_params.duration);
        break;
      case clip::ModulatorType::Noise:
        modulate(ParameterType::NoiseDetail, node, "detail", m.noise_params.detail);
        modulate(ParameterType::NoiseSpeed, node, "speed", m.noise_params.speed);
        modulate(ParameterType::NoiseLevel, node, "level", m.noise_params.level);
        break;
      case clip::ModulatorType::Audio:
      case clip::ModulatorType::Sequencer:
        break;
    }
  }
}

// ---- shape source ----

// One input a shape sets from its settings, modulated by `type` when given.
struct ShapeInput {
  std::string_view key;
  float value = 0.0f;
  std::optional<ParameterType> type;
};

template <class K>
NodeKind resolution_kind(const clip::ShapeSettings& s) {
  K kind{};
  kind.resolution = s.resolution;
  return NodeKind(kind);
}

NodeKind shape_node_kind(const clip::ShapeSettings& s) {
  switch (s.kind) {
    case ShapeKind::Circle:
      return resolution_kind<kinds::Circle>(s);
    case ShapeKind::Square:
      return resolution_kind<kinds::Square>(s);
    case ShapeKind::Polygon:
      return resolution_kind<kinds::Polygon>(s);
    case ShapeKind::Star:
      return resolution_kind<kinds::Star>(s);
    case ShapeKind::Wave:
      return resolution_kind<kinds::Wave>(s);
    case ShapeKind::Rose:
      return resolution_kind<kinds::Rose>(s);
    case ShapeKind::Spiral:
      return resolution_kind<kinds::Spiral>(s);
    case ShapeKind::Spirograph:
      return NodeKind(kinds::Spirograph{.rose_n = s.rose_n, .rose_d = s.rose_d, .resolution = s.resolution});
    case ShapeKind::Rosette:
      return NodeKind(kinds::Rosette{.rose_n = s.rose_n, .rose_d = s.rose_d, .resolution = s.resolution});
    case ShapeKind::WaveformTunnel:
      return resolution_kind<kinds::WaveformTunnel>(s);
    case ShapeKind::Line:
      return NodeKind(kinds::Line{.pivot = s.line_pivot, .resolution = s.resolution});
    case ShapeKind::Cube:
      return resolution_kind<kinds::Cube>(s);
    case ShapeKind::Pyramid:
      return resolution_kind<kinds::Pyramid>(s);
    case ShapeKind::Octahedron:
      return resolution_kind<kinds::Octahedron>(s);
    case ShapeKind::Sphere:
      return resolution_kind<kinds::Sphere>(s);
    case ShapeKind::Cylinder:
      return resolution_kind<kinds::Cylinder>(s);
    case ShapeKind::SpectrumBars:
      return resolution_kind<kinds::SpectrumBars>(s);
  }
  return resolution_kind<kinds::Circle>(s);
}

// The inputs of a shape's node in the order they are set and modulated.
std::vector<ShapeInput> shape_inputs(const clip::ShapeSettings& s) {
  using P = ParameterType;
  auto f = [](std::uint8_t v) { return static_cast<float>(v); };
  const ShapeInput scale_x{"scale_x", s.scale_x, P::ShapeScaleX};
  const ShapeInput scale_y{"scale_y", s.scale_y, P::ShapeScaleY};
  const ShapeInput size{"size", s.size, P::ShapeSize};
  const ShapeInput rose_n{"rose_n", f(s.rose_n), P::ShapeRoseN};
  const ShapeInput rose_d{"rose_d", f(s.rose_d), P::ShapeRoseD};
  const ShapeInput turns{"turns", s.spiral_turns, P::ShapeSpiralTurns};
  const ShapeInput exponent{"exponent", s.spiral_exponent, P::ShapeSpiralExponent};
  const ShapeInput depth{"depth", s.depth, P::Shape3DDepth};
  const ShapeInput segments{"segments", f(s.segments), P::ShapeSegments};
  switch (s.kind) {
    case ShapeKind::Circle:
      return {scale_x, scale_y};
    case ShapeKind::Square:
      return {scale_x, scale_y, {"corner_radius", s.square_corner_radius, P::ShapeSquareCornerRadius}};
    case ShapeKind::Polygon:
      return {size, {"sides", f(s.polygon_sides), P::ShapeSides}};
    case ShapeKind::Star:
      return {size, {"points", f(s.star_points), P::ShapePoints}, {"depth", s.star_depth, P::ShapeDepth}};
    case ShapeKind::Wave:
      return {scale_x,
              scale_y,
              {"phase", s.phase_offset / clip::metadata(P::OscPhase).graph_scale, std::nullopt},
              {"wave_shape", s.wave_shape, P::ShapeWaveShape},
              {"cycles", s.wave_cycles, P::ShapeCycles}};
    case ShapeKind::Rose:
    case ShapeKind::Spirograph:
    case ShapeKind::Rosette:
      return {size, rose_n, rose_d};
    case ShapeKind::Spiral:
    case ShapeKind::WaveformTunnel:
      return {size, turns, exponent};
    case ShapeKind::Line:
      return {size, {"angle", s.angle / clip::metadata(P::ShapeAngle).graph_scale, P::ShapeAngle}};
    case ShapeKind::Cube:
    case ShapeKind::Pyramid:
    case ShapeKind::Octahedron:
      return {size, depth};
    case ShapeKind::Sphere:
    case ShapeKind::Cylinder:
      return {size, depth, segments};
    case ShapeKind::SpectrumBars:
      return {{"level", s.bar_level, P::ShapeBarLevel},
              {"bars", f(s.bar_count), P::ShapeBarCount},
              scale_x,
              scale_y,
              {"notch", s.notch_depth, P::ShapeNotchDepth},
              {"mirror", s.bar_mirror ? 1.0f : 0.0f, std::nullopt},
              {"circular", s.bar_circular ? 1.0f : 0.0f, std::nullopt},
              {"inner_radius", s.inner_radius, P::ShapeInnerRadius}};
  }
  return {};
}

bool is_solid(ShapeKind k) {
  return k == ShapeKind::Cube || k == ShapeKind::Pyramid || k == ShapeKind::Octahedron ||
         k == ShapeKind::Sphere || k == ShapeKind::Cylinder;
}

std::size_t add_shape_source(GraphBuilder& builder, PresetGraph& preset, const ModulationContext& context,
                             const clip::ShapeSettings& s) {
  auto& bindings = preset.bindings;
  std::optional<std::size_t> phasor;
  if (s.kind == ShapeKind::Wave) {
    const ParameterOwner owner = ParameterOwner::of(OwnerKind::ShapePhasor);
    phasor = builder.add_node(
        kinds::Phasor{
            .bpm_sync = s.phase_bpm_sync, .bpm_sync_rate = s.phase_bpm_sync_rate, .unbounded = false},
        kShapePhasorId);
    const float offset = s.phase_offset / clip::metadata(ParameterType::OscPhase).graph_scale;
    builder.set_input_at(*phasor, "offset", offset);
    builder.set_input_at(*phasor, "speed_hz", s.phase_speed_hz);
    builder.set_input_at(*phasor, "spread", s.phase_spread);
    add_modulated_input(builder, bindings, context, {owner, ParameterType::PhasorOffset}, *phasor, "offset",
                        offset);
    add_modulated_input(builder, bindings, context, {owner, ParameterType::PhasorSpeedHz}, *phasor,
                        "speed_hz", s.phase_speed_hz);
    add_modulated_input(builder, bindings, context, {owner, ParameterType::PhasorSpread}, *phasor, "spread",
                        s.phase_spread);
    preset.shape_phasor_node = phasor;
  }
  const std::size_t node = builder.add_generic(shape_node_kind(s));
  const std::vector<ShapeInput> inputs = shape_inputs(s);
  for (const ShapeInput& in : inputs) builder.set_input_at(node, in.key, in.value);
  if (phasor) builder.connect(node, "phase", *phasor, "out");
  for (const ShapeInput& in : inputs) {
    if (in.type) {
      add_modulated_input(builder, bindings, context, {ParameterOwner::of(OwnerKind::Shape), *in.type}, node,
                          in.key, in.value);
    }
  }
  return node;
}

// ---- the source node of the other frame modes ----

std::size_t add_mode_source(GraphBuilder& builder, SimpleGraphBindings& bindings,
                            const ModulationContext& context, clip::InputMode mode) {
  using P = ParameterType;
  struct Bound {
    std::string_view key;
    ParameterType type;
    float base;
  };
  auto modulate = [&](OwnerKind owner, std::size_t node, std::initializer_list<Bound> rows) {
    for (const Bound& row : rows) {
      add_modulated_input(builder, bindings, context, {ParameterOwner::of(owner), row.type}, node, row.key,
                          row.base);
    }
  };
  switch (mode) {
    case clip::InputMode::Draw: {
      const std::size_t node = builder.add_node(
          kinds::Draw{.document = std::nullopt, .width = kDefaultDrawNodeWidth}, kDrawNodeId);
      modulate(OwnerKind::Draw, node,
               {{"progress", P::DrawProgress, 1.0f},
                {"trail", P::DrawTrail, 1.0f},
                {"tail_fade", P::DrawTailFade, 0.0f},
                {"explode", P::DrawExplode, 0.0f}});
      return node;
    }
    case clip::InputMode::Text: {
      const std::size_t node = builder.add_generic(kinds::Text{});
      modulate(OwnerKind::Text, node,
               {{"scale_x", P::TextScaleX, 0.5f},
                {"scale_y", P::TextScaleY, 0.5f},
                {"trim", P::TextTrim, 0.0f},
                {"spacing", P::TextLetterSpacing, 1.0f}});
      return node;
    }
    case clip::InputMode::Ndi:
      return builder.add_generic(kinds::Ndi{});
    default:
      return builder.add_generic(kinds::File{});
  }
}

// Camera (when wanted), dotter, duplicator (when wanted) and output after
// the current frame node.
void add_tail_blocks(GraphBuilder& builder, PresetGraph& preset, const ModulationContext& context,
                     std::size_t current, bool camera_wanted, const clip::Camera& camera,
                     const clip::Dotter& dotter, const clip::Duplicator& duplicator,
                     const clip::OutputTransform& output) {
  auto& bindings = preset.bindings;
  if (camera_wanted || camera_moves(camera) || routes_owner(context, {OwnerKind::Camera})) {
    current = add_camera_block(builder, bindings, context, camera, current);
    preset.camera_node = current;
  }
  const DotterBlock dots = add_dotter_block(builder, bindings, context, dotter, current);
  preset.dotter_node = dots.dotter;
  preset.dotter_phasor_node = dots.phasor;
  preset.dot_color_node = dots.dot_color;
  current = dots.output;
  if (duplicator.amount >= 2 || routes_owner(context, {OwnerKind::Duplicator})) {
    current = add_duplicator_block(builder, bindings, context, duplicator, current);
    preset.duplicator_node = current;
  }
  const std::size_t out = add_output_block(builder, bindings, context, output, current);
  const std::uint64_t output_id = builder.nodes[out].stable_id;
  preset.graph = NodeGraph(std::move(builder.nodes), output_id);
}

}  // namespace

PresetGraph build_frame_mode_preset_with_shape(clip::InputMode mode, const clip::LayerColor& color,
                                               const clip::LissajousSettings& lissajous,
                                               const clip::Camera& camera, const clip::Dotter& dotter,
                                               float color_fade_ends, const clip::Duplicator& duplicator,
                                               const clip::OutputTransform& output,
                                               const clip::ClipModulationState& modulation,
                                               std::uint64_t layer_id, bool apply_color,
                                               const std::optional<clip::ShapeSettings>& shape) {
  PresetGraph preset;
  auto& bindings = preset.bindings;
  GraphBuilder builder;

  std::array<std::uint64_t, clip::kModulatorTypeNames.size()> per_kind{};
  for (const auto& m : modulation.modulators) {
    bindings.modulator_ordinals.insert_or_assign(m.id, ++per_kind[static_cast<std::size_t>(m.mode)]);
  }

  ModulationContext context;
  context.routings = routing_map(modulation, layer_id);
  preset.oscillator_phasors = build_modulator_source_nodes(
      builder, modulation.modulators, bindings.modulator_nodes, bindings.modulator_sources);
  context.modulator_nodes = bindings.modulator_sources;
  context.modulators = modulation.modulators;
  add_modulator_parameters(builder, preset, context, modulation.modulators);

  if (mode == clip::InputMode::Lissajous) {
    const AxisBlock x = add_lissajous_oscillator_block(
        builder, bindings, context, lissajous.x, ParameterOwner::of(OwnerKind::XPhasor),
        ParameterOwner::of(OwnerKind::XOscillator), kXPhasorId);
    const AxisBlock y = add_lissajous_oscillator_block(
        builder, bindings, context, lissajous.y, ParameterOwner::of(OwnerKind::YPhasor),
        ParameterOwner::of(OwnerKind::YOscillator), kYPhasorId);
    std::optional<AxisBlock> z;
    if (!(lissajous.z.level == 0.0f) || routes_owner(context, {OwnerKind::ZOscillator, OwnerKind::ZPhasor})) {
      z = add_lissajous_oscillator_block(builder, bindings, context, lissajous.z,
                                         ParameterOwner::of(OwnerKind::ZPhasor),
                                         ParameterOwner::of(OwnerKind::ZOscillator), kZPhasorId);
    }
    const std::size_t curve = builder.add_generic(
        kinds::ParametricCurve{.resolution = lissajous.resolution, .default_color = kWhite});
    builder.connect(curve, "x", x.oscillator, "out");
    builder.connect(curve, "y", y.oscillator, "out");
    if (z) builder.connect(curve, "z", z->oscillator, "out");
    preset.curve_node = curve;
    preset.x_phasor_node = x.phasor;
    preset.x_oscillator_node = x.oscillator;
    preset.y_phasor_node = y.phasor;
    preset.y_oscillator_node = y.oscillator;
    if (z) {
      preset.z_phasor_node = z->phasor;
      preset.z_oscillator_node = z->oscillator;
    }
    const ColorBlock colour =
        add_color_block(builder, bindings, context, color, curve, false, color_fade_ends);
    preset.color_node = colour.color;
    preset.colorize_node = colour.colorize;
    add_tail_blocks(builder, preset, context, colour.colorize, z.has_value(), camera, dotter, duplicator,
                    output);
  } else {
    std::size_t current = 0;
    bool solid = false;
    if (mode == clip::InputMode::Shape) {
      const clip::ShapeSettings settings = shape.value_or(clip::ShapeSettings{});
      solid = is_solid(settings.kind);
      current = add_shape_source(builder, preset, context, settings);
    } else {
      current = add_mode_source(builder, bindings, context, mode);
    }
    preset.source_node = current;
    if (apply_color) {
      const ColorBlock colour =
          add_color_block(builder, bindings, context, color, current, true, color_fade_ends);
      preset.color_node = colour.color;
      preset.colorize_node = colour.colorize;
      current = colour.colorize;
    }
    add_tail_blocks(builder, preset, context, current, solid, camera, dotter, duplicator, output);
  }

  preset.routings = modulation.routings;
  preset.baked_polarities = baked_source_polarity(modulation);
  return preset;
}

}  // namespace quorvexia::engine::graph
