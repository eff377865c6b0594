// The GUI shell's frame: PreviewApp::update in the harness (no recording
// of draw calls) with the panels still stubs and a show of 1,000 and 5,000
// clips publishing a new state every frame, in microseconds and heap
// allocations per steady frame.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell/preview_app.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "engine/clip/model/clip.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "testing/alloc_counter.hpp"

namespace shell_bench {

namespace rt = quorvexia::runtime;
namespace app = quorvexia::app;
namespace toolkit = quorvexia::app::ui::toolkit;

// Two states of the same show, handed out in turn: every frame sees a new
// snapshot, as with a show publishing faster than the GUI draws.
class BenchShow final : public app::ShowLink {
 public:
  explicit BenchShow(std::size_t clips) {
    std::vector<quorvexia::engine::clip::Clip> list(clips);
    for (std::size_t i = 0; i < clips; ++i) {
      list[i].id = i + 1;
      list[i].column = i % 8;
      list[i].row = i / 8;
    }
    auto shared = std::make_shared<const std::vector<quorvexia::engine::clip::Clip>>(std::move(list));
    for (auto& s : states_) {
      s = rt::PipelineState::make_default();
      s.clips = shared;
      s.frame_rate = 60;
      s.selected_clip_id = 1;
    }
  }
  void send(rt::PipelineCommand) override {}
  const rt::PipelineState& poll_state() override { return states_[++polls_ % 2]; }
  bool state_received() const override { return true; }
  void acknowledge_recording_events(std::uint64_t) override {}
  void stop() override {}
  rt::ProjectEditsSent project_edits() const override { return rt::ProjectEditsSent(edits_); }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> edits_ = std::make_shared<std::atomic<std::uint64_t>>(0);
  rt::PipelineState states_[2];
  std::size_t polls_ = 0;
};

void BM_ShellFrame(benchmark::State& st) {
  const auto clips = static_cast<std::size_t>(st.range(0));
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvexia-bench-XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(pattern.data());
  std::ofstream(dir / "prefs.json") << R"({"enabled_dac_types": {"types": []}, "accepted_agreement_version": "2026-10-05"})";
  {
    app::ShellSeams seams;
    seams.start_show = [clips](rt::PipelineConfig) { return std::unique_ptr<app::ShowLink>(new BenchShow(clips)); };
    seams.data_dir = dir;
    seams.closing_pause = std::chrono::milliseconds(0);
    auto shell = app::PreviewApp::launch(app::AllConfigs::load_from(dir), {}, std::move(seams));
    toolkit::UiHarness::Options options;
    options.record = false;
    toolkit::UiHarness harness(options);
    const std::function<void(toolkit::Ui&)> frame = [&](toolkit::Ui& ui) { shell->update(ui); };
    for (int i = 0; i < 120; ++i) harness.step(frame);  // warm
    std::size_t allocations = 0;
    std::int64_t frames = 0;
    for (auto _ : st) {
      const std::size_t before = quorvexia::heap::thread_allocations();
      harness.step(frame);
      allocations += quorvexia::heap::thread_allocations() - before;
      ++frames;
    }
    st.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ShellFrame)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace shell_bench
