// Cues, timeline and saving: applying the timeline at the playhead with 1,000
// timeline clips and 50 automation lanes (plus the cue engine's per-tick
// hand-over), the project-save worker from snapshot copy to flushed file for
// 100 and 5,000 clips, and installing one audio decode result.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/clip/model/clip.hpp"
#include "quiet_dacs.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/audio_clips.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/project/save.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"
#include "runtime/tests/support/audio_clip.hpp"
#include "runtime/timeline_editor/timeline_manager.hpp"

namespace show_control_bench {

namespace rt = quorvexia::runtime;
namespace engine = quorvexia::engine;

// The clip under the playhead by a scan, lanes sampled with the engine's
// interpolation: the work a timeline engine does at least.
struct ScanTimeline final : rt::TimelineManager {
  std::uint64_t add_clip_with_fade(rt::Pipeline&, const rt::TimelineClipSource&) override { return 0; }
  void remove_clip_with_automation(rt::Pipeline&, std::uint64_t) override {}
  std::vector<std::uint64_t> clone_clips(rt::Pipeline&, const std::vector<rt::TimelineClipSource>&) override {
    return {};
  }
  void trim_clip(rt::Pipeline&, std::uint64_t, std::uint64_t, std::uint64_t) override {}
  bool split_clips(rt::Pipeline&, std::uint64_t, const std::vector<std::uint64_t>&) override { return false; }
  void close_gap_before_blend(rt::Pipeline&, std::uint64_t) override {}
  bool moves_keep_clips_apart(const rt::Pipeline&, const std::vector<rt::TimelineClipMove>&) const override {
    return true;
  }
  void move_clips(rt::Pipeline&, const std::vector<rt::TimelineClipMove>&) override {}
  void move_selection_with_keyframes(rt::Pipeline&, const std::vector<rt::TimelineClipMove>&,
                                     const std::vector<engine::AutomationKeyframeMove>&) override {}
  bool insert_marker(rt::Pipeline&, const rt::NewMarker&) override { return false; }
  bool add_markers(rt::Pipeline&, const std::vector<rt::NewMarker>&) override { return false; }
  bool remove_marker(rt::Pipeline&, std::uint64_t) override { return false; }
  bool move_marker(rt::Pipeline&, std::uint64_t, std::uint64_t) override { return false; }
  bool edit_marker(rt::Pipeline&, std::uint64_t, const std::string&, engine::MarkerColor) override {
    return false;
  }
  bool add_tempo_point(rt::Pipeline&, std::uint64_t, double) override { return false; }
  bool remove_tempo_point(rt::Pipeline&, std::uint64_t) override { return false; }
  bool move_tempo_point(rt::Pipeline&, std::uint64_t, std::uint64_t) override { return false; }
  void remove_automation_lane(rt::Pipeline&, std::uint64_t) override {}
  void upsert_keyframe(rt::Pipeline&, const engine::AutomationTarget&, std::uint64_t, float,
                       engine::CurveType) override {}
  void upsert_color_keyframe(rt::Pipeline&, const engine::AutomationTarget&, std::uint64_t,
                             const engine::AutomationColor&, engine::CurveType) override {}
  bool clear_keyframes_at_frame(rt::Pipeline&, std::uint64_t) override { return false; }
  void add_automation_keyframe(rt::Pipeline&, std::uint64_t, std::uint64_t, float,
                               engine::CurveType) override {}
  void remove_automation_keyframe(rt::Pipeline&, std::uint64_t, std::uint64_t) override {}
  void remove_automation_keyframes(rt::Pipeline&, const std::vector<rt::KeyframeRef>&) override {}
  void clear_automation_window(rt::Pipeline&, std::uint32_t, std::uint64_t, std::uint64_t) override {}
  void move_keyframes(rt::Pipeline&, const std::vector<engine::AutomationKeyframeMove>&) override {}
  void recount_ids(const rt::Pipeline&) override {}
  std::vector<rt::TimelineGroupAssignment> tick(const rt::Pipeline& p, std::uint64_t position,
                                                const std::vector<std::uint32_t>& groups) override {
    std::vector<rt::TimelineGroupAssignment> out;
    out.reserve(groups.size());
    for (auto g : groups) out.push_back({g, std::nullopt, 1.0f, std::nullopt});
    for (const auto& c : p.timeline_clips) {
      if (c.start_frame <= position && position < c.start_frame + c.duration_frames) {
        for (auto& a : out) {
          if (a.output_group_id == c.output_group_id) a.clip_id = c.clip_id;
        }
      }
    }
    return out;
  }
  std::vector<std::pair<engine::AutomationTarget, float>> interpolate_automation(
      const rt::Pipeline& p, std::uint64_t frame, const std::vector<std::uint32_t>&) override {
    std::vector<std::pair<engine::AutomationTarget, float>> out;
    for (const auto& l : p.automation_lanes) {
      if (auto v = engine::interpolate(l, frame)) out.emplace_back(l.target, *v);
    }
    return out;
  }
  std::vector<std::pair<engine::AutomationTarget, engine::AutomationColor>> interpolate_automation_colors(
      const rt::Pipeline&, std::uint64_t, const std::vector<std::uint32_t>&) override {
    return {};
  }
};

std::unique_ptr<rt::Pipeline> show_of(std::size_t clip_count) {
  rt::PipelineConfig config;
  config.clips = quorvexia::bench::default_clips(clip_count);
  return quorvexia::bench::quiet_show(std::move(config));
}

void BM_TimelineAndCuesPerTick(benchmark::State& state) {
  auto p = show_of(8);
  std::vector<rt::output_group::OutputGroup> groups(8);
  engine::fx::EffectInstance fx;
  fx.id = "fx";
  for (int k = 0; k < 6; ++k) {
    fx.controls.push_back(
        engine::fx::EffectControl::new_scalar("c" + std::to_string(k), "C", 1, "in", 0, 10, 0));
  }
  for (std::uint32_t g = 0; g < 8; ++g) {
    groups[g].id = g + 1;
    groups[g].effect_chain.effects.push_back(fx);
  }
  *p->output_groups = rt::output_group::OutputGroupManager::from_groups(groups, {});
  p->show.timeline_manager = std::make_unique<ScanTimeline>();
  for (std::uint64_t i = 0; i < 1000; ++i) {
    p->timeline_clips.push_back({i + 1, p->clips[i % 8].id, static_cast<std::uint32_t>(i % 8 + 1),
                                 (i / 8) * 300, 300, 0, 0, std::nullopt});
  }
  for (std::uint64_t l = 0; l < 50; ++l) {
    engine::AutomationLane lane;
    lane.id = l + 1;
    const auto group = static_cast<std::uint32_t>(l % 8 + 1);
    lane.target = l % 10 == 9 ? engine::AutomationTarget{engine::AutomationTarget::OutputGroupOpacity{group}}
                              : engine::AutomationTarget{engine::AutomationTarget::OutputGroupFxControl{
                                    group, "fx", "c" + std::to_string(l % 6)}};
    for (std::uint64_t k = 0; k < 40; ++k) (void)engine::add_keyframe(lane, k * 1000, (k % 2) * 1.0f, {});
    p->automation_lanes.push_back(std::move(lane));
  }
  p->show.active_controller = rt::ActiveController::Timeline;
  std::uint64_t frame = 0;
  for (auto _ : state) {
    p->show.timecode.frames = frame;
    frame = (frame + 7) % 37500;
    rt::apply_timeline(*p);
    rt::apply_cue_assignments(*p);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TimelineAndCuesPerTick)->Unit(benchmark::kMicrosecond);

void BM_ProjectSaveWorker(benchmark::State& state) {
  auto p = show_of(static_cast<std::size_t>(state.range(0)));
  const auto published = p->build_state();
  const auto dir = std::filesystem::temp_directory_path() / "qv-save-bench";
  std::filesystem::create_directories(dir);
  const auto path = dir / "show.qvx";
  for (auto _ : state) {
    auto [tx, rx] = quorvexia::engine::make_channel<rt::SaveReply>(1);
    rt::ProjectSaveJob job{
        published.project, path, std::move(tx), std::make_shared<std::atomic<bool>>(true), {}};
    rt::run_project_save(std::move(job));
    auto reply = rx.try_receive();
    if (!reply || !*reply) state.SkipWithError("save failed");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProjectSaveWorker)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_AudioDecodeResultInstall(benchmark::State& state) {
  auto p = show_of(0);
  for (std::uint64_t i = 0; i < 100; ++i)
    p->audio_clips.push_back(quorvexia::runtime::testing::audio_clip(i + 1, "a.wav", i * 1000, 900, 0, 900));
  auto audio = std::make_shared<const rt::DecodedAudio>();
  auto waveform = std::make_shared<const rt::WaveformData>();
  std::uint64_t id = 0;
  for (auto _ : state) {
    engine::AudioClip clip = p->audio_clips[id % 100];
    clip.source_total_frames = 900;
    (void)p->show.audio.results_sender.send({clip, audio, waveform, p->show.audio.generation});
    rt::receive_audio_decodes(*p);
    ++id;
  }
}
BENCHMARK(BM_AudioDecodeResultInstall)->Unit(benchmark::kMicrosecond);

}  // namespace show_control_bench
