// The clip-grid requests' checks on the host thread over a show of 5,000
// clips: a create that searches the next free cell after the selected clip,
// a create at a given cell, a move onto an occupied cell (the occupant
// named in the reply), and the import of a copy of a clip at a free cell
// (the clip's checks, then the cell's). Each run builds the outcome and drops it; nothing is
// sent.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "quiet_dacs.hpp"
#include "runtime/control/dispatch/clip_grid.hpp"
#include "runtime/control/dispatch/clip_import.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace clip_requests_bench {

namespace qr = quorvexia::runtime;

void BM_ClipRequests(benchmark::State& state) {
  auto clips = quorvexia::bench::default_clips(5000);
  qr::PipelineState published = qr::PipelineState::make_default();
  const std::uint64_t middle = clips[2500].id;
  const std::uint64_t last = clips.back().id;
  const std::uint64_t first_row = clips.front().row;
  const std::uint64_t first_column = clips.front().column;
  std::uint64_t free_row = 0;
  for (const auto& c : clips) free_row = std::max(free_row, c.row + 1);
  const quorvexia::engine::clip::Clip imported = clips[2500];
  published.project.clips = std::make_shared<const std::vector<quorvexia::engine::clip::Clip>>(std::move(clips));
  published.clips = published.project.clips;
  published.selected_clip_id = middle;
  const std::array<double, 2> timings{};
  const qr::ControlContext context{published, timings};
  const auto kind = state.range(0);
  for (auto _ : state) {
    qr::MutationResult result = [&]() -> qr::MutationResult {
      if (kind == 2) return qr::MoveClipMutation(last, first_row, first_column).apply(context);
      if (kind == 3) return qr::ImportClipMutation(imported, free_row, 0).apply(context);
      qr::CreateClipMutation create;
      if (kind == 1) create.cell = quorvexia::engine::clip::GridCell{0, free_row};
      return std::move(create).apply(context);
    }();
    if (!result) state.SkipWithError(result.error().message.c_str());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ClipRequests)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace clip_requests_bench
