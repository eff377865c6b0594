// The configuration set: the periodic save with nothing and with one dirty
// prefs.json, and the MIDI record's built-in defaults (parsed on every call)
// merged after loading, stripped and written before saving, and flattened.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "app/prefs/all_configs.hpp"
#include "engine/json/record.hpp"
#include "engine/util/log.hpp"
#include "runtime/prefs/midi_config.hpp"
#include "testing/alloc_counter.hpp"

namespace config_set_bench {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorvexia::app::AllConfigs;
using quorvexia::app::ConfigClock;
using quorvexia::runtime::MidiConfig;

// A fresh folder, removed when the benchmark ends.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("quorvexia-config-bench-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

void BM_SaveAllDirtyNothingDirty(benchmark::State& state) {
  quorvexia::engine::log::set_filter("off");
  Folder folder;
  AllConfigs configs = AllConfigs::load_from(folder.path).configs;
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    configs.save_all_dirty();
    benchmark::ClobberMemory();
  }
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SaveAllDirtyNothingDirty);

void BM_SaveAllDirtyOnePrefsFile(benchmark::State& state) {
  quorvexia::engine::log::set_filter("off");
  Folder folder;
  AllConfigs configs = AllConfigs::load_from(folder.path).configs;
  ConfigClock::time_point now{};
  for (auto _ : state) {
    configs.prefs.value.session_count += 1;
    configs.prefs.dirty = true;
    configs.save_all_dirty(now);  // starts the wait
    now += 500ms;
    configs.save_all_dirty(now);  // writes
  }
}
BENCHMARK(BM_SaveAllDirtyOnePrefsFile)->Unit(benchmark::kMillisecond);

void BM_MidiDefaults(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MidiConfig::defaults());
}
BENCHMARK(BM_MidiDefaults)->Unit(benchmark::kMicrosecond);

void BM_MidiReadEmptyThenMergeDefaults(benchmark::State& state) {
  for (auto _ : state) {
    auto config = quorvexia::engine::json::from_text<MidiConfig>("{}");
    config->merge_defaults();
    benchmark::DoNotOptimize(config);
  }
}
BENCHMARK(BM_MidiReadEmptyThenMergeDefaults)->Unit(benchmark::kMicrosecond);

void BM_MidiStripDefaultsAndWrite(benchmark::State& state) {
  const MidiConfig defaults = MidiConfig::defaults();
  for (auto _ : state) {
    MidiConfig config = defaults;
    config.strip_defaults();
    benchmark::DoNotOptimize(quorvexia::engine::json::to_file_text(config));
  }
}
BENCHMARK(BM_MidiStripDefaultsAndWrite)->Unit(benchmark::kMicrosecond);

void BM_MidiAllMappingsOfDefaults(benchmark::State& state) {
  const MidiConfig defaults = MidiConfig::defaults();
  for (auto _ : state) benchmark::DoNotOptimize(defaults.all_mappings());
}
BENCHMARK(BM_MidiAllMappingsOfDefaults)->Unit(benchmark::kMicrosecond);

}  // namespace config_set_bench
