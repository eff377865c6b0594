// The audio clips of the timeline's audio track on the show thread: adding,
// moving, trimming, splitting and removing clips with the rule that keeps
// them apart, their volume and beat grid, the decode jobs that fetch their
// media and the installation of what the jobs send back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/show/audio_track.hpp"
#include "engine/show/timecode.hpp"

namespace quorvexia::runtime {

class Pipeline;
struct AudioClipMove;

// The four-second window of a clip not yet decoded.
std::uint64_t initial_audio_window(engine::FrameRate rate);

void add_audio_clip(Pipeline& p, const std::string& file_path, std::uint64_t start_frame);
void move_audio_clip(Pipeline& p, std::uint64_t id, std::uint64_t new_start);
void move_audio_clips(Pipeline& p, const std::vector<AudioClipMove>& moves);
void trim_audio_clip(Pipeline& p, std::uint64_t id, std::uint64_t new_start, std::uint64_t new_duration,
                     std::uint64_t new_source_offset);
void remove_audio_clip(Pipeline& p, std::uint64_t id);
void split_audio_clips(Pipeline& p, std::uint64_t frame, const std::vector<std::uint64_t>& ids);
void set_audio_clip_volume(Pipeline& p, std::uint64_t id, float volume);
void set_audio_clip_beat_grid(Pipeline& p, std::uint64_t id, std::optional<engine::BeatGrid> grid);

void reconcile_audio_overlaps(Pipeline& p, const std::vector<std::uint64_t>& edited);
void give_split_its_media(Pipeline& p, std::uint64_t parent, std::uint64_t piece);
void forget_audio_clip_media(Pipeline& p, std::uint64_t id);
void spawn_audio_decode(Pipeline& p, const engine::AudioClip& clip);

// Installs the decode results waiting on the channel; results of another
// track generation or of clips gone meanwhile are dropped.
void receive_audio_decodes(Pipeline& p);

const engine::AudioClip* find_audio_clip(const Pipeline& p, std::uint64_t id);

}  // namespace quorvexia::runtime
