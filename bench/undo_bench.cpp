// Undo capture and clip command handling on the show thread: the time and
// heap bytes one recorded step costs for a clip of 1, 10 and 100 layers
// (a move, which shares the layers, and a parameter change, which copies
// the changed layer list and scans for the changed parameter), and the cost
// of each clip command family on a show of 1,000 clips and 8 output groups.
#include <benchmark/benchmark.h>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/write.hpp"
#include "quiet_dacs.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/undo/history.hpp"
#include "testing/alloc_counter.hpp"

namespace undo_bench {

namespace rt = quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
using C = rt::ClipCommand;


clip::Clip clip_of(std::size_t layers, std::uint64_t row, std::uint64_t column) {
  auto c = std::move(*clip::Clip::new_at_column(column));
  c.row = row;
  for (std::size_t i = 1; i < layers; ++i)
    c.layers.make_mut().push_back(std::move(*clip::Layer::make_default()));
  return c;
}

// A show of `clips` one-layer clips on an 8-column grid, the first with
// `layers` layers, and 8 output groups.
std::unique_ptr<rt::Pipeline> show_of(std::size_t clips, std::size_t layers) {
  rt::PipelineConfig config;
  for (std::size_t i = 0; i < clips; ++i) config.clips.push_back(clip_of(i == 0 ? layers : 1, i / 8, i % 8));
  auto p = quorvexia::bench::quiet_show(std::move(config));
  for (int g = 0; g < 8; ++g) p->output_groups->add_group();
  return p;
}

void report(benchmark::State& state, std::size_t allocations, std::size_t bytes) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["allocs_per_op"] = benchmark::Counter(static_cast<double>(allocations) / n);
  state.counters["bytes_per_op"] = benchmark::Counter(static_cast<double>(bytes) / n);
}

// One GUI move recorded and closed per iteration.
void BM_UndoCaptureMove(benchmark::State& state) {
  auto p = show_of(16, static_cast<std::size_t>(state.range(0)));
  const std::uint64_t id = p->clips[0].id;
  auto& handlers = *p->services.handlers;
  std::uint64_t row = 100;
  const std::size_t allocs = quorvexia::heap::thread_allocations();
  const std::size_t bytes = quorvexia::heap::thread_allocated_bytes();
  for (auto _ : state) {
    handlers.handle_clip_command(*p, C{C::MoveClip{id, row++, 0}}, std::nullopt);
    p->undo_history->finalize_open();
  }
  report(state, quorvexia::heap::thread_allocations() - allocs,
         quorvexia::heap::thread_allocated_bytes() - bytes);
}
BENCHMARK(BM_UndoCaptureMove)->Arg(1)->Arg(10)->Arg(100);

// One GUI replacement that changes a parameter of every layer, recorded
// with its change detail and closed per iteration.
void BM_UndoCaptureParameterEdit(benchmark::State& state) {
  auto p = show_of(16, static_cast<std::size_t>(state.range(0)));
  const std::uint64_t id = p->clips[0].id;
  auto& handlers = *p->services.handlers;
  const auto target =
      clip::WriteTarget::component(clip::ComponentOwner::Color, clip::ParameterType::ColorHue);
  float hue = 0.0f;
  std::size_t allocs = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clip::Clip edited = *p->find_clip(id);
    hue = hue > 0.5f ? 0.0f : hue + 0.01f;
    clip::write_param(edited, clip::LayerScope::all(), target, hue);
    const std::size_t a0 = quorvexia::heap::thread_allocations();
    const std::size_t b0 = quorvexia::heap::thread_allocated_bytes();
    state.ResumeTiming();
    handlers.handle_clip_command(*p, C{C::ReplaceClip{std::move(edited), 0}}, std::nullopt);
    p->undo_history->finalize_open();
    allocs += quorvexia::heap::thread_allocations() - a0;
    bytes += quorvexia::heap::thread_allocated_bytes() - b0;
  }
  report(state, allocs, bytes);
}
BENCHMARK(BM_UndoCaptureParameterEdit)->Arg(1)->Arg(10)->Arg(100);

// Handling cost per clip command family on 1,000 clips: each iteration
// runs one command and the one that takes it back.
void BM_ClipCommandFamily(benchmark::State& state) {
  auto p = show_of(1000, 1);
  auto& h = *p->services.handlers;
  const std::uint64_t a = p->clips[500].id;
  const std::uint64_t b = p->clips[501].id;
  const auto family = state.range(0);
  if (family == 4) {
    h.handle_clip_command(*p, C{C::MoveClip{a, 500, 0}}, std::nullopt);
    p->undo_history->finalize_open();
  }
  for (auto _ : state) {
    switch (family) {
      case 0:  // clip: a swap and back
        h.dispatch_clip_command(*p, C{C::MoveClip{a, 62, 5}});
        h.dispatch_clip_command(*p, C{C::MoveClip{a, 62, 4}});
        break;
      case 1: {  // layer: add and delete
        h.dispatch_clip_command(*p, C{C::AddLayer{b, clip::InputMode::Shape, clip::LayerType::Simple}});
        const auto added = p->find_clip(b)->layers.get().back().id;
        h.dispatch_clip_command(*p, C{C::DeleteLayer{b, added}});
        break;
      }
      case 2:  // grid: select two cells
        h.dispatch_clip_command(*p, C{C::SelectPosition{10, 1}});
        h.dispatch_clip_command(*p, C{C::SelectPosition{10, 2}});
        break;
      case 3:  // GUI clip commands with undo capture
        h.handle_clip_command(*p, C{C::MoveClip{a, 200, 0}}, std::nullopt);
        h.handle_clip_command(*p, C{C::MoveClip{a, 62, 4}}, std::nullopt);
        p->undo_history->finalize_open();
        break;
      case 4:  // undo and redo of a move
        h.dispatch_clip_command(*p, C{C::Variant{C::Undo{}}});
        h.dispatch_clip_command(*p, C{C::Variant{C::Redo{}}});
        break;
    }
  }
}
BENCHMARK(BM_ClipCommandFamily)
    ->ArgName("family")
    ->Arg(0)   // clip
    ->Arg(1)   // layer
    ->Arg(2)   // grid selection
    ->Arg(3)   // captured for undo
    ->Arg(4);  // undo and redo

}  // namespace undo_bench
