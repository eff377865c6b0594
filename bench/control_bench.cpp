// The control paths' costs: parameter ids parsed and printed, control
// targets read from mapping text, and a parameter-apply batch of 1,000
// controller events on one clip (one clip copy and one replacement command
// per batch, however many values arrive).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/json/record.hpp"
#include "runtime/control/param_id/param_id.hpp"
#include "runtime/control/parameter_apply/parameter_apply.hpp"
#include "runtime/control/target.hpp"

namespace control_bench {

namespace qr = quorvexia::runtime;
namespace qc = quorvexia::engine::clip;

const std::vector<std::string> kIds = {
    "clip:12/layer:3/x_oscillator/osc_cycles",
    "clip:4/modulator:7/noise_detail",
    "clip:1/layer:2/node:3/input:gain_2",
    "clip:9/shape/shape_3d_depth",
    "group:2/fx:strobe/rate",
    "clip:5/macro:6",
    "project/bpm",
    "clip:1/layer:8/dot_color/rgb",
};

void ParamIdParse(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    auto id = qr::ParamId::parse(kIds[i++ % kIds.size()]);
    benchmark::DoNotOptimize(id);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParamIdParse);

void ParamIdPrint(benchmark::State& state) {
  std::vector<qr::ParamId> ids;
  for (const auto& text : kIds) ids.push_back(*qr::ParamId::parse(text));
  std::size_t i = 0;
  for (auto _ : state) {
    auto text = ids[i++ % ids.size()].to_string();
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParamIdPrint);

void ControlTargetRead(benchmark::State& state) {
  const std::string text =
      R"({"OutputGroupFxRecall":[1,{"slot":2,"key":"color","value":{"Color":[255,0,0]}}]})";
  for (auto _ : state) {
    auto t = quorvexia::engine::json::from_text<qr::ControlTarget>(text);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(ControlTargetRead);

// 1,000 MIDI events on the selected clip: knobs on six parameters of the
// selected layer and the six macro links.
void ParameterApplyBatch(benchmark::State& state) {
  std::vector<qc::Clip> clips = {*qc::Clip::make_default()};
  qr::ControlStateView view;
  view.clips = clips;
  view.selected_clip_id = clips[0].id;
  view.selected_layer_id = clips[0].layers[0].id;
  using qc::OwnerKind;
  using qc::ParameterType;
  auto param = [](OwnerKind o, ParameterType p) {
    return qr::ControlTarget(qr::target::SelectedClip{qc::ModulationTarget{qc::ParameterOwner::of(o), p}});
  };
  std::vector<qr::ControlTarget> targets = {
      param(OwnerKind::Transform, ParameterType::ScaleX),
      param(OwnerKind::Transform, ParameterType::Rotation),
      param(OwnerKind::Color, ParameterType::ColorHue),
      param(OwnerKind::Color, ParameterType::ColorSaturation),
      param(OwnerKind::Duplicator, ParameterType::DuplicatorAmount),
      param(OwnerKind::Color, ParameterType::ColorOverride),
  };
  for (std::uint64_t i = 0; i < 6; ++i) targets.push_back(qr::target::Macro{i});
  for (auto _ : state) {
    qr::ParameterApply batch(view);
    for (int i = 0; i < 1000; ++i) {
      batch.process(targets[i % targets.size()], false, static_cast<float>(i % 128) / 127.0f);
    }
    auto commands = std::move(batch).finish();
    benchmark::DoNotOptimize(commands);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ParameterApplyBatch)->Unit(benchmark::kMicrosecond);

}  // namespace control_bench
