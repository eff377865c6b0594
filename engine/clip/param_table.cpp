// Graph base values and the routability table.
#include "engine/clip/param_table.hpp"

#include <algorithm>
#include <initializer_list>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/clip/write.hpp"

namespace quorvexia::engine::clip::param_table {

namespace {

using P = ParameterType;

bool in(ParameterType p, std::initializer_list<ParameterType> set) {
  return std::ranges::find(set, p) != set.end();
}
bool between(ParameterType p, ParameterType first, ParameterType last) {
  return index_of(p) >= index_of(first) && index_of(p) <= index_of(last);
}

}  // namespace

ComponentOwner component_of(OwnerKind k) {
  switch (k) {
    case OwnerKind::XOscillator:
    case OwnerKind::XPhasor:
      return ComponentOwner::XOscillator;
    case OwnerKind::YOscillator:
    case OwnerKind::YPhasor:
      return ComponentOwner::YOscillator;
    case OwnerKind::ZOscillator:
    case OwnerKind::ZPhasor:
      return ComponentOwner::ZOscillator;
    case OwnerKind::DotterPhasor:
    case OwnerKind::Dotter:
      return ComponentOwner::Dotter;
    case OwnerKind::ShapePhasor:
    case OwnerKind::Shape:
      return ComponentOwner::Shape;
    case OwnerKind::Color:
      return ComponentOwner::Color;
    case OwnerKind::DotColor:
      return ComponentOwner::DotColor;
    case OwnerKind::Transform:
      return ComponentOwner::Transform;
    case OwnerKind::Duplicator:
      return ComponentOwner::Duplicator;
    case OwnerKind::Camera:
      return ComponentOwner::Camera;
    case OwnerKind::File:
      return ComponentOwner::File;
    case OwnerKind::Text:
      return ComponentOwner::Text;
    case OwnerKind::Mask:
      return ComponentOwner::Mask;
    case OwnerKind::Draw:
    case OwnerKind::Modulator:
      return ComponentOwner::Draw;
  }
  return ComponentOwner::Draw;
}

std::optional<float> graph_base_value(const ComponentView& view, const ClipModulationState& modulation,
                                      const ModulationTarget& target) {
  std::optional<float> value;
  if (target.owner.is_modulator()) {
    const std::uint64_t n = target.owner.modulator_position;
    if (n < 1 || n > 255) return std::nullopt;
    const Modulator* m = modulation.find_modulator(target.owner.modulator_type, n);
    if (!m) return std::nullopt;
    value = read_modulator_fields(*m, target.param);
  } else {
    value = read_component(view, component_of(target.owner.kind), target.param);
  }
  if (!value) return std::nullopt;
  const ParameterMetadata m = metadata(target.param);
  float v = *value;
  if (target.owner.kind == OwnerKind::Draw) v = m.apply_bounds(v);
  return v / m.graph_scale;
}

bool is_valid_routing_target(const ClipModulationState& modulation, const ParameterOwner& owner,
                             ParameterType p) {
  switch (owner.kind) {
    case OwnerKind::XOscillator:
    case OwnerKind::YOscillator:
    case OwnerKind::ZOscillator:
      return in(p, {P::OscCycles, P::OscLevel, P::OscPhase, P::OscExponent, P::OscPulseWidth});
    case OwnerKind::XPhasor:
    case OwnerKind::YPhasor:
    case OwnerKind::ZPhasor:
    case OwnerKind::DotterPhasor:
    case OwnerKind::ShapePhasor:
      return in(p, {P::PhasorOffset, P::PhasorSpeedHz, P::PhasorSpread});
    case OwnerKind::Modulator:
      if (!modulation.find_modulator(owner.modulator_type, owner.modulator_position)) return false;
      switch (owner.modulator_type) {
        case ModulatorType::Oscillator:
          return in(p, {P::OscCycles, P::OscLevel, P::OscExponent, P::OscPulseWidth, P::PhasorOffset,
                        P::PhasorSpeedHz, P::PhasorSpread});
        case ModulatorType::Envelope:
          return in(p, {P::EnvelopeHit, P::EnvelopeDuration});
        case ModulatorType::Noise:
          return in(p, {P::NoiseDetail, P::NoiseSpeed, P::NoiseLevel});
        case ModulatorType::Audio:
        case ModulatorType::Sequencer:
          return false;
      }
      return false;
    case OwnerKind::Color:
    case OwnerKind::DotColor:
      return in(p, {P::ColorHue, P::ColorSaturation, P::ColorLightness, P::ColorLevel});
    case OwnerKind::Transform:
      return between(p, P::ScaleX, P::Rotation);
    case OwnerKind::Duplicator:
      return between(p, P::DuplicatorAmount, P::DuplicatorShiftY);
    case OwnerKind::Camera:
      return between(p, P::CameraTranslateX, P::CameraRoll);
    case OwnerKind::Dotter:
      return in(p, {P::DotterCount, P::DotterPathMix, P::DotterCornerThreshold});
    case OwnerKind::File:
      return false;
    case OwnerKind::Shape:
      return between(p, P::ShapeSize, P::ShapeInnerRadius) && p != P::ShapePhase && p != P::ShapeSpeed;
    case OwnerKind::Text:
      return between(p, P::TextScaleX, P::TextTrim);
    case OwnerKind::Mask:
      return between(p, P::MaskCenterX, P::MaskFeather);
    case OwnerKind::Draw:
      return between(p, P::DrawProgress, P::DrawExplode);
  }
  return false;
}

}  // namespace quorvexia::engine::clip::param_table
