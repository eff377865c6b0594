// Audio clip operations and decode results.
#include "runtime/pipeline/handlers/audio_clips.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/show/beat_grid.hpp"
#include "engine/util/log.hpp"
#include "runtime/audio_track/overlap.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/handlers/timecode_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& audio_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::audio_clip_edit");
  return logger;
}

engine::AudioClip* ready_clip(Pipeline& p, std::uint64_t id) {
  for (auto& c : p.audio_clips) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

engine::AudioClip* any_clip(Pipeline& p, std::uint64_t id) {
  if (auto* c = ready_clip(p, id)) return c;
  for (auto& c : p.held_audio_clips) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

bool is_decoded(const Pipeline& p, std::uint64_t id) { return p.show.audio.decoded.contains(id); }

void changed(Pipeline& p) { p.marks.audio_clips = true; }

}  // namespace

std::uint64_t initial_audio_window(engine::FrameRate rate) {
  return rate == engine::FrameRate::Fps24 ? 96 : rate == engine::FrameRate::Fps25 ? 100 : 120;
}

const engine::AudioClip* find_audio_clip(const Pipeline& p, std::uint64_t id) {
  return any_clip(const_cast<Pipeline&>(p), id);
}

void add_audio_clip(Pipeline& p, const std::string& file_path, std::uint64_t start_frame) {
  auto& audio = p.show.audio;
  if (audio.next_clip_id == kAudioClipIdsExhausted) return;
  engine::AudioClip clip;
  clip.id = audio.next_clip_id++;
  clip.file_path = file_path;
  clip.start_frame = start_frame;
  clip.duration_frames = clip.source_total_frames = initial_audio_window(p.show.timeline.frame_rate);
  p.audio_clips.push_back(clip);
  audio.analyses.waiting.insert(clip.id);
  reconcile_audio_overlaps(p, {clip.id});
  spawn_audio_decode(p, clip);
  changed(p);
}

void move_audio_clip(Pipeline& p, std::uint64_t id, std::uint64_t new_start) {
  auto* clip = any_clip(p, id);
  if (!clip) return;
  clip->start_frame = new_start;
  reconcile_audio_overlaps(p, {id});
}

void move_audio_clips(Pipeline& p, const std::vector<AudioClipMove>& moves) {
  std::vector<std::uint64_t> edited;
  for (const auto& m : moves) {
    if (auto* clip = any_clip(p, m.clip_id)) {
      clip->start_frame = m.new_start_frame;
      edited.push_back(m.clip_id);
    }
  }
  reconcile_audio_overlaps(p, edited);
}

void trim_audio_clip(Pipeline& p, std::uint64_t id, std::uint64_t new_start, std::uint64_t new_duration,
                     std::uint64_t new_source_offset) {
  auto* clip = any_clip(p, id);
  if (!clip) return;
  clip->start_frame = new_start;
  clip->duration_frames = new_duration;
  clip->source_offset_frames = new_source_offset;
  if (!is_decoded(p, id)) p.show.audio.window_pinned.insert(id);
  reconcile_audio_overlaps(p, {id});
}

void remove_audio_clip(Pipeline& p, std::uint64_t id) {
  std::erase_if(p.audio_clips, [&](const auto& c) { return c.id == id; });
  std::erase_if(p.held_audio_clips, [&](const auto& c) { return c.id == id; });
  forget_audio_clip_media(p, id);
  changed(p);
}

void forget_audio_clip_media(Pipeline& p, std::uint64_t id) {
  auto& audio = p.show.audio;
  audio.decoded.erase(id);
  audio.waveforms.erase(id);
  audio.analyses.cancel(id);
  audio.analyses.waiting.erase(id);
  audio.held_ids.erase(id);
  audio.window_pinned.erase(id);
}

void split_audio_clips(Pipeline& p, std::uint64_t frame, const std::vector<std::uint64_t>& ids) {
  auto& audio = p.show.audio;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> splits;
  const std::size_t count = p.audio_clips.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto& clip = p.audio_clips[i];
    if (std::find(ids.begin(), ids.end(), clip.id) == ids.end()) continue;
    if (!(clip.start_frame < frame && frame - clip.start_frame < clip.duration_frames)) continue;
    if (audio.next_clip_id == kAudioClipIdsExhausted) break;
    auto piece = trimmed_to_start_at(clip, frame);
    piece.id = audio.next_clip_id++;
    clip.duration_frames = frame - clip.start_frame;
    if (!is_decoded(p, clip.id)) audio.window_pinned.insert(clip.id);
    splits.emplace_back(clip.id, piece.id);
    p.audio_clips.push_back(std::move(piece));  // may move the list: `clip` is not used after this
  }
  for (const auto& [parent, piece] : splits) give_split_its_media(p, parent, piece);
  changed(p);
}

void give_split_its_media(Pipeline& p, std::uint64_t parent, std::uint64_t piece) {
  auto& audio = p.show.audio;
  auto decoded = audio.decoded.find(parent);
  auto waveform = audio.waveforms.find(parent);
  if (decoded != audio.decoded.end() && waveform != audio.waveforms.end()) {
    audio.decoded[piece] = decoded->second;
    audio.waveforms[piece] = waveform->second;
    auto status = audio.analyses.statuses.find(parent);
    if (status != audio.analyses.statuses.end() &&
        std::holds_alternative<AudioClipAnalysis::Finished>(status->second.status)) {
      audio.analyses.set_status(piece, status->second);
    } else {
      start_audio_analysis(p, piece);
    }
    return;
  }
  if (audio.held_ids.contains(parent)) audio.held_ids.insert(piece);
  audio.window_pinned.insert(piece);
  if (const auto* clip = find_audio_clip(p, piece)) spawn_audio_decode(p, *clip);
}

void reconcile_audio_overlaps(Pipeline& p, const std::vector<std::uint64_t>& edited) {
  auto& audio = p.show.audio;
  std::vector<engine::AudioClip> all = std::move(p.audio_clips);
  all.insert(all.end(), std::make_move_iterator(p.held_audio_clips.begin()),
             std::make_move_iterator(p.held_audio_clips.end()));
  p.held_audio_clips.clear();
  std::map<std::uint64_t, std::uint64_t> durations;
  for (const auto& c : all) durations[c.id] = c.duration_frames;
  const std::set<std::uint64_t> spared(edited.begin(), edited.end());
  OverlapResolution total;
  for (auto id : edited) {
    auto r = resolve_audio_overlap_sparing(all, id, spared, audio.next_clip_id);
    total.removed.insert(total.removed.end(), r.removed.begin(), r.removed.end());
    total.splits.insert(total.splits.end(), r.splits.begin(), r.splits.end());
  }
  for (const auto& c : all) {
    auto before = durations.find(c.id);
    if (before != durations.end() && before->second != c.duration_frames && !is_decoded(p, c.id) &&
        !audio.held_ids.contains(c.id)) {
      audio.window_pinned.insert(c.id);
    }
  }
  for (const auto& [parent, piece] : total.splits) {
    if (audio.held_ids.contains(parent)) audio.held_ids.insert(piece);
  }
  for (auto& c : all) {
    (audio.held_ids.contains(c.id) ? p.held_audio_clips : p.audio_clips).push_back(std::move(c));
  }
  for (const auto& [parent, piece] : total.splits) give_split_its_media(p, parent, piece);
  for (auto id : total.removed) forget_audio_clip_media(p, id);
  changed(p);
}

void set_audio_clip_volume(Pipeline& p, std::uint64_t id, float volume) {
  if (auto* clip = any_clip(p, id)) clip->volume = std::clamp(volume, 0.0f, 1.0f);
  changed(p);
}

void set_audio_clip_beat_grid(Pipeline& p, std::uint64_t id, std::optional<engine::BeatGrid> grid) {
  if (grid) {
    grid->bpm = std::clamp(grid->bpm, 20.0, 300.0);
    if (!engine::song::is_valid(*grid)) return;
  }
  bool skip =
      std::any_of(p.audio_clips.begin(), p.audio_clips.end(), [](const auto& c) { return c.beat_grid; });
  if (!skip) skip = !p.tempo_points.empty();
  if (auto* clip = ready_clip(p, id); clip && clip->beat_grid != grid) {
    clip->beat_grid = std::move(grid);
    changed(p);
  }
  adopt_timeline_tempo(p, skip);
}

void spawn_audio_decode(Pipeline& p, const engine::AudioClip& clip) {
  auto& audio = p.show.audio;
  AudioDecodeJob job{clip, engine::exact_fps(p.show.timeline.frame_rate), audio.generation};
  if (audio.decoder && audio.decoder->submit(std::move(job))) return;
  // Nothing will ever deliver this clip's media: it is not held back for it.
  audio_log().error("[AudioTrack] Could not start decoding {}", clip.file_path);
  if (audio.held_ids.erase(clip.id) > 0) {
    auto it = std::find_if(p.held_audio_clips.begin(), p.held_audio_clips.end(),
                           [&](const auto& c) { return c.id == clip.id; });
    if (it != p.held_audio_clips.end()) {
      p.audio_clips.push_back(std::move(*it));
      p.held_audio_clips.erase(it);
      changed(p);
    }
  }
}

void receive_audio_decodes(Pipeline& p) {
  auto& audio = p.show.audio;
  while (auto result = audio.results.try_receive()) {
    if (result->generation != audio.generation) continue;
    const std::uint64_t id = result->clip.id;
    auto* clip = any_clip(p, id);
    if (!clip) continue;
    const bool pinned = audio.window_pinned.contains(id);
    clip->source_total_frames = result->clip.source_total_frames;
    clip->sample_rate = result->clip.sample_rate;
    clip->channels = result->clip.channels;
    const bool length_changed = !pinned && clip->duration_frames != result->clip.source_total_frames;
    if (!pinned) clip->duration_frames = result->clip.source_total_frames;
    audio.decoded[id] = std::move(result->audio);
    audio.waveforms[id] = std::move(result->waveform);
    if (audio.held_ids.erase(id) > 0) {
      auto it = std::find_if(p.held_audio_clips.begin(), p.held_audio_clips.end(),
                             [&](const auto& c) { return c.id == id; });
      if (it != p.held_audio_clips.end()) {
        p.audio_clips.push_back(std::move(*it));
        p.held_audio_clips.erase(it);
      }
    }
    if (length_changed) reconcile_audio_overlaps(p, {id});
    if (audio.analysis_enabled || audio.analyses.allowed_paths.contains(result->clip.file_path)) {
      start_audio_analysis(p, id);
    }
    audio.analyses.waiting.erase(id);
    changed(p);
  }
}

}  // namespace quorvexia::runtime
