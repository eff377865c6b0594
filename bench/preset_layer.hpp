// A shape layer with three modulators and six routings, as the preset
// benchmarks build and refresh it and the allocation test refreshes it.
#pragma once

#include <cstdint>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/clip/simple_layer.hpp"
#include "engine/graph/presets/view.hpp"

namespace quorvexia::engine::bench {

struct PresetLayer {
  static constexpr std::uint64_t kLayerId = 7;
  clip::SimpleLayerCommon common;
  clip::ClipModulationState modulation;
  graph::MacroValueMap macros;

  graph::SimpleLayerView view() const { return graph::SimpleLayerView::of(common, modulation, macros); }
};

inline PresetLayer modulated_star_layer() {
  using clip::OwnerKind;
  using clip::ParameterOwner;
  using clip::ParameterType;
  PresetLayer layer;
  layer.common.source =
      clip::SourceConfig(clip::ShapeSettings{.kind = clip::ShapeKind::Star, .star_points = 7});
  layer.common.dotter.enabled = true;
  layer.common.duplicator.amount = 3;
  layer.common.camera.pan = 20.0f;
  auto& m = layer.modulation;
  m.modulators = {clip::Modulator::new_oscillator(1), clip::Modulator::new_envelope(2),
                  clip::Modulator::new_noise(3)};
  m.modulators[2].noise_params.seed = 11;
  auto route = [&](std::uint64_t source, ParameterOwner owner, ParameterType type, bool invert, bool curve,
                   bool on_layer) {
    clip::ModulationRouting r;
    r.id = m.routings.size() + 1;
    r.source_id = source;
    r.target = {owner, type};
    if (on_layer) r.layer_id = PresetLayer::kLayerId;
    r.amount = 0.5f;
    r.invert = invert;
    if (curve) r.curve = clip::RemapCurve{};
    m.routings.push_back(r);
  };
  route(1, ParameterOwner::of(OwnerKind::Shape), ParameterType::ShapeSize, false, false, true);
  route(2, ParameterOwner::of(OwnerKind::Transform), ParameterType::Rotation, true, false, true);
  route(3, ParameterOwner::of(OwnerKind::Color), ParameterType::ColorHue, false, true, true);
  route(1, ParameterOwner::of(OwnerKind::Dotter), ParameterType::DotterCount, false, false, true);
  route(2, ParameterOwner::of(OwnerKind::Duplicator), ParameterType::DuplicatorRotation, false, false, true);
  route(1, ParameterOwner::modulator(clip::ModulatorType::Noise, 1), ParameterType::NoiseSpeed, false, false,
        false);
  layer.macros.emplace(clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Color),
                                                ParameterType::ColorSaturation),
                       0.8f);
  layer.macros.emplace(
      clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Transform), ParameterType::ShiftX),
      0.1f);
  return layer;
}

}  // namespace quorvexia::engine::bench
