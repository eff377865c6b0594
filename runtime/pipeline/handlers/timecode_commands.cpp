// Timecode transport, tempo source and tempo adoption.
#include "runtime/pipeline/handlers/timecode_commands.hpp"

#include <cmath>

#include "engine/util/log.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/timecode_command.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"
#include "runtime/pipeline/tick/timeline_tempo.hpp"
#include "sync/clock/timecode_position.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& timecode_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::timecode");
  return logger;
}

std::string position_text(const Pipeline& p) {
  return sync::format_timecode(p.show.timecode.frames, p.show.timecode.rate);
}

// After a jump of the playhead: rasterisations in flight are stale, manual
// previews end and a clip loop left behind is dropped.
void after_jump(Pipeline& p) {
  p.services.output_hooks->invalidate_raster_jobs(p);
  p.show.timeline_preview_groups.clear();
  drop_clip_loop_outside_region(p);
}

void skip_frames(Pipeline& p, std::int64_t frames) {
  p.show.timecode.skip(frames);
  after_jump(p);
}

bool set_flag(Pipeline& p, bool& flag, bool value) {
  if (flag == value) return false;
  flag = value;
  ++p.project_revision;
  return true;
}

struct TimecodeVisitor {
  Pipeline& p;
  ShowControl& s = p.show;

  void operator()(TimecodeCommand::Play&) {
    timecode_log().info("Timeline play at {}", position_text(p));
    claim_timeline(p);
    if (!s.timecode.playing()) {
      s.timecode.state = sync::TransportState::Playing;
      s.timecode.subframe = 0.0;
    }
    s.timeline_preview_groups.clear();
    s.surfaces->send_timecode_feedback();
  }
  void operator()(TimecodeCommand::Pause&) {
    timecode_log().info("Timeline pause at {}", position_text(p));
    s.timecode.state = sync::TransportState::Paused;
    s.surfaces->send_timecode_feedback();
  }
  void operator()(TimecodeCommand::Stop&) {
    timecode_log().info("Timeline stop at {}", position_text(p));
    if (s.active_controller != ActiveController::None) {
      free_timeline_tempo(s);
      release_current_controller_state(p);
      p.output_groups->clear_all_assignments();
      s.active_controller = ActiveController::None;
    }
    p.output_groups->clear_all_tweens();
    s.surfaces->send_timecode_feedback();
  }
  void operator()(TimecodeCommand::Seek& c) {
    s.timecode.frames = c.position.frames;
    p.output_groups->clear_all_tweens();
    after_jump(p);
    s.surfaces->send_timecode_feedback();
  }
  void operator()(TimecodeCommand::SkipFrames& c) { skip_frames(p, c.frames); }
  void operator()(TimecodeCommand::SkipSeconds& c) {
    skip_frames(p, skip_seconds_frames(c.seconds, s.timecode.rate));
  }
  void operator()(TimecodeCommand::SetFrameRate& c) {
    if (c.rate != s.timecode.rate) ++p.project_revision;
    s.timecode.set_frame_rate(c.rate);
    s.timeline.frame_rate = c.rate;
    p.services.output_hooks->invalidate_raster_jobs(p);
  }
  void operator()(TimecodeCommand::SetSource& c) {
    if (c.source != s.timecode.source) {
      ++p.project_revision;
      s.timecode.reset_chase();
    }
    s.timecode.set_source(c.source);
    s.timeline.source = c.source;
    p.services.output_hooks->invalidate_raster_jobs(p);
  }
  void operator()(TimecodeCommand::ToggleLoop&) { set_loop(!s.timecode.loop_enabled); }
  void operator()(TimecodeCommand::SetLoop& c) { set_loop(c.on); }
  void operator()(TimecodeCommand::ToggleLockClipPlayback&) {
    set_flag(p, s.timeline.lock_clip_playback, !s.timeline.lock_clip_playback);
  }
  void operator()(TimecodeCommand::SetLockClipPlayback& c) {
    set_flag(p, s.timeline.lock_clip_playback, c.on);
  }
  void operator()(TimecodeCommand::StartClipLoop& c) {
    start_clip_loop(p, c.timeline_clip_id);
    s.surfaces->send_timecode_feedback();
  }
  void operator()(TimecodeCommand::EndClipLoop&) {
    end_clip_loop(p);
    s.surfaces->send_timecode_feedback();
  }
  void operator()(TimecodeCommand::ToggleClipLoop&) {
    if (s.clip_loop) {
      end_clip_loop(p);
    } else if (auto selected = p.selected_clip_id(); selected && s.loop_clip_item) {
      for (const auto& c : p.timeline_clips) {
        if (c.id == *s.loop_clip_item && c.clip_id == *selected && c.duration_frames > 0 &&
            p.output_groups->group(c.output_group_id)) {
          start_clip_loop(p, c.id);
          break;
        }
      }
    }
    s.surfaces->send_timecode_feedback();
  }
  void operator()(TimecodeCommand::SetLoopClip& c) { s.loop_clip_item = c.timeline_clip_id; }

  void set_loop(bool on) {
    if (set_flag(p, s.timecode.loop_enabled, on)) s.timeline.loop_enabled = on;
  }
};

}  // namespace

std::int64_t skip_seconds_frames(float seconds, engine::FrameRate rate) {
  const double frames = std::round(std::fabs(static_cast<double>(seconds)) * engine::exact_fps(rate));
  const double at_least_one = std::max(frames, 1.0);
  const double capped = std::min(at_least_one, 9.2e18);
  const auto n = static_cast<std::int64_t>(capped);
  return seconds < 0.0f ? -n : n;
}

void handle_timecode_command(Pipeline& p, TimecodeCommand command) {
  std::visit(TimecodeVisitor{p}, command.value);
}

void set_bpm_source(Pipeline& p, engine::BpmSource source) {
  auto& s = p.show;
  const engine::BpmSource old = p.bpm_source;
  timecode_log().info("BPM source: {} -> {}", engine::name(old), engine::name(source));
  p.bpm_source = source;
  if (source == engine::BpmSource::Link) {
    if (!s.link->is_enabled()) {
      double tempo = s.bpm_state.bpm();
      if (s.tempo_override) {
        tempo = s.tempo_override->bpm;
      } else if (auto t = s.link->snapshot().tempo) {
        tempo = *t;
      }
      s.link->enable(tempo);
    }
  } else if (old == engine::BpmSource::Link && s.link->is_enabled()) {
    s.link->disable();
  }
}

std::optional<double> timeline_adoption_tempo(const Pipeline& p) {
  for (const auto& clip : p.audio_clips) {
    if (!clip.beat_grid) continue;
    const auto& grid = *clip.beat_grid;
    if (grid.tempo_changes.empty()) return grid.bpm;
    const auto& first = grid.tempo_changes.front();
    return first.beats * 60.0 / (first.seconds - grid.first_downbeat_seconds);
  }
  if (!p.tempo_points.empty()) return p.tempo_points.front().bpm;
  return std::nullopt;
}

void adopt_timeline_tempo(Pipeline& p, bool skip) {
  if (skip) return;
  auto& s = p.show;
  const std::optional<double> tempo = timeline_adoption_tempo(p);
  if (!tempo) return;
  const bool was_on = s.timeline.use_bpm_grid;
  bool switched = false;
  if (p.bpm_source == engine::BpmSource::Internal) {
    set_bpm_source(p, engine::BpmSource::Timeline);
    switched = true;
  } else if (was_on) {
    return;
  }
  s.timeline.use_bpm_grid = true;
  TempoAdoptionNotice notice;
  notice.sequence = ++s.tempo_adoption_sequence;
  notice.bpm = *tempo;
  notice.use_bpm_grid_newly_on = !was_on;
  if (switched) notice.previous_source = engine::BpmSource::Internal;
  s.tempo_adoption = notice;
}

}  // namespace quorvexia::runtime
