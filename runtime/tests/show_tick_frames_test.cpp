// The show benchmark's whole tick (16 clips, half of them drawn per laser)
// run for 300 ticks at 1, 4 and 16 lasers: every point every DAC was handed,
// hashed bit for bit, must stay exactly what it was. The output path reuses
// its storage from tick to tick; this pins that the reuse never changes a
// single point.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/quiet_dacs.hpp"
#include "bench/show_setup.hpp"
#include "engine/tests/bit_hash.hpp"
#include "runtime/pipeline/config.hpp"

namespace show_tick_frames_test {

namespace engine = quorvexia::engine;
namespace runtime = quorvexia::runtime;

// Every DAC is connected; the frames handed to it are hashed in the order of
// the DAC names within a tick, so the order of the hand-offs does not count.
struct HashingDacs final : quorvexia::bench::QuietDacs {
  std::vector<std::pair<std::string, std::uint64_t>> tick_frames;

  bool is_connected_by_name(std::string_view) override { return true; }
  bool submit_frame(std::string_view name, engine::laser::LaserFrame frame,
                    const engine::laser_profile::TravelDwells&,
                    const engine::laser_profile::TravelProfile&) override {
    engine::test::BitHash h;
    h.u64(frame.pps);
    h.u64(frame.truncated_paths);
    h.u64(frame.unpadded_len ? *frame.unpadded_len + 1 : 0);
    h.u64(frame.size());
    for (const engine::LaserPoint& p : *frame.points) {
      h.u64(std::bit_cast<std::uint32_t>(p.x) | std::uint64_t{std::bit_cast<std::uint32_t>(p.y)} << 32);
      h.u64(p.r | std::uint64_t{p.g} << 16 | std::uint64_t{p.b} << 32 | std::uint64_t{p.intensity} << 48);
    }
    tick_frames.emplace_back(std::string(name), h.h);
    return true;
  }
};

std::uint64_t run_hash(std::uint32_t lasers) {
  constexpr std::uint32_t kClips = 16;
  auto dacs = std::make_unique<HashingDacs>();
  HashingDacs& seen = *dacs;
  runtime::PipelineServices services;
  services.dacs = std::move(dacs);
  auto p = runtime::Pipeline::with_services(quorvexia::bench::show_config(kClips, lasers, kClips / 2),
                                            std::move(services));
  quorvexia::bench::play_every_group(*p, kClips);
  auto now = p->last_tick_at;
  engine::test::BitHash h;
  std::size_t frames = 0;
  for (int tick = 0; tick < 300; ++tick) {
    now += std::chrono::microseconds(16667);
    seen.tick_frames.clear();
    p->services.tick->tick_at(*p, now);
    std::sort(seen.tick_frames.begin(), seen.tick_frames.end());
    h.u64(seen.tick_frames.size());
    for (const auto& [name, frame] : seen.tick_frames) {
      for (char ch : name) h.u64(static_cast<unsigned char>(ch));
      h.u64(frame);
    }
    frames += seen.tick_frames.size();
  }
  EXPECT_GE(frames, 290u * lasers) << "most ticks hand every laser a frame";
  return h.h;
}

TEST(ShowTickFrames, BitIdenticalOver300Ticks) {
  const struct {
    std::uint32_t lasers;
    std::uint64_t hash;
  } cases[] = {{1, 0x599ae2fbb7d6e479ULL}, {4, 0xad699d5c7b26fe80ULL}, {16, 0xc775749199fac776ULL}};
  for (const auto& c : cases) {
    const std::uint64_t got = run_hash(c.lasers);
    EXPECT_EQ(got, c.hash) << c.lasers << " lasers: 0x" << std::hex << got;
  }
}

}  // namespace show_tick_frames_test
