// Modulation requests on the host thread: the patch of each modulator kind
// read from a client's JSON, and an add-routing request on a clip of 50
// modulators and 500 routings (the checks, the layer scope and the try of
// the edit on a copy of the clip).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/modulation.hpp"
#include "runtime/control/dispatch/modulator_config.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace modulation_requests_bench {

namespace qr = quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace json = quorvexia::engine::json;
using clip::ModulatorType;
using clip::OwnerKind;
using clip::ParameterOwner;
using clip::ParameterType;

// A patch of every key of the kind, as a client changing all of them sends.
constexpr std::array<std::string_view, 5> kFullPatches = {
    R"({"cycles": 2, "phase_offset": 90, "speed": 1.5, "level": 0.8, "exponent": 0.2, "pulse_width": 0.4,
        "waveform": "Square", "phase_mod_sync": true, "phase_mod_sync_rate": "bpm2x", "phase_speed_hz": 1.0,
        "spread": 0.1, "phase_bpm_sync": false, "phase_bpm_sync_rate": "bpm_div2"})",
    R"({"mode": "Spectrum", "channel": 1, "gain": 2, "fall": 0.2, "freq_low": 40, "freq_high": 8000,
        "waveform_window_ms": 30})",
    R"({"duration": 2, "keyframes": [{"phase": 0, "value": 0, "curve": "Linear"},
        {"phase": 0.1, "value": 1, "curve": "Linear"}, {"phase": 0.5, "value": 0.6, "curve": "Linear"},
        {"phase": 1, "value": 0, "curve": "Linear"}]})",
    R"({"beats": 8, "keyframes": [{"phase": 0, "value": 0, "curve": "Linear"},
        {"phase": 0.5, "value": 1, "curve": "Linear", "random": {"min": 0.2, "max": 0.9}}],
        "rate_sync_rate": "bpm2x", "bipolar": true, "snap": "Eighth", "seed": 7})",
    R"({"detail": 0.3, "speed": 0.6, "level": 0.9, "seed": 11, "sync_across_lasers": true})",
};

// Arg: the modulator kind. The copy of the parsed body (the reader consumes
// its value) is inside the timing.
void BM_PatchFromConfig(benchmark::State& state) {
  const auto type = static_cast<ModulatorType>(state.range(0));
  const json::Value body = to_tree(*json::parse(kFullPatches[state.range(0)]));
  state.SetLabel(std::string(clip::name(type)));
  for (auto _ : state) {
    auto patch = qr::modulation::patch_from_config(type, body);
    if (!patch) {
      state.SkipWithError(patch.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(patch);
  }
}
BENCHMARK(BM_PatchFromConfig)->DenseRange(0, 4)->Unit(benchmark::kNanosecond);

// 27 layers; 50 modulators, ten of each kind; 500 routings, each on its own
// slot (a layer's transform, colour, duplicator and camera parameters).
clip::Clip modulated_clip() {
  clip::Clip c = *clip::Clip::make_default();
  c.id = 1;
  std::vector<clip::Layer> layers;
  for (std::uint64_t id = 100; id < 127; ++id) {
    clip::Layer layer;
    layer.id = id;
    layers.push_back(std::move(layer));
  }
  c.layers = clip::LayerList(std::move(layers));
  for (std::uint64_t id = 1; id <= 50; ++id) {
    c.modulation.modulators.push_back(clip::Modulator::of_kind(static_cast<ModulatorType>(id % 5), id));
  }
  c.modulation.next_modulator_id = 51;
  struct Slot {
    OwnerKind owner;
    ParameterType param;
  };
  constexpr Slot kSlots[] = {
      {OwnerKind::Transform, ParameterType::ScaleX},           {OwnerKind::Transform, ParameterType::ScaleY},
      {OwnerKind::Transform, ParameterType::ShiftX},           {OwnerKind::Transform, ParameterType::ShiftY},
      {OwnerKind::Transform, ParameterType::Rotation},         {OwnerKind::Color, ParameterType::ColorHue},
      {OwnerKind::Color, ParameterType::ColorSaturation},      {OwnerKind::Color, ParameterType::ColorLightness},
      {OwnerKind::Duplicator, ParameterType::DuplicatorAmount}, {OwnerKind::Duplicator, ParameterType::DuplicatorScale},
      {OwnerKind::Camera, ParameterType::CameraPan},           {OwnerKind::Camera, ParameterType::CameraTilt},
      {OwnerKind::Camera, ParameterType::CameraRoll},          {OwnerKind::Camera, ParameterType::CameraTranslateX},
      {OwnerKind::Camera, ParameterType::CameraTranslateY},    {OwnerKind::Camera, ParameterType::CameraTranslateZ},
      {OwnerKind::Duplicator, ParameterType::DuplicatorRotation}, {OwnerKind::Duplicator, ParameterType::DuplicatorShiftX},
      {OwnerKind::Duplicator, ParameterType::DuplicatorShiftY},
  };
  std::vector<clip::ModulationRouting> routings;
  for (std::uint64_t i = 0; i < 500; ++i) {
    const Slot& slot = kSlots[i % std::size(kSlots)];
    clip::ModulationRouting r;
    r.id = i + 1;
    r.source_id = 1 + i % 50;
    r.target = clip::ModulationTarget{ParameterOwner::of(slot.owner), slot.param};
    r.layer_id = 100 + i / std::size(kSlots);
    r.amount = 0.5f;
    routings.push_back(std::move(r));
  }
  c.modulation.routings = std::move(routings);
  c.modulation.next_routing_id = 501;
  return c;
}

void BM_RoutingAdd(benchmark::State& state) {
  qr::PipelineState published = qr::PipelineState::make_default();
  const clip::Clip c = modulated_clip();
  if (c.modulation.routings.size() != 500) {
    state.SkipWithError("the clip lost routings");
    return;
  }
  published.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector<clip::Clip>{c});
  published.selected_layer_id = 110;
  const std::array<double, 2> timings{};
  for (auto _ : state) {
    qr::modulation::AddRoutingMutation m;
    m.clip_id = 1;
    m.source_id = 25;
    m.target_owner = ParameterOwner::of(OwnerKind::Dotter);
    m.target_param = ParameterType::DotterCount;
    m.amount = 0.75f;
    m.curve = clip::RemapCurve{};
    auto outcome = std::move(m).apply(qr::ControlContext{published, timings});
    if (!outcome) {
      state.SkipWithError(outcome.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_RoutingAdd)->Unit(benchmark::kMicrosecond);

}  // namespace modulation_requests_bench
