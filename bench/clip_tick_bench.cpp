// One playing clip per show tick: a clip of four layers (a star preset with
// three modulators and six routings, the 30-node mixed graph, a circle mask
// and a lissajous) ticked once and then drawn for 1, 4 and 16 lasers. The
// counter "allocs_per_tick" is the heap allocations of one steady tick,
// "segments" the frame segments drawn over all lasers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "bench/mixed_graph.hpp"
#include "bench/preset_layer.hpp"
#include "engine/clip/lissajous.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/model/layer_content.hpp"
#include "engine/clip_handler/clip.hpp"
#include "engine/clip_handler/eval_sources.hpp"
#include "engine/clip_handler/tick_context.hpp"
#include "testing/alloc_counter.hpp"

namespace clip_tick_bench {

namespace eng = quorvexia::engine;
namespace ch = quorvexia::engine::clip_handler;

eng::clip::Clip four_layer_clip() {
  auto made = eng::clip::Clip::make_default();
  eng::clip::Clip c = std::move(*made);
  const auto star = eng::bench::modulated_star_layer();
  c.modulation = star.modulation;

  std::vector<eng::clip::Layer> layers;
  eng::clip::Layer preset;
  preset.id = eng::bench::PresetLayer::kLayerId;
  preset.content = eng::clip::LayerContent(star.common);
  layers.push_back(std::move(preset));

  eng::clip::Layer graph;
  graph.id = 8;
  graph.content = eng::clip::LayerContent(
      eng::clip::NodeGraphLayer{eng::clip::SimpleLayerCommon{}, quorvexia::bench::mixed_graph()});
  layers.push_back(std::move(graph));

  eng::clip::Layer mask;
  mask.id = 9;
  eng::clip::MaskLayer m;
  m.mask_mode = eng::clip::MaskMode::KeepInside;
  mask.content = eng::clip::LayerContent(std::move(m));
  layers.push_back(std::move(mask));

  eng::clip::Layer lissajous;
  lissajous.id = 10;
  eng::clip::SimpleLayerCommon common;
  common.source = eng::clip::SourceConfig(eng::clip::LissajousSettings{});
  lissajous.content = eng::clip::LayerContent(std::move(common));
  layers.push_back(std::move(lissajous));

  c.layers = eng::clip::LayerList(std::move(layers));
  return c;
}

void BM_ClipTick(benchmark::State& state) {
  const auto lasers = static_cast<std::uint32_t>(state.range(0));
  auto handler = ch::ClipHandler::make(four_layer_clip());
  ch::TickContext ctx;
  ctx.tick_rate = 60.0f;
  std::vector<ch::LaserContext> members;
  for (std::uint32_t i = 0; i < lasers; ++i) members.push_back(ch::LaserContext::member(i, lasers));
  std::uint64_t tick = 0;
  std::size_t last_points = 0;
  auto one_tick = [&] {
    ctx.time = static_cast<double>(tick) / 60.0;
    ctx.beats = ctx.time * 2.0;
    ++tick;
    handler.process_tick(ctx);
    std::size_t points = 0;
    for (const auto& laser : members) {
      auto frame = handler.evaluate_for_laser(laser, *ctx.audio, *ctx.spectra);
      if (frame) points += frame->size();
    }
    last_points = points;
    benchmark::DoNotOptimize(points);
  };
  for (int i = 0; i < 10; ++i) one_tick();  // warm the evaluators and caches
  std::size_t allocations = 0;
  std::int64_t ticks = 0;
  for (auto _ : state) {
    const std::size_t before = quorvexia::heap::thread_allocations();
    one_tick();
    allocations += quorvexia::heap::thread_allocations() - before;
    ++ticks;
  }
  // Segments drawn over all lasers, so an empty drawing shows.
  state.counters["segments"] = static_cast<double>(last_points);
  state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}
BENCHMARK(BM_ClipTick)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace clip_tick_bench
