// The timecode lock of the tick: which clips the timeline plays at the
// clock's position, each with its offset into its timeline clip, and every
// clip handler locked to that offset or released.
#include <algorithm>

#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/tick_sequence.hpp"
#include "sync/clock/timecode_position.hpp"

namespace quorvexia::runtime {

namespace {

// A clip already locked keeps its first offset.
void lock(std::vector<std::pair<std::uint64_t, double>>& offsets, std::uint64_t clip_id, double offset) {
  if (std::ranges::find(offsets, clip_id, &std::pair<std::uint64_t, double>::first) != offsets.end()) return;
  offsets.emplace_back(clip_id, offset);
}

// The clip a timeline clip with a transition takes over from: the first on
// its group with another clip that ends exactly where it starts.
const engine::TimelineClip* taken_over(const std::vector<engine::TimelineClip>& clips,
                                       const engine::TimelineClip& c) {
  for (const auto& o : clips) {
    if (o.output_group_id == c.output_group_id && o.clip_id != c.clip_id &&
        o.start_frame + o.duration_frames == c.start_frame) {
      return &o;
    }
  }
  return nullptr;
}

}  // namespace

void lock_timeline_clips(Pipeline& p, ::quorvexia::dac::Instant now) {
  auto& offsets = p.tick.timeline_lock_offsets;
  offsets.clear();
  p.tick.timeline_locked_clips.clear();
  const sync::InternalTimecode& clock = p.show.timecode;
  if (p.show.timeline.lock_clip_playback && p.show.active_controller == ActiveController::Timeline) {
    const std::uint64_t position = clock.frames;
    for (const auto& c : p.timeline_clips) {
      if (c.start_frame <= position && position - c.start_frame < c.duration_frames) {
        lock(offsets, c.clip_id, static_cast<double>(position - c.start_frame));
      }
    }
    for (const auto& c : p.timeline_clips) {
      if (!c.transition_in || c.start_frame > position || position - c.start_frame >= c.fade_in_frames)
        continue;
      if (const auto* o = taken_over(p.timeline_clips, c)) {
        lock(offsets, o->clip_id, static_cast<double>(position - o->start_frame));
      }
    }
    for (const auto& [clip_id, offset] : offsets) p.tick.timeline_locked_clips.insert(clip_id);
  }

  const double fps = engine::exact_fps(clock.rate);
  const double seconds = now > p.clock_origin ? ::quorvexia::dac::to_seconds(now - p.clock_origin) : 0.0;
  for (auto& [clip_id, handler] : p.clip_handlers) {
    const auto it = std::ranges::find(offsets, clip_id, &std::pair<std::uint64_t, double>::first);
    handler->set_timecode_lock(it != offsets.end(), it != offsets.end() ? it->second : 0.0, fps, seconds);
  }
}

}  // namespace quorvexia::runtime
