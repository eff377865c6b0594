// Reading a clip handed over in its stored JSON form, with 1 and 8 sparse
// layers (each content gives only its kind and one setting), and the list
// of dropped keys. Completing a sparse content reads the layer template once
// per missing key; the "probes" counter reports those reads per clip.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/clip/model/layer.hpp"
#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/native_clip.hpp"

namespace native_clip_bench {

namespace json = quorvexia::engine::json;
namespace clip = quorvexia::engine::clip;

// The keys the completion walks that the content lacks: one template read
// each.
std::size_t missing_keys(const json::Value& target, const json::Value& defaults, bool top) {
  const auto* given = defaults.object();
  if (!given || !target.object()) return 0;
  std::size_t count = 0;
  for (const auto& m : *given) {
    const json::Value* present = target.find(m.key);
    if (!present) {
      ++count;
    } else if (!(top && m.key == "graph")) {
      count += missing_keys(*present, m.value, false);
    }
  }
  return count;
}

json::Value sparse_clip(std::int64_t layers) {
  static constexpr const char* kModes[] = {"Shape", "Text", "Lissajous", "Draw"};
  json::Array list;
  for (std::int64_t i = 0; i < layers; ++i) {
    json::Object content{{"mode", json::Value("simple")},
                         {"input_mode", json::Value(kModes[i % 4])},
                         {"color_override", json::Value(true)}};
    list.push_back(json::Value(json::Object{{"name", json::Value("Layer " + std::to_string(i + 1))},
                                            {"content", json::Value(std::move(content))}}));
  }
  return json::to_tree(
      json::Value(json::Object{{"layers", json::Value(std::move(list))}, {"name", json::Value("dropped")}}));
}

void BM_ParseNativeClip(benchmark::State& state) {
  const json::Value value = sparse_clip(state.range(0));
  std::size_t probes = 0;
  for (const auto& layer : *value.find("layers")->array()) {
    const json::Value& content = *layer.find("content");
    auto made =
        clip::Layer::new_simple("", json::from_tree<clip::InputMode>(*content.find("input_mode")).value());
    json::TreeWriter w;
    write_json(w, made->content);
    probes += missing_keys(content, w.take(), true);
  }
  for (auto _ : state) {
    auto parsed = quorvexia::runtime::parse_native_clip(value);
    if (!parsed || parsed->ignored_fields.size() != 1) state.SkipWithError("clip did not parse as expected");
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["probes"] = static_cast<double>(probes);
}
BENCHMARK(BM_ParseNativeClip)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace native_clip_bench
