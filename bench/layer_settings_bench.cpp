// Per-tick costs of the layer source settings: crossings of segments with
// mask outlines (per segment), and the flat form of one simple layer's
// settings written and read.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/clip/mask.hpp"
#include "engine/clip/simple_layer_flat.hpp"
#include "engine/json/record.hpp"

namespace {

namespace qc = quorvexia::engine::clip;

struct Segment {
  float ax, ay, bx, by;
};

// 1,000 segments of a star pattern crossing the centre region, so most of
// them cross each outline twice.
std::vector<Segment> sample_segments() {
  std::vector<Segment> out;
  out.reserve(1000);
  for (int i = 0; i < 1000; ++i) {
    const float a = static_cast<float>(i) * 0.0062831853f;
    const float off = 0.3f * std::sin(static_cast<float>(i) * 0.37f);
    out.push_back({std::cos(a) + off, std::sin(a), -std::cos(a) + off, -std::sin(a) * 0.8f});
  }
  return out;
}

// 1,000 short segments spread over the whole frame, as a drawn frame's
// points are: most of them do not reach the outline.
std::vector<Segment> spread_segments() {
  std::vector<Segment> out;
  out.reserve(1000);
  for (int i = 0; i < 1000; ++i) {
    const float x = std::sin(static_cast<float>(i) * 1.7f);
    const float y = std::cos(static_cast<float>(i) * 2.3f);
    out.push_back(
        {x, y, x + 0.05f * std::cos(static_cast<float>(i)), y + 0.05f * std::sin(static_cast<float>(i))});
  }
  return out;
}

void crossings(benchmark::State& state, const qc::MaskShape& shape,
               const std::vector<Segment>& segs = sample_segments()) {
  std::vector<float> out;
  out.reserve(64);
  std::size_t found = 0;
  for (auto _ : state) {
    for (const Segment& s : segs) {
      shape.boundary_crossings_into(s.ax, s.ay, s.bx, s.by, out);
      found += out.size();
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * segs.size()));
  state.counters["ns_per_segment"] = benchmark::Counter(
      static_cast<double>(state.iterations() * segs.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

void BM_MaskCrossingsCircle(benchmark::State& state) {
  crossings(state, qc::MaskShape{qc::MaskCircle{0.1f, 0, 0.5f}});
}
void BM_MaskCrossingsEllipse(benchmark::State& state) {
  crossings(state, qc::MaskShape{qc::MaskEllipse{0.1f, 0, 0.6f, 0.3f, 0.4f}});
}
void BM_MaskCrossingsRoundedRect(benchmark::State& state) {
  crossings(state, qc::MaskShape{qc::MaskRect{0.1f, 0, 0.5f, 0.3f, 0.4f, 0.1f}});
}
void BM_MaskCrossingsRoundedRectSpread(benchmark::State& state) {
  crossings(state, qc::MaskShape{qc::MaskRect{0.1f, 0, 0.5f, 0.3f, 0.4f, 0.1f}}, spread_segments());
}
BENCHMARK(BM_MaskCrossingsCircle);
BENCHMARK(BM_MaskCrossingsRoundedRectSpread);
BENCHMARK(BM_MaskCrossingsEllipse);
BENCHMARK(BM_MaskCrossingsRoundedRect);

// A text layer with a non-default dotter and camera: its flat form holds
// every nested record.
qc::SimpleLayerCommon sample_layer() {
  qc::SimpleLayerCommon s;
  s.set_input_mode(qc::InputMode::Text);
  s.source.get_if<qc::TextSettings>()->text = "QUORVEXIA";
  s.source.get_if<qc::TextSettings>()->font_path = "Sans";
  s.dotter.enabled = true;
  s.camera.pan = 12.5f;
  s.color = qc::LayerColor::hsv(200, 0.8f, 1.0f);
  return s;
}

namespace qj = quorvexia::engine::json;

// Record -> flat -> value tree -> text, as a project save does it.
void BM_SimpleLayerFlatWrite(benchmark::State& state) {
  const qc::SimpleLayerCommon layer = sample_layer();
  std::size_t bytes = 0;
  for (auto _ : state) {
    qj::TreeWriter w;
    w.set_persistent(true);
    write_json(w, layer);
    const std::string text = qj::to_text(w.take());
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimpleLayerFlatWrite)->Unit(benchmark::kMicrosecond);

// Text -> parsed content -> flat -> record, as a project load does it.
void BM_SimpleLayerFlatRead(benchmark::State& state) {
  const std::string text = qj::to_text(qj::to_json_tree(sample_layer()));
  for (auto _ : state) {
    auto parsed = qj::parse(text);
    auto layer = qj::from_buffered<qc::SimpleLayerCommon>(*parsed);
    benchmark::DoNotOptimize(layer);
  }
}
BENCHMARK(BM_SimpleLayerFlatRead)->Unit(benchmark::kMicrosecond);

}  // namespace
