// Read and write throughput of the record layer against a bare parse.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/json/record.hpp"

namespace {

using namespace quorvexia::engine::json;

std::string sample_document(int records) {
  std::string s = "[";
  for (int i = 0; i < records; ++i) {
    if (i) s += ',';
    s += R"({"name":"layer )" + std::to_string(i) +
         R"(","opacity":0.75,"visible":true,"points":[0.1,0.2,0.3,0.4],"id":)" + std::to_string(i) + "}";
  }
  return s + "]";
}

void BM_Parse(benchmark::State& state) {
  const std::string doc = sample_document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto v = parse(doc);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_Parse)->Arg(1000)->Arg(10000);

}  // namespace
