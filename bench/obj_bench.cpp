// Cost of drawing an OBJ mesh as line art for one show tick: a bumpy torus of
// about 1k, 10k and 100k faces, under a camera that turns a little every
// tick, with back-face culling and with hidden-line removal.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/input/obj/mesh.hpp"
#include "engine/input/obj/reader.hpp"
#include "engine/input/obj/sampler.hpp"

namespace {

using namespace quorvexia::engine;
using namespace quorvexia::engine::input;

// A torus of nu × nv quads (2 nu nv triangles) with a ripple, so that it has
// silhouettes, creases and curvature everywhere.
obj::ObjContent torus(int nu, int nv, bool hidden_line) {
  std::vector<float> pos;
  std::vector<std::uint32_t> idx;
  const float two_pi = 2.0f * std::numbers::pi_v<float>;
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      const float u = two_pi * static_cast<float>(i) / static_cast<float>(nu);
      const float v = two_pi * static_cast<float>(j) / static_cast<float>(nv);
      const float r = 0.4f + 0.05f * std::sin(5.0f * u) * std::cos(3.0f * v);
      pos.insert(pos.end(), {(1.0f + r * std::cos(v)) * std::cos(u), r * std::sin(v),
                             (1.0f + r * std::cos(v)) * std::sin(u)});
    }
  }
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>((i % nu) * nv + (j % nv)); };
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      idx.insert(idx.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      idx.insert(idx.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  obj::ObjSettings settings;
  settings.visibility_mode =
      hidden_line ? clip::ObjVisibilityMode::HiddenLine : clip::ObjVisibilityMode::BackfaceCull;
  return *obj::build_obj_content(std::move(pos), idx, settings);
}

void BM_ObjSampleTick(benchmark::State& state) {
  const int faces_k = static_cast<int>(state.range(0));
  const bool hidden = state.range(1) != 0;
  const int nu = faces_k == 1 ? 25 : faces_k == 10 ? 100 : 250;
  const int nv = faces_k == 1 ? 20 : faces_k == 10 ? 50 : 200;
  const obj::ObjContent mesh = torus(nu, nv, hidden);
  float pan = 0.0f;
  std::size_t points = 0;
  for (auto _ : state) {
    pan += 0.7f;  // a moving camera: every tick samples anew
    const PathFrame frame = obj::sample_to_path_frame(mesh, clip::ResolutionSetting::High,
                                                      obj::make_view(pan, 25.0f, 0.0f, 0, 0, 0));
    benchmark::DoNotOptimize(frame.data());
    points = 0;
    for (const Stroke& s : frame) points += s.points.size();
  }
  state.SetLabel(std::to_string(mesh.faces.size()) + " faces, " + (hidden ? "HiddenLine" : "BackfaceCull") +
                 ", " + std::to_string(points) + " points");
}
BENCHMARK(BM_ObjSampleTick)->ArgsProduct({{1, 10, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

// An OBJ file of one "l" element through n vertices on a wobbling spiral,
// read and drawn hidden-line with suggestive contours, as a file from the
// outside would be.
obj::ObjContent long_line(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) * 0.01f;
    text += "v " + std::to_string(std::cos(t) * (1.0f + 0.2f * std::sin(7.0f * t))) + " " +
            std::to_string(std::sin(t)) + " " + std::to_string(0.001f * static_cast<float>(i)) + "\n";
  }
  text += "l";
  for (int i = 1; i <= n; ++i) text += " " + std::to_string(i);
  text += "\n";
  const auto meshes = obj::read_obj(text);
  obj::ObjSettings settings;
  settings.visibility_mode = clip::ObjVisibilityMode::HiddenLine;
  settings.suggestive_contours = true;
  return *obj::build_obj_content(meshes->front().positions, meshes->front().indices, settings);
}

void BM_ObjLongLine(benchmark::State& state) {
  const obj::ObjContent mesh = long_line(static_cast<int>(state.range(0)));
  const obj::View view = obj::make_view(20.0f, 25.0f, 0.0f, 0, 0, 0);
  std::size_t points = 0;
  for (auto _ : state) {
    const PathFrame frame = obj::sample_to_path_frame(mesh, clip::ResolutionSetting::High, view);
    benchmark::DoNotOptimize(frame.data());
    points = 0;
    for (const Stroke& s : frame) points += s.points.size();
  }
  state.SetLabel(std::to_string(mesh.faces.size()) + " faces, " + std::to_string(points) + " points");
}
BENCHMARK(BM_ObjLongLine)->Arg(3750)->Arg(7500)->Arg(15000)->Unit(benchmark::kMillisecond);

}  // namespace
