// The MIDI paths' costs: one tick's processing of a full pending queue
// against the built-in controller mappings, the reader thread's work per
// message (logging at its default level), and the clock estimate over one
// quarter note of pulses. The show side allocates nothing per event once
// warm; the reader side copies the port name once per record.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/util/log.hpp"
#include "runtime/midi/defaults.hpp"
#include "runtime/midi/processor.hpp"

namespace midi_bench {

namespace qr = quorvexia::runtime;

// No sequencer: the bench feeds the shared records directly.
struct NoSeq final : qr::SeqBackend {
  std::expected<std::unique_ptr<qr::SeqClient>, std::string> open_client(std::string_view) override {
    return std::unexpected(std::string("no sequencer in the bench"));
  }
};

struct NoApply final : qr::ControlApplier {
  void process(const qr::ControlTarget&, bool, float value) override { benchmark::DoNotOptimize(value); }
  std::optional<float> current_value(const qr::ControlTarget&) const override { return 0.5f; }
  std::optional<std::size_t> step_count(const qr::ControlTarget&) const override { return std::nullopt; }
};

// The records are formatted at the default level as always, then dropped
// instead of written to the terminal.
struct QuietLog {
  struct Drop final : quorvexia::engine::log::Output {
    void write(quorvexia::engine::log::Level, std::string_view, std::string_view message) override {
      benchmark::DoNotOptimize(message.size());
    }
  };
  QuietLog() { quorvexia::engine::log::set_output(std::make_shared<Drop>()); }
  ~QuietLog() { quorvexia::engine::log::set_output(nullptr); }
};

std::unique_ptr<qr::MidiProcessor> processor(qr::MidiInputShared::Now now = {}) {
  auto seq = std::make_shared<NoSeq>();
  return std::make_unique<qr::MidiProcessor>(seq, std::move(now));
}

void BM_MidiProcessEvents(benchmark::State& state) {
  const QuietLog quiet;
  auto midi = processor();
  midi->input().mappings = qr::default_midi_config().all_mappings();
  const std::string port = midi->input().mappings.front().first;
  NoApply apply;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 1000; ++i)
      midi->input().shared().record(port, {{0xB0, static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i % 128)}});
    state.ResumeTiming();
    benchmark::DoNotOptimize(midi->process_events(120.0f, apply));
  }
  state.counters["mappings"] = static_cast<double>(midi->input().mappings.size());
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MidiProcessEvents);

void BM_MidiInputCallback(benchmark::State& state) {
  const QuietLog quiet;
  qr::MidiInputShared shared;
  std::vector<qr::MidiEvent> drained;
  drained.reserve(qr::MidiInputShared::kPendingLimit);
  const std::string port = "APC40 mkII:APC40 mkII MIDI 1 24:0";
  std::uint8_t value = 0;
  for (auto _ : state) {
    shared.record(port, {{0xB0, 0x10, value}});
    value = (value + 1) & 0x7F;
    if (value == 0) {
      state.PauseTiming();
      drained.clear();
      shared.take_pending(drained);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MidiInputCallback);

void BM_MidiClockQuarterNote(benchmark::State& state) {
  const QuietLog quiet;
  auto at = quorvexia::dac::Instant{} + std::chrono::seconds(1);
  auto midi = processor([&] { return at; });
  const std::string port = "Leader:Leader 1 20:0";
  midi->set_clock_port_enabled(port, true);
  midi->input().shared().record(port, {{0xFA}});
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 24; ++i) {
      at += std::chrono::microseconds(20833);
      midi->input().shared().record(port, {{0xF8}});
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(midi->process_clock_events());
  }
}
BENCHMARK(BM_MidiClockQuarterNote);

}  // namespace midi_bench
