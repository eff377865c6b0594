// Parameter listing: candidate ids from the clip's structure, then their
// descriptions, filtered by node and search text.

#include "runtime/control/dispatch/listing.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "engine/clip/write.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/json/value.hpp"
#include "engine/util/utf8.hpp"

#include <locale.h>
#include <clocale>
#include <cwctype>

namespace quorvexia::runtime {

namespace {

using engine::clip::ModulatorType;
using P = engine::clip::ParameterType;

constexpr P kOscillatorRow[] = {P::OscCycles,     P::OscLevel,      P::OscPhase,    P::OscExponent,
                                P::OscPulseWidth, P::PhasorSpeedHz, P::PhasorSpread};
constexpr P kColorRow[] = {P::ColorHue, P::ColorSaturation, P::ColorLightness};
constexpr P kTransformRow[] = {P::ScaleX, P::ScaleY, P::ShiftX, P::ShiftY, P::Rotation};
constexpr P kDotterRow[] = {P::DotterCount,           P::DotterPhase,   P::DotterPathMix,
                            P::DotterCornerThreshold, P::PhasorSpeedHz, P::PhasorSpread};
constexpr P kDuplicatorRow[] = {P::DuplicatorAmount, P::DuplicatorRotation, P::DuplicatorScale,
                                P::DuplicatorShiftX, P::DuplicatorShiftY};
constexpr P kCameraRow[] = {P::CameraTranslateX, P::CameraTranslateY, P::CameraTranslateZ,
                            P::CameraPan,        P::CameraTilt,       P::CameraRoll};
constexpr P kShapeRow[] = {P::ShapeSize,        P::ShapeScaleX,         P::ShapeScaleY,
                           P::ShapeCycles,      P::ShapeWaveShape,      P::ShapePhase,
                           P::ShapeSpeed,       P::PhasorSpread,        P::ShapeSides,
                           P::ShapePoints,      P::ShapeDepth,          P::Shape3DDepth,
                           P::ShapeSegments,    P::ShapeRoseN,          P::ShapeRoseD,
                           P::ShapeSpiralTurns, P::ShapeSpiralExponent, P::ShapeSquareCornerRadius,
                           P::ShapeAngle,       P::ShapeBarLevel,       P::ShapeBarCount,
                           P::ShapeNotchDepth,  P::ShapeInnerRadius};
constexpr P kTextRow[] = {P::TextScaleX, P::TextScaleY, P::TextLetterSpacing, P::TextTrim};
constexpr P kFileRow[] = {P::IldaSpeed};
constexpr P kMaskRow[] = {P::MaskCenterX,      P::MaskCenterY,   P::MaskRadius,     P::MaskRadiusX,
                          P::MaskRadiusY,      P::MaskHalfWidth, P::MaskHalfHeight, P::MaskRotation,
                          P::MaskCornerRadius, P::MaskFeather};
constexpr P kDrawRow[] = {P::DrawProgress, P::DrawTrail, P::DrawTailFade, P::DrawExplode};
// Offered under every component; a switch the component does not carry
// fails to describe and drops out.
constexpr P kSwitches[] = {P::PhasorBpmSync,    P::ColorOverride,         P::DotterEnabled,
                           P::DotterCornerMode, P::DotterDotColorInherit, P::ShapeMirror,
                           P::ShapeCircular,    P::NoiseSyncAcrossLasers, P::SequencerBipolar};

constexpr P kOscillatorModulatorRow[] = {P::OscCycles,    P::OscLevel,      P::OscPhase,
                                         P::OscExponent,  P::OscPulseWidth, P::PhasorSpeedHz,
                                         P::PhasorSpread, P::PhasorBpmSync};
constexpr P kEnvelopeRow[] = {P::EnvelopeDuration};
constexpr P kSequencerRow[] = {P::SequencerBipolar};
constexpr P kNoiseRow[] = {P::NoiseDetail, P::NoiseSpeed, P::NoiseLevel, P::NoiseSyncAcrossLasers};

std::span<const P> component_row(ComponentOwner c) {
  switch (c) {
    case ComponentOwner::XOscillator:
    case ComponentOwner::YOscillator:
    case ComponentOwner::ZOscillator:
      return kOscillatorRow;
    case ComponentOwner::Color:
    case ComponentOwner::DotColor:
      return kColorRow;
    case ComponentOwner::Transform:
      return kTransformRow;
    case ComponentOwner::Dotter:
      return kDotterRow;
    case ComponentOwner::Duplicator:
      return kDuplicatorRow;
    case ComponentOwner::Camera:
      return kCameraRow;
    case ComponentOwner::Shape:
      return kShapeRow;
    case ComponentOwner::Text:
      return kTextRow;
    case ComponentOwner::File:
      return kFileRow;
    case ComponentOwner::Mask:
      return kMaskRow;
    case ComponentOwner::Draw:
      return kDrawRow;
  }
  return {};
}

std::span<const P> modulator_row(ModulatorType t) {
  switch (t) {
    case ModulatorType::Oscillator:
      return kOscillatorModulatorRow;
    case ModulatorType::Envelope:
      return kEnvelopeRow;
    case ModulatorType::Sequencer:
      return kSequencerRow;
    case ModulatorType::Noise:
      return kNoiseRow;
    case ModulatorType::Audio:
      break;
  }
  return {};
}

std::optional<ChoiceParam> component_choice(ComponentOwner c) {
  switch (c) {
    case ComponentOwner::XOscillator:
    case ComponentOwner::YOscillator:
    case ComponentOwner::ZOscillator:
      return ChoiceParam::Waveform;
    case ComponentOwner::Shape:
      return ChoiceParam::Kind;
    case ComponentOwner::File:
      return ChoiceParam::PlaybackMode;
    default:
      return std::nullopt;
  }
}

void node_candidates(std::uint64_t clip, const engine::clip::Layer& layer, std::vector<ParamId>& out) {
  const auto* graph = layer.content.graph();
  if (!graph) return;
  for (const auto& node : graph->nodes().get()) {
    const auto schema = engine::graph::schema_for(node.kind);
    for (const auto& input : schema.inputs) {
      if (input.port_type != engine::graph::PortType::Scalar) continue;
      auto key = InputKey::create(input.key);
      if (!key) continue;
      out.push_back(param_id::NodeInput{clip, layer.id, node.stable_id, std::move(*key)});
    }
  }
}

// Lower case of every character, as far as the C library's UTF-8 table knows.
std::string lower_text(std::string_view text) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::string out;
  for (char32_t c : engine::decode_utf8_lossy(text)) {
    const auto lowered = utf8 ? towlower_l(static_cast<wint_t>(c), utf8) : static_cast<wint_t>(c);
    engine::append_utf8(out, static_cast<char32_t>(lowered));
  }
  return out;
}

bool graph_has_node(const engine::clip::Layer& layer, std::uint64_t node) {
  const auto* graph = layer.content.graph();
  return graph && graph->index_for_stable_id(node).has_value();
}

}  // namespace

void component_candidates(const engine::clip::Clip& clip, std::uint64_t layer_id, ComponentOwner component,
                          std::vector<ParamId>& out) {
  using namespace param_id;
  if (auto choice = component_choice(component)) out.push_back(Choice{clip.id, layer_id, component, *choice});
  if (component == ComponentOwner::Color || component == ComponentOwner::DotColor) {
    out.push_back(Rgb{clip.id, layer_id, component});
  }
  const auto row = component_row(component);
  for (auto p : row) out.push_back(Component{clip.id, layer_id, component, p});
  for (auto p : kSwitches) out.push_back(Component{clip.id, layer_id, component, p});
  if (component == ComponentOwner::Text) {
    out.push_back(TextContent{clip.id, layer_id});
    out.push_back(TextFont{clip.id, layer_id});
  }
  if (component == ComponentOwner::File) out.push_back(FilePath{clip.id, layer_id});
  if (auto phasor = phasor_target(component)) {
    // Listed only when this layer really has the component.
    const auto scope = engine::clip::LayerScope::specific(layer_id);
    for (auto p : row) {
      if (engine::clip::read_param(clip, scope, engine::clip::WriteTarget::component(component, p))) {
        out.push_back(ResetPhasor{clip.id, layer_id, *phasor});
        break;
      }
    }
  }
}

std::expected<std::vector<engine::json::Value>, ControlError> clip_parameters(
    const ParameterState& state, std::uint64_t clip_id, std::optional<std::uint64_t> layer_id,
    const ParamFilter& filter) {
  const engine::clip::Clip* clip = nullptr;
  for (const auto& c : state.clips) {
    if (c.id == clip_id) {
      clip = &c;
      break;
    }
  }
  if (!clip)
    return std::unexpected(ControlError{ErrorCode::ClipNotFound, fmt::format("clip {} not found", clip_id)});

  std::vector<const engine::clip::Layer*> layers;
  if (layer_id) {
    const auto* layer = clip->layers.find(*layer_id);
    if (!layer) {
      return std::unexpected(
          ControlError{ErrorCode::LayerNotFound, fmt::format("layer {} not found", *layer_id)});
    }
    layers.push_back(layer);
  } else {
    for (const auto& l : clip->layers) layers.push_back(&l);
  }

  std::vector<ParamId> candidates;
  if (!layer_id) {
    for (std::uint8_t slot = 1; slot <= 6; ++slot) {
      candidates.push_back(param_id::Macro{clip->id, *MacroIndex::create(slot)});
    }
    for (const auto& m : clip->modulation.modulators) {
      for (auto p : modulator_row(m.mode)) candidates.push_back(param_id::Modulator{clip->id, m.id, p});
    }
  }
  for (const auto* layer : layers) {
    candidates.push_back(param_id::LayerName{clip->id, layer->id});
    switch (layer->content.layer_type()) {
      case engine::clip::LayerType::Simple:
        for (std::size_t c = 0; c < engine::clip::kComponentOwnerCount; ++c) {
          const auto component = static_cast<ComponentOwner>(c);
          if (component != ComponentOwner::Mask)
            component_candidates(*clip, layer->id, component, candidates);
        }
        break;
      case engine::clip::LayerType::Mask:
        component_candidates(*clip, layer->id, ComponentOwner::Mask, candidates);
        break;
      case engine::clip::LayerType::NodeGraph:
        node_candidates(clip->id, *layer, candidates);
        break;
    }
  }

  if (!filter.nodes.empty()) {
    for (auto node : filter.nodes) {
      const bool found =
          std::any_of(layers.begin(), layers.end(), [&](auto* l) { return graph_has_node(*l, node); });
      if (!found) {
        return std::unexpected(
            ControlError{ErrorCode::NodeNotFound,
                         fmt::format("node {} is not in {}; read the graph for its nodes' stable ids", node,
                                     layer_id ? "this layer's graph" : "any graph layer of this clip")});
      }
    }
    std::erase_if(candidates, [&](const ParamId& id) {
      const auto* input = std::get_if<param_id::NodeInput>(&id.form);
      return !input || std::find(filter.nodes.begin(), filter.nodes.end(), input->node) == filter.nodes.end();
    });
  }

  std::optional<std::string> search;
  if (filter.search) search = lower_text(*filter.search);
  std::vector<engine::json::Value> out;
  for (const auto& candidate : candidates) {
    auto description = parameter_object(state, candidate);
    if (!description) continue;
    if (search) {
      const auto* id = description->find("id");
      if (!id || !id->string() || lower_text(*id->string()).find(*search) == std::string::npos) continue;
    }
    out.push_back(std::move(*description));
  }
  return out;
}

}  // namespace quorvexia::runtime
