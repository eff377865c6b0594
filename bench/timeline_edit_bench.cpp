// Timeline edit requests on the host thread: reading a mix of bodies, the
// checks of the largest batches against a busy timeline (look-ups are
// linear), and the check of a beat grid of the most tempo changes.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/show/automation.hpp"
#include "engine/show/timeline.hpp"
#include "runtime/control/dispatch/authoring_wire.hpp"
#include "runtime/control/dispatch/timeline_authoring.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace timeline_edit_bench {

namespace qr = quorvexia::runtime;
namespace engine = quorvexia::engine;
using E = qr::TimelineEdit;

void BM_TimelineEditRead(benchmark::State& state) {
  const std::vector<std::string> bodies = {
      R"({"action":"add_clip","clip_id":1,"output_group_id":0,"start_frame":480,"duration_frames":960,)"
      R"("fade_in_frames":12,"transition_in":{"Blend":"Wipe"}})",
      R"(["trim_clip",7,100,50])",
      R"({"action":"move_clips","moves":[[1,2,null],[3,4,5],[6,7,8],[9,10,null]]})",
      R"({"action":"add_markers","markers":[{"frame":1,"name":"Intro"},[240,"Drop","red"],[480]]})",
      R"({"action":"set_audio_clip_beat_grid","clip_id":2,"beat_grid":{"bpm":120,"first_downbeat_seconds":0.1,)"
      R"("tempo_changes":[{"seconds":1,"beats":2,"bar_beat":0},{"seconds":2,"beats":2,"bar_beat":2}]}})",
      R"({"action":"ensure_keyframe","target":{"OutputGroupClipParam":{"output_group_id":1,)"
      R"("target":{"owner":"Color","param":"ColorHue"}}},"frame":960,"value":0.5,"curve":"SineInOut"})",
      R"({"action":"move_keyframes","moves":[[1,2,3,0.5],{"lane_id":5,"keyframe_id":6,"new_frame":7,"new_value":0.25}]})",
      R"({"action":"set_clip_transition","timeline_clip_id":1,"transition":{"Blend":"Morph"}})",
  };
  std::size_t bytes = 0;
  for (const auto& b : bodies) bytes += b.size();
  for (auto _ : state) {
    for (const auto& b : bodies) {
      auto read = qr::read_timeline_edit_request(b);
      benchmark::DoNotOptimize(read);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TimelineEditRead);

// 50 lanes of 1,000 keyframes and 1,000 markers.
qr::PipelineState busy_timeline() {
  qr::PipelineState s = qr::PipelineState::make_default();
  std::vector<engine::AutomationLane> lanes(50);
  for (std::uint64_t l = 0; l < lanes.size(); ++l) {
    lanes[l].id = l + 1;
    lanes[l].keyframes.resize(1000);
    for (std::uint64_t k = 0; k < 1000; ++k) {
      lanes[l].keyframes[k].id = k + 1;
      lanes[l].keyframes[k].frame = k * 10;
    }
  }
  s.automation_lanes = std::make_shared<const std::vector<engine::AutomationLane>>(std::move(lanes));
  std::vector<engine::TimelineMarker> markers(1000);
  for (std::uint64_t m = 0; m < markers.size(); ++m) {
    markers[m].id = m + 1;
    markers[m].frame = m * 100;
  }
  s.timeline_markers = std::make_shared<const std::vector<engine::TimelineMarker>>(std::move(markers));
  return s;
}

// Arg 0: move_keyframes, 1: remove_keyframes, 2: add_markers; 1,024 entries
// each, spread over every lane and aimed at keyframes late in them.
void BM_TimelineEditApply(benchmark::State& state) {
  const qr::PipelineState published = busy_timeline();
  const std::array<double, 2> timings{};
  const qr::ControlContext context{published, timings};
  std::vector<engine::AutomationKeyframeMove> moves;
  std::vector<qr::KeyframeRef> refs;
  std::vector<qr::NewMarker> markers;
  for (std::uint64_t i = 0; i < qr::kMaxTimelineBatch; ++i) {
    moves.push_back({i % 50 + 1, 1000 - i % 500, i, 0.5f});
    refs.push_back({i % 50 + 1, 1000 - i % 500});
    markers.push_back({"m", 100000 + i, engine::MarkerColor::Blue});
  }
  for (auto _ : state) {
    qr::TimelineEdit edit = state.range(0) == 0   ? qr::TimelineEdit(E::MoveKeyframes{moves})
                            : state.range(0) == 1 ? qr::TimelineEdit(E::RemoveKeyframes{refs})
                                                  : qr::TimelineEdit(E::AddMarkers{markers});
    auto applied = qr::TimelineEditMutation(std::move(edit)).apply(context);
    if (!applied) state.SkipWithError(applied.error().message.c_str());
    benchmark::DoNotOptimize(applied);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * qr::kMaxTimelineBatch));
}
BENCHMARK(BM_TimelineEditApply)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ValidateGrid(benchmark::State& state) {
  engine::BeatGrid grid{120.0, 0.0, {}};
  for (int i = 1; i <= 4096; ++i) grid.tempo_changes.push_back({i * 0.5, 1, static_cast<std::uint8_t>(i % 4)});
  const std::optional<engine::BeatGrid> sent = grid;
  for (auto _ : state) {
    auto checked = qr::validate_grid(sent);
    if (!checked) state.SkipWithError(checked.error().message.c_str());
    benchmark::DoNotOptimize(checked);
  }
}
BENCHMARK(BM_ValidateGrid)->Unit(benchmark::kMicrosecond);

}  // namespace timeline_edit_bench
