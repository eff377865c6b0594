// The show's clocks per call: beats and phase of the BPM clock, the timecode
// transport's tick while it chases LTC, the text form of positions both ways,
// and one tick's worth of MTC from two ports through the manager.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "sync/clock/bpm_state.hpp"
#include "sync/clock/internal_timecode.hpp"
#include "sync/clock/timecode_position.hpp"
#include "sync/mtc/mtc.hpp"
#include "testing/alloc_counter.hpp"

namespace {

using namespace std::chrono_literals;
using quorvexia::dac::Instant;
using quorvexia::engine::FrameRate;
namespace sync = quorvexia::sync;

class SteppingClock final : public quorvexia::dac::Clock {
 public:
  Instant now() const override { return Instant(t += 1ms); }
  void sleep(quorvexia::dac::Duration) const override {}
  void yield_now() const override {}
  mutable quorvexia::dac::Duration t = 1h;
};

void BM_BpmTotalBeats(benchmark::State& state) {
  SteppingClock c;
  sync::BpmState bpm(128.0f, c);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bpm.total_beats());
    benchmark::DoNotOptimize(bpm.beat_phase());
  }
}
BENCHMARK(BM_BpmTotalBeats);

void BM_InternalTimecodeChaseTick(benchmark::State& state) {
  Instant now(1h);
  sync::InternalTimecode t(FrameRate::Fps30NonDrop, now);
  t.set_source(quorvexia::engine::TimecodeSource::Smpte);
  std::uint64_t frame = 1000;
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    now += 33ms;
    t.tick_at(now);
    t.set_smpte_position({++frame % 2000000, FrameRate::Fps25});
    t.update_smpte_signal(true, now, 500, false);
    benchmark::DoNotOptimize(t.precise_seconds());
  }
  state.counters["allocs_per_tick"] = benchmark::Counter(
      static_cast<double>(quorvexia::heap::thread_allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InternalTimecodeChaseTick);

void BM_FormatTimecode(benchmark::State& state) {
  std::uint64_t frame = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sync::format_timecode(frame, FrameRate::Fps2997DropFrame));
    frame = (frame + 7919) % 2589408;
  }
}
BENCHMARK(BM_FormatTimecode);

void BM_ParseHmsf(benchmark::State& state) {
  std::vector<std::string> texts;
  for (std::uint64_t f = 0; f < 2589408; f += 25889) texts.push_back(sync::format_timecode(f, FrameRate::Fps2997DropFrame));
  std::size_t i = 0;
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(sync::TimecodePosition::parse_hmsf(texts[i], FrameRate::Fps2997DropFrame));
    if (++i == texts.size()) i = 0;
  }
  state.counters["allocs_per_call"] = benchmark::Counter(
      static_cast<double>(quorvexia::heap::thread_allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ParseHmsf);

// 1,000 quarter frames, 500 from each of two ports, interleaved by cycle.
void BM_MtcProcessEvents(benchmark::State& state) {
  std::vector<sync::MtcEvent> events;
  const Instant t0(1h);
  for (unsigned cycle = 0; cycle < 125; ++cycle) {
    const unsigned f = (2 * cycle) % 24, s = (2 * cycle) / 24;
    const unsigned values[8] = {f & 0xFu, 0, s & 0xFu, (s >> 4) & 3u, 0, 0, 1, 1u << 1};
    for (const char* port : {"desk", "backup"}) {
      for (unsigned piece = 0; piece < 8; ++piece) {
        const std::uint8_t bytes[2] = {0xF1, static_cast<std::uint8_t>((piece << 4) | values[piece])};
        events.push_back({port, t0 + std::chrono::milliseconds(cycle * 80 + piece * 10),
                          *sync::MtcMessage::from_bytes(bytes)});
      }
    }
  }
  sync::MtcManager mgr;
  Instant now = t0;
  benchmark::DoNotOptimize(mgr.process_events(events, now));  // both ports' decoders exist from here on
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    now += 10ms;
    benchmark::DoNotOptimize(mgr.process_events(events, now));
  }
  state.counters["allocs_per_call"] = benchmark::Counter(
      static_cast<double>(quorvexia::heap::thread_allocations() - before), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_MtcProcessEvents);

}  // namespace
