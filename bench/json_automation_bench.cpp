// Reading and writing a 1 MB document of automation lanes through the record
// layer, against a bare parse of the same bytes.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "bench/parse_ratio.hpp"
#include "engine/json/record.hpp"
#include "engine/show/automation.hpp"
#include "testing/alloc_counter.hpp"

namespace {

namespace qj = quorvexia::engine::json;
using quorvexia::engine::AutomationKeyframe;
using quorvexia::engine::AutomationLane;
using quorvexia::engine::AutomationTarget;
using quorvexia::engine::CurveType;

// Lanes of 200 keyframes each, every fourth lane a colour lane, until the
// compact text reaches `bytes`.
std::vector<AutomationLane> sample_lanes(std::size_t bytes) {
  std::vector<AutomationLane> lanes;
  std::size_t size = 0;
  for (std::uint64_t l = 0; size < bytes; ++l) {
    AutomationLane lane;
    lane.id = l;
    AutomationTarget::OutputGroupFxControl fx;
    fx.output_group_id = static_cast<std::uint32_t>(l % 4);
    fx.effect_id = "effect-" + std::to_string(l);
    fx.control_key = "amount";
    lane.target.target = fx;
    for (std::uint64_t k = 0; k < 200; ++k) {
      AutomationKeyframe key;
      key.id = k + 1;
      key.frame = k * 12;
      key.value = static_cast<float>(k % 17) / 16.0f;
      key.curve = k % 3 == 0 ? CurveType::Linear : CurveType::SineInOut;
      if (l % 4 == 0) key.color = {0.25f, 0.5f, static_cast<float>(k % 5) / 4.0f};
      lane.keyframes.push_back(key);
    }
    lane.next_keyframe_id = 201;
    size += qj::to_json_text(lane).size() + 1;
    lanes.push_back(std::move(lane));
  }
  return lanes;
}

const std::string& automation_text() {
  static const std::string text = qj::to_json_text(sample_lanes(1 << 20));
  return text;
}

void BM_SimdjsonParseOnlyAutomation(benchmark::State& state) {
  const std::string& doc = automation_text();
  simdjson::dom::parser parser;
  simdjson::padded_string padded(doc);
  for (auto _ : state) {
    auto result = parser.parse(padded);
    benchmark::DoNotOptimize(result.error());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_SimdjsonParseOnlyAutomation);

void BM_ReadAutomationFromText(benchmark::State& state) {
  const std::string& doc = automation_text();
  const std::size_t allocations = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    auto lanes = qj::from_text<std::vector<AutomationLane>>(doc);
    benchmark::DoNotOptimize(lanes);
  }
  state.counters["allocs_per_read"] =
      static_cast<double>(quorvexia::heap::thread_allocations() - allocations) /
      static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReadAutomationFromText);

void BM_ReadAutomationParseRatio(benchmark::State& state) {
  quorvexia::bench::measure_parse_ratio(state, automation_text(), [](const std::string& text) {
    auto lanes = qj::from_text<std::vector<AutomationLane>>(text);
    benchmark::DoNotOptimize(lanes);
  });
}
BENCHMARK(BM_ReadAutomationParseRatio);

void BM_WriteAutomationText(benchmark::State& state) {
  const auto lanes = sample_lanes(1 << 20);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = qj::to_json_text(lanes);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteAutomationText);

}  // namespace
