// Audio track mute, volume, replacement and analysis; the audio input and
// the LTC reader's settings.
#include "runtime/pipeline/handlers/audio_track_commands.hpp"

#include <algorithm>

#include "engine/util/log.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/handlers/audio_clips.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/undo/history.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& audio_input_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::control_audio");
  return logger;
}

void replace_audio_track(Pipeline& p, engine::AudioTrackState track) {
  auto& audio = p.show.audio;
  auto& settings = p.show.timeline;
  p.undo_history->finalize_open();
  p.undo_history->discard_audio_edits();
  const bool was_empty = p.audio_clips.empty() && p.held_audio_clips.empty();
  const float volume = std::clamp(track.volume, 0.0f, 1.0f);
  const bool unchanged = was_empty && track.clips.empty() && settings.audio_muted == track.muted &&
                         settings.audio_volume == volume;
  for (const auto& [id, flight] : audio.analyses.in_flight) flight.cancel->store(true);
  AudioAnalyses fresh;
  fresh.allowed_paths = std::move(audio.analyses.allowed_paths);
  fresh.next_request = audio.analyses.next_request;
  fresh.statuses_changed = true;
  fresh.restricted = audio.analyses.restricted;
  audio.analyses = std::move(fresh);
  audio.decoded.clear();
  audio.waveforms.clear();
  audio.held_ids.clear();
  audio.window_pinned.clear();
  ++audio.generation;
  for (auto& c : track.clips) c.volume = std::clamp(c.volume, 0.0f, 1.0f);
  p.audio_clips = std::move(track.clips);
  p.held_audio_clips.clear();
  settings.audio_muted = track.muted;
  settings.audio_volume = volume;
  std::uint64_t largest = 0;
  for (const auto& c : p.audio_clips) largest = std::max(largest, c.id);
  audio.next_clip_id =
      p.audio_clips.empty() ? 1 : (largest == kAudioClipIdsExhausted ? largest : largest + 1);
  for (const auto& c : p.audio_clips) spawn_audio_decode(p, c);
  p.marks.audio_clips = true;
  if (!unchanged) ++p.project_revision;
}

void set_analysis_enabled(Pipeline& p, bool enabled) {
  auto& audio = p.show.audio;
  audio.analysis_enabled = enabled;
  audio.analyses.restricted = !enabled;
  for (const auto& c : p.audio_clips) {
    if (enabled || audio.analyses.allowed_paths.contains(c.file_path)) {
      if (!audio.analyses.statuses.contains(c.id) && !audio.analyses.in_flight.contains(c.id)) {
        start_audio_analysis(p, c.id);
      }
    } else {
      audio.analyses.cancel(c.id);
    }
  }
}

struct AudioTrackVisitor {
  Pipeline& p;
  TimelineSettings& t = p.show.timeline;

  void operator()(AudioTrackCommand::SetMute& c) {
    if (t.audio_muted == c.muted) return;
    t.audio_muted = c.muted;
    ++p.project_revision;
  }
  void operator()(AudioTrackCommand::ToggleMute&) {
    t.audio_muted = !t.audio_muted;
    ++p.project_revision;
  }
  void operator()(AudioTrackCommand::SetVolume& c) {
    const float volume = std::clamp(c.volume, 0.0f, 1.0f);
    if (volume == t.audio_volume) return;
    t.audio_volume = volume;
    ++p.project_revision;
  }
  void operator()(AudioTrackCommand::ReplaceAudioTrack& c) {
    if (c.track) replace_audio_track(p, std::move(*c.track));
  }
  void operator()(AudioTrackCommand::SetAnalysisEnabled& c) { set_analysis_enabled(p, c.enabled); }
  void operator()(AudioTrackCommand::AllowAnalysisPath& c) {
    p.show.audio.analyses.allowed_paths.insert(c.path);
  }
};

struct AudioInputVisitor {
  Pipeline& p;
  LtcSettings& ltc = p.show.ltc;

  void operator()(AudioInputCommand::SetDevice& c) {
    audio_input_log().info("Audio input device = {}",
                           c.device ? "Some(\"" + *c.device + "\")" : std::string("None"));
    p.audio_source_id = c.device;
  }
  void operator()(AudioInputCommand::SetChannelConfigs&) {
    // The channel configurations belong to the audio input pool, which
    // reads them from the preferences.
  }
  void operator()(AudioInputCommand::SetLtcDevice& c) { ltc.device = c.device; }
  void operator()(AudioInputCommand::SetLtcFrameRateOverride& c) { ltc.frame_rate_override = c.rate; }
  void operator()(AudioInputCommand::SetLtcChannel& c) { ltc.channel = c.channel; }
  void operator()(AudioInputCommand::SetLtcFreewheel& c) {
    ltc.freewheel_ms = std::min<std::uint32_t>(c.millis, 2000);
  }
  void operator()(AudioInputCommand::SetLtcKeepRunningOnLoss& c) { ltc.keep_running_on_loss = c.on; }
};

}  // namespace

void handle_audio_track_command(Pipeline& p, AudioTrackCommand command) {
  const bool muted_before = p.show.timeline.audio_muted;
  std::visit(AudioTrackVisitor{p}, command.value);
  if (p.show.timeline.audio_muted != muted_before) p.show.surfaces->send_timecode_feedback();
}

void handle_audio_input_command(Pipeline& p, AudioInputCommand command) {
  std::visit(AudioInputVisitor{p}, command.value);
}

}  // namespace quorvexia::runtime
