// The show benchmark's whole tick at 16 clips on 8 lasers, with none, half
// and all of the clips drawn per laser: once warm, a tick allocates nothing,
// and every laser is still handed the frame of this tick, never a reused one
// that a reader still holds or that was left from an earlier tick.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/quiet_dacs.hpp"
#include "bench/show_setup.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/tests/bit_hash.hpp"
#include "runtime/output_group/manager.hpp"
#include "testing/alloc_counter.hpp"

namespace show_tick_steady_test {

namespace engine = quorvexia::engine;
namespace runtime = quorvexia::runtime;

constexpr std::uint32_t kClips = 16;
constexpr std::uint32_t kLasers = 8;

std::uint64_t points_hash(const engine::laser::LaserFrame& frame) {
  engine::test::BitHash h;
  h.u64(frame.size());
  for (const engine::LaserPoint& p : *frame.points) {
    h.u64(std::bit_cast<std::uint32_t>(p.x) | std::uint64_t{std::bit_cast<std::uint32_t>(p.y)} << 32);
    h.u64(p.r | std::uint64_t{p.g} << 16 | std::uint64_t{p.b} << 32 | std::uint64_t{p.intensity} << 48);
  }
  return h.h;
}

// Every DAC is connected and takes every frame. When `keep` is set it holds
// each laser's last frame (as a DAC queue does) with the hash it had when it
// was handed over, so a later tick that wrote into it would show.
struct KeepingDacs final : quorvexia::bench::QuietDacs {
  struct Kept {
    engine::laser::LaserFrame frame;
    std::uint64_t hash = 0;
  };
  bool keep = false;
  std::size_t submitted = 0;
  std::map<std::string, Kept, std::less<>> last;

  bool is_connected_by_name(std::string_view) override { return true; }
  bool submit_frame(std::string_view name, engine::laser::LaserFrame frame,
                    const engine::laser_profile::TravelDwells&,
                    const engine::laser_profile::TravelProfile&) override {
    ++submitted;
    if (keep) {
      auto it = last.find(name);
      if (it == last.end()) it = last.emplace(std::string(name), Kept{}).first;
      it->second.hash = points_hash(frame);
      it->second.frame = std::move(frame);
    }
    return true;
  }
};

// The benchmark's clip with a lissajous of its own: no two clips draw the
// same figure.
engine::clip::Clip own_figure_clip(std::uint64_t id, bool laser_dependent) {
  namespace clip = engine::clip;
  clip::Clip c = quorvexia::bench::playing_clip(id, laser_dependent);
  std::vector<clip::Layer> layers;
  clip::Layer lissajous;
  lissajous.id = 1;
  clip::LissajousSettings settings;
  settings.x.cycles = 1.0f + static_cast<float>(id);
  settings.y.cycles = 2.0f;
  settings.x.level = 1.0f;
  settings.y.level = 1.0f;
  clip::SimpleLayerCommon common;
  common.source = clip::SourceConfig(settings);
  lissajous.content = clip::LayerContent(std::move(common));
  layers.push_back(std::move(lissajous));
  if (laser_dependent) {
    clip::Layer graph;
    graph.id = 2;
    graph.content = clip::LayerContent(
        clip::NodeGraphLayer{clip::SimpleLayerCommon{}, quorvexia::bench::mixed_graph(quorvexia::bench::LaserPart::Half)});
    layers.push_back(std::move(graph));
  }
  c.layers = clip::LayerList(std::move(layers));
  return c;
}

struct Show {
  explicit Show(std::uint32_t dependent_percent, bool own_figures = false) {
    auto owned = std::make_unique<KeepingDacs>();
    dacs = owned.get();
    runtime::PipelineServices services;
    services.dacs = std::move(owned);
    const std::uint32_t dependent = kClips * dependent_percent / 100;
    runtime::PipelineConfig config = quorvexia::bench::show_config(kClips, kLasers, dependent);
    if (own_figures)
      for (std::uint32_t i = 0; i < kClips; ++i) config.clips[i] = own_figure_clip(i + 1, i < dependent);
    pipeline = runtime::Pipeline::with_services(std::move(config), std::move(services));
    quorvexia::bench::play_every_group(*pipeline, kClips);
    now = pipeline->last_tick_at;
  }
  void tick() {
    now += std::chrono::microseconds(16667);
    pipeline->services.tick->tick_at(*pipeline, now);
  }

  KeepingDacs* dacs = nullptr;
  std::unique_ptr<runtime::Pipeline> pipeline;
  std::chrono::steady_clock::time_point now;
};

TEST(ShowTickSteady, AllocatesNothingOnceWarm) {
  for (const std::uint32_t dependent_percent : {0u, 50u, 100u}) {
    SCOPED_TRACE(std::to_string(dependent_percent) + " % laser-dependent");
    Show show(dependent_percent);
    for (int i = 0; i < 30; ++i) show.tick();
    for (int i = 0; i < 200; ++i) {
      const std::size_t submitted = show.dacs->submitted;
      const std::size_t before = quorvexia::heap::thread_allocations();
      show.tick();
      const std::size_t made = quorvexia::heap::thread_allocations() - before;
      ASSERT_EQ(show.dacs->submitted - submitted, kLasers) << "tick " << i;
      if (made != 0) {
        ADD_FAILURE() << made << " allocations in steady tick " << i;
        break;
      }
    }
  }
}

// Every laser's frame moves on every tick (the lissajous turns), so each laser must be handed a frame unlike its last one,
// while the DACs hold the frames they were handed: a frame written into
// while a DAC still held it, or one handed out again, would show.
TEST(ShowTickSteady, EveryLaserGetsEachTicksFrameAndHeldFramesStayUntouched) {
  for (const std::uint32_t dependent_percent : {0u, 50u, 100u}) {
    SCOPED_TRACE(std::to_string(dependent_percent) + " % laser-dependent");
    Show show(dependent_percent, true);
    show.dacs->keep = true;
    for (int i = 0; i < 30; ++i) show.tick();
    std::map<std::string, std::uint64_t, std::less<>> previous;
    for (const auto& [name, kept] : show.dacs->last) previous.emplace(name, kept.hash);
    for (int i = 0; i < 60; ++i) {
      std::vector<KeepingDacs::Kept> held;
      for (const auto& [name, kept] : show.dacs->last) held.push_back(kept);
      for (std::uint32_t g = 1; g <= kClips; ++g)
        show.pipeline->output_groups->set_group_clip_with_timeline_opacity(g, (g + i) % kClips + 1, 1.0f);
      show.tick();
      for (const KeepingDacs::Kept& kept : held)
        ASSERT_EQ(points_hash(kept.frame), kept.hash) << "a held frame changed at tick " << i;
      ASSERT_EQ(show.dacs->last.size(), kLasers);
      for (const auto& [name, kept] : show.dacs->last) {
        ASSERT_NE(kept.hash, previous[name]) << name << " was handed its last frame again at tick " << i;
        previous[name] = kept.hash;
      }
    }
  }
}

}  // namespace show_tick_steady_test
