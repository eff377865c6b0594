// The reading-speed figure of the record layer: reading a text into records
// against a bare parse of the same bytes, measured turn about in one loop so
// both see the same machine load. Reports `ratio` (parse time over read
// time, the fastest pass of each) and `allocs_per_read`.
#pragma once

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

#include "testing/alloc_counter.hpp"

namespace quorvexia::bench {

template <class ReadFn>
void measure_parse_ratio(benchmark::State& state, const std::string& doc, ReadFn read) {
  using Clock = std::chrono::steady_clock;
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(doc);
  double fastest_parse = std::numeric_limits<double>::max();
  double fastest_read = std::numeric_limits<double>::max();
  std::size_t allocations = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto parsed = parser.parse(padded);
    benchmark::DoNotOptimize(parsed.error());
    const auto t1 = Clock::now();
    const std::size_t before = heap::thread_allocations();
    read(doc);
    allocations += heap::thread_allocations() - before;
    const auto t2 = Clock::now();
    fastest_parse = std::min(fastest_parse, std::chrono::duration<double>(t1 - t0).count());
    fastest_read = std::min(fastest_read, std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["ratio"] = fastest_parse / fastest_read;
  state.counters["allocs_per_read"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

}  // namespace quorvexia::bench
