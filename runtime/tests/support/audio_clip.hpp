// An audio clip of the track given by where it sits and which part of its
// source it plays; the rest (rate, channels, volume, beat grid) as a new
// clip has them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/show/audio_track.hpp"

namespace quorvexia::runtime::testing {

inline engine::AudioClip audio_clip(std::uint64_t id, std::string path, std::uint64_t start = 0,
                                    std::uint64_t duration = 0, std::uint64_t offset = 0,
                                    std::uint64_t total = 0) {
  engine::AudioClip clip;
  clip.id = id;
  clip.file_path = std::move(path);
  clip.start_frame = start;
  clip.duration_frames = duration;
  clip.source_offset_frames = offset;
  clip.source_total_frames = total;
  return clip;
}

}  // namespace quorvexia::runtime::testing
