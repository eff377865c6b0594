// Read and write throughput of the record layer against a bare parse of the
// same bytes, so the layer's own cost shows as a ratio.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "bench/parse_ratio.hpp"
#include "engine/json/record.hpp"
#include "testing/alloc_counter.hpp"

namespace {

struct BenchLayer {
  std::string name;
  float opacity = 1.0f;
  bool visible = true;
  std::vector<float> points;
  std::uint64_t id = 0;
};

}  // namespace

namespace quorvexia::engine::json {
const auto kBenchLayer =
    record<BenchLayer>("BenchLayer", field("name", &BenchLayer::name), field("opacity", &BenchLayer::opacity),
                       field("visible", &BenchLayer::visible), field("points", &BenchLayer::points),
                       field("id", &BenchLayer::id));
Status read_json(Reader& r, Node v, BenchLayer& out) { return read_record(r, v, out, kBenchLayer); }
void write_json(Writer& w, const BenchLayer& x) { write_record(w, x, kBenchLayer); }
}  // namespace quorvexia::engine::json

namespace {

namespace qj = quorvexia::engine::json;

std::vector<BenchLayer> sample_layers(int count) {
  std::vector<BenchLayer> layers;
  for (int i = 0; i < count; ++i)
    layers.push_back(
        {"layer " + std::to_string(i), 0.75f, i % 2 == 0, {0.1f, 0.2f, 0.3f, 0.4f}, std::uint64_t(i)});
  return layers;
}

void BM_SimdjsonParseOnly(benchmark::State& state) {
  const std::string doc = qj::to_json_text(sample_layers(static_cast<int>(state.range(0))));
  simdjson::dom::parser parser;
  simdjson::padded_string padded(doc);
  for (auto _ : state) {
    auto result = parser.parse(padded);
    benchmark::DoNotOptimize(result.error());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_SimdjsonParseOnly)->Arg(1000)->Arg(10000);

void BM_ParseToValue(benchmark::State& state) {
  const std::string doc = qj::to_json_text(sample_layers(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto v = qj::parse(doc);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ParseToValue)->Arg(1000)->Arg(10000);

void BM_ReadRecordsFromText(benchmark::State& state) {
  const std::string doc = qj::to_json_text(sample_layers(static_cast<int>(state.range(0))));
  const std::size_t allocations = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    auto layers = qj::from_text<std::vector<BenchLayer>>(doc);
    benchmark::DoNotOptimize(layers);
  }
  state.counters["allocs_per_read"] =
      static_cast<double>(quorvexia::heap::thread_allocations() - allocations) /
      static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReadRecordsFromText)->Arg(1000)->Arg(10000);

// Reading against parsing, turn about (see parse_ratio.hpp): the goal is a
// ratio of at least 0.25.
void BM_ReadRecordsParseRatio(benchmark::State& state) {
  const std::string doc = qj::to_json_text(sample_layers(static_cast<int>(state.range(0))));
  quorvexia::bench::measure_parse_ratio(state, doc, [](const std::string& text) {
    auto layers = qj::from_text<std::vector<BenchLayer>>(text);
    benchmark::DoNotOptimize(layers);
  });
}
BENCHMARK(BM_ReadRecordsParseRatio)->Arg(1000)->Arg(10000);

void BM_WriteRecordsText(benchmark::State& state) {
  const auto layers = sample_layers(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = qj::to_json_text(layers);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteRecordsText)->Arg(1000)->Arg(10000);

void BM_WriteRecordsTree(benchmark::State& state) {
  const auto layers = sample_layers(static_cast<int>(state.range(0)));
  const std::size_t bytes = qj::to_json_text(layers).size();
  for (auto _ : state) {
    auto tree = qj::to_json_tree(layers);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteRecordsTree)->Arg(1000)->Arg(10000);

}  // namespace
