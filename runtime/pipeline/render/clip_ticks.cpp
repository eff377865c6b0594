// The clips' part of rendering: the graph preview's capture, one tick per
// running clip, and the warm-up bookkeeping of clips prepared in the
// background.
#include <algorithm>

#include "engine/util/log.hpp"
#include "runtime/midi/show_midi.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/render/clip_frames.hpp"
#include "runtime/pipeline/render/render_steps.hpp"

namespace quorvexia::runtime::tick_render {

namespace {

constexpr auto kWarmupSlotTimeout = std::chrono::seconds(1);

ClipRuntime* handler_of(Pipeline& p, std::uint64_t clip_id) {
  const auto it = p.clip_handlers.find(clip_id);
  return it == p.clip_handlers.end() ? nullptr : it->second.get();
}

}  // namespace

void mark_graph_preview(Pipeline& p) {
  std::optional<std::uint64_t> clip_id;
  std::optional<std::uint64_t> layer_id;
  const auto* fixed = std::get_if<GraphPreviewTarget::FixedLayer>(&p.graph_preview.value);
  if (fixed != nullptr) {
    clip_id = fixed->clip_id;
    layer_id = fixed->layer_id;
  } else if (p.selected_cell) {
    clip_id = p.selected_clip_id();
    layer_id = p.selected_layer;
  }
  if (!clip_id) return;
  ClipRuntime* clip = handler_of(p, *clip_id);
  if (clip == nullptr) return;
  // Node values are copied only while an editor shows them; a pinned
  // playback position holds whether or not one does.
  if (p.services.graph_preview_readers->load(std::memory_order_relaxed) != 0)
    clip->capture_node_values(layer_id);
  if (fixed != nullptr && fixed->pinned_position)
    clip->pin_playback(fixed->layer_id, *fixed->pinned_position);
}

void tick_clips(Pipeline& p, RenderState& s) {
  s.failed_clips.clear();
  if (p.services.midi) s.controls.midi = p.services.midi->processor().snapshot();
  const double clock_beats = s.tick.beats;
  for (auto& [id, clip] : p.clip_handlers) {
    try {
      clip->set_control_values(s.controls);
      // Clips locked to the timeline follow the beat of its grid.
      s.tick.beats = p.tick.timeline_locked_clips.contains(id) ? p.show.timeline_tempo_clock.last_grid_beat
                                                               : clock_beats;
      clip->process_tick(s.tick);
    } catch (const std::exception& e) {
      s.failed_clips.push_back(id);
      if (!s.failing_clips.contains(id)) render_log().warn("Clip {} failed its tick: {}", id, e.what());
    } catch (...) {
      s.failed_clips.push_back(id);
      if (!s.failing_clips.contains(id)) render_log().warn("Clip {} failed its tick", id);
    }
  }
  s.tick.beats = clock_beats;
  // One line when a clip starts failing and one when it plays again.
  for (auto it = s.failing_clips.begin(); it != s.failing_clips.end();) {
    if (clip_failed(s, *it)) {
      ++it;
      continue;
    }
    if (p.clip_handlers.contains(*it)) render_log().info("Clip {} plays again", *it);
    it = s.failing_clips.erase(it);
  }
  s.failing_clips.insert(s.failed_clips.begin(), s.failed_clips.end());
}

void finish_warmups(Pipeline& p, RenderState& s) {
  ClipSources& src = p.sources;
  for (const std::uint64_t id : src.warm_clips) {
    ClipRuntime* clip = handler_of(p, id);
    if (clip == nullptr || !clip->sources_prepared() || !clip->has_produced_frame()) continue;
    src.warmed_clips.insert(id);
    p.warmup_schedule.forget(id);
    if (src.warmup_target && src.warmup_target->first == id) src.warmup_target.reset();
    if (src.warmup_pending && src.warmup_pending->first == id) src.warmup_pending.reset();
    if (clip->has_path_frame()) s.warmed_frames.insert_or_assign(id, clip->frame());
  }

  const auto now = p.last_tick_at;
  if (src.warmup_pending && now - src.warmup_pending->second >= kWarmupSlotTimeout) {
    const std::uint64_t id = src.warmup_pending->first;
    src.warmup_pending.reset();
    ClipRuntime* clip = handler_of(p, id);
    if (clip != nullptr && !clip->sources_prepared() && !src.warmup_target) {
      src.warmup_target.emplace(id, std::nullopt);
    } else {
      p.warmup_schedule.retry(id, now);
    }
  }

  if (src.warmup_target) {
    const std::uint64_t id = src.warmup_target->first;
    ClipRuntime* clip = handler_of(p, id);
    // A target still preparing its sources waits without a time limit.
    if (clip == nullptr || clip->sources_prepared()) {
      auto& since = src.warmup_target->second;
      if (!since) {
        since = now;
      } else if (now - *since >= kWarmupSlotTimeout) {
        src.warmup_target.reset();
        p.warmup_schedule.retry(id, now);
      }
    }
  }
}

}  // namespace quorvexia::runtime::tick_render
