// The control seam's costs on the host thread: polling the acknowledgements
// of the most requests a transport keeps waiting against a full receipt
// history; rendering clip, modulation and layer replies from a large show;
// the modulation record of a busy clip; and one request's whole road over
// the real pipeline.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/modulation/modulator.hpp"
#include "quiet_dacs.hpp"
#include "runtime/control/dispatch/acknowledgement.hpp"
#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/control/dispatch/dto.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace control_seam_bench {

namespace qr = quorvexia::runtime;

// 64 requests of two commands each whose receipts are not there yet: every
// poll walks all 4,096 receipts, the worst case.
void BM_AcknowledgementPoll(benchmark::State& state) {
  qr::PipelineState published = qr::PipelineState::make_default();
  for (std::uint64_t t = 1; t <= qr::CommandReceipts::kLimit; ++t) {
    published.command_receipts.push(qr::CommandReceipt{std::nullopt, nullptr, t});
  }
  std::vector<qr::CommandAcknowledgement> pending;
  for (std::uint64_t r = 0; r < 64; ++r) {
    pending.emplace_back(std::vector<std::uint64_t>{100000 + 2 * r, 100001 + 2 * r});
  }
  for (auto _ : state) {
    for (auto& ack : pending) {
      auto answer = ack.poll(published);
      benchmark::DoNotOptimize(answer);
    }
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_AcknowledgementPoll)->Unit(benchmark::kMicrosecond);

// A clip with 50 modulators (ten of each type) and 500 routings, each
// routing with a remap curve of three keyframes.
quorvexia::engine::clip::Clip busy_clip() {
  namespace qc = quorvexia::engine::clip;
  qc::Clip c = quorvexia::bench::default_clips(1).front();
  for (std::uint64_t i = 0; i < 50; ++i) {
    c.modulation.modulators.push_back(qc::Modulator::of_kind(static_cast<qc::ModulatorType>(i % 5), i + 1));
  }
  qc::RemapCurve curve;
  curve.keyframes = {{0.0f, 0.0f, quorvexia::engine::CurveType::Linear, std::nullopt},
                     {0.5f, 0.8f, quorvexia::engine::CurveType::SineIn, qc::RandomRange{0.1f, 0.9f}},
                     {1.0f, 1.0f, quorvexia::engine::CurveType::Hold, std::nullopt}};
  for (std::uint64_t i = 0; i < 500; ++i) {
    qc::ModulationRouting r;
    r.id = i + 1;
    r.source_id = i % 50 + 1;
    r.target = {i % 3 == 0 ? qc::ParameterOwner::modulator(qc::ModulatorType::Envelope, 2)
                           : qc::ParameterOwner::of(qc::OwnerKind::Color),
                static_cast<qc::ParameterType>(i % 8)};
    r.layer_id = i % 2 ? std::optional<std::uint64_t>(c.layers[0].id) : std::nullopt;
    r.amount = 0.5f;
    r.curve = curve;
    c.modulation.routings.push_back(r);
  }
  return c;
}

void BM_ApiModulation(benchmark::State& state) {
  const auto c = busy_clip();
  for (auto _ : state) {
    auto v = qr::ApiModulation::from_clip(c).to_json();
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ApiModulation)->Unit(benchmark::kMicrosecond);

// Clip, ClipModulation and Layers of the last of 5,000 clips (each clip
// looked up from the start of the list), the last one busy.
void BM_SnapshotRender(benchmark::State& state) {
  auto clips = quorvexia::bench::default_clips(5000);
  auto busy = busy_clip();
  busy.id = clips.back().id;
  busy.row = clips.back().row;
  busy.column = clips.back().column;
  clips.back() = std::move(busy);
  qr::PipelineState published = qr::PipelineState::make_default();
  published.project.clips =
      std::make_shared<const std::vector<quorvexia::engine::clip::Clip>>(std::move(clips));
  const std::uint64_t id = published.project.clips->back().id;
  const auto kind = state.range(0);
  for (auto _ : state) {
    qr::Snapshot s = kind == 0   ? qr::Snapshot{qr::snapshot::Clip{id}}
                     : kind == 1 ? qr::Snapshot{qr::snapshot::ClipModulation{id}}
                                 : qr::Snapshot{qr::snapshot::Layers{id}};
    auto reply = std::move(s).render(published);
    benchmark::DoNotOptimize(reply);
  }
  state.SetLabel(kind == 0 ? "Clip" : kind == 1 ? "ClipModulation" : "Layers");
}
BENCHMARK(BM_SnapshotRender)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One request's road over the real pipeline of 64 clips: a layer's
// visibility set through a clip-edit batch (tried on a copy), the command
// tracked and handled by the dispatcher, the next state built, the
// acknowledgement polled and the poller's Layers reply rendered.
void BM_RequestRoad(benchmark::State& state) {
  namespace qc = quorvexia::engine::clip;
  qr::PipelineConfig config;
  config.clips = quorvexia::bench::default_clips(64);
  auto show = quorvexia::bench::quiet_show(std::move(config));
  qr::PipelineState published = show->build_state();
  const std::array<double, 2> timings{};
  bool visible = false;
  for (auto _ : state) {
    qr::ControlContext context{published, timings};
    const qc::Clip& c = context.clips().back();
    auto applied = qr::clip_edits::poll_clip_edit_snapshot(
        c, qc::ClipEdit::Layer{c.layers[0].id, qc::LayerEdit{qc::LayerEdit::SetVisibility{visible}}},
        qr::snapshot::Layers{c.id});
    if (!applied) {
      state.SkipWithError("the request was refused");
      break;
    }
    auto& poll = std::get<qr::outcome::Poll>(applied->value);
    auto tracked = qr::ControlContext::track_commands(std::move(poll.command));
    for (auto& command : tracked.commands) show->handle_command(std::move(command));
    published = show->build_state();
    auto acknowledged = tracked.acknowledgement.poll(published);
    if (!std::holds_alternative<qr::acknowledgement::Acknowledged>(acknowledged)) {
      state.SkipWithError("the request did not settle");
      break;
    }
    auto answer = poll.poller(published);
    if (!std::holds_alternative<qr::poll::Settled>(answer)) {
      state.SkipWithError("the poller did not settle");
      break;
    }
    benchmark::DoNotOptimize(answer);
    visible = !visible;
  }
}
BENCHMARK(BM_RequestRoad)->Unit(benchmark::kMicrosecond);

}  // namespace control_seam_bench
