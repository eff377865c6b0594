// Node-graph requests on the host thread: the whole node-kind catalogue in
// both views and a search, built per request as the route does; and a
// set-graph request of 200 nodes (validation, the fonts of its Text nodes
// and the check on a copy of the clip).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/fonts.hpp"
#include "engine/graph/kinds/media.hpp"
#include "runtime/control/dispatch/node_catalog.hpp"
#include "runtime/control/dispatch/node_graph.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace node_graph_requests_bench {

namespace qr = quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;

void BM_NodeCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    auto compact = qr::node_catalog::node_kind_catalogue(std::nullopt, std::nullopt, true);
    auto full = qr::node_catalog::node_kind_catalogue(std::nullopt, std::nullopt, false);
    auto search = qr::node_catalog::node_kind_catalogue(std::nullopt, "circle", true);
    benchmark::DoNotOptimize(compact);
    benchmark::DoNotOptimize(full);
    benchmark::DoNotOptimize(search);
  }
}
BENCHMARK(BM_NodeCatalogue)->Unit(benchmark::kMicrosecond);

// 199 Text nodes, every other one naming the default font by file name
// (the rest without a font), and the Output node.
graph::NodeGraph big_graph() {
  graph::NodeList nodes;
  for (std::uint64_t id = 0; id < 199; ++id) {
    graph::kinds::Text text;
    if (id % 2 == 1) {
      text.settings.emplace();
      text.settings->font_path = "HersheySans1.svg";
    }
    nodes.push_back(graph::NodeSpec::defaults_for(std::move(text), id, {static_cast<float>(id), 0.0f}));
  }
  nodes.push_back(graph::NodeSpec::defaults_for(graph::kinds::Output{}, 199, {0.0f, 0.0f}));
  return graph::NodeGraph(std::move(nodes), 199);
}

// The font folders searched as the program searches its own, here a
// scratch folder holding assets/fonts/HersheySans1.svg (the checkout ships
// no font files).
class ScratchFonts final : public qr::text_fonts::FontSource {
 public:
  ScratchFonts() {
    base_ = std::filesystem::temp_directory_path() / ("quorvexia-bench-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base_ / "assets" / "fonts");
    std::ofstream(base_ / "assets" / "fonts" / "HersheySans1.svg") << "<svg/>";
  }
  ~ScratchFonts() override {
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }
  std::vector<qr::text_fonts::FontEntry> bundled_fonts() const override { return {}; }
  std::shared_ptr<const std::vector<qr::text_fonts::FontEntry>> os_fonts() const override { return nullptr; }
  std::optional<std::string> default_font_path() const override { return resolve_font_path("HersheySans1.svg"); }
  std::optional<std::string> resolve_font_path(const std::string& name) const override {
    const std::filesystem::path bases[] = {base_};
    return quorvexia::engine::assets::resolve_font_path_under(name, bases);
  }

 private:
  std::filesystem::path base_;
};

void BM_SetGraph(benchmark::State& state) {
  const auto fonts = std::make_shared<const ScratchFonts>();
  qr::PipelineState published = qr::PipelineState::make_default();
  clip::Clip c = *clip::Clip::make_default();
  c.id = 1;
  clip::Layer layer;
  layer.id = 5;
  layer.content =
      clip::LayerContent(clip::NodeGraphLayer{clip::SimpleLayerCommon{}, graph::NodeGraph::default_graph()});
  c.layers = clip::LayerList({layer});
  published.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector<clip::Clip>{c});
  const std::array<double, 2> timings{};
  const graph::NodeGraph g = big_graph();
  for (auto _ : state) {
    qr::node_graph::SetGraphMutation m;
    m.at = qr::node_graph::Address{1, 5};
    m.graph = g;
    m.fonts = fonts;
    auto outcome = std::move(m).apply(qr::ControlContext{published, timings});
    if (!outcome) {
      state.SkipWithError(outcome.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_SetGraph)->Unit(benchmark::kMicrosecond);

}  // namespace node_graph_requests_bench
