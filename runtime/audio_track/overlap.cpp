// Resolving overlaps on the audio track.
#include "runtime/audio_track/overlap.hpp"

#include <algorithm>
#include <limits>

#include "runtime/audio_track/track_state.hpp"

namespace quorvexia::runtime {

namespace {
std::uint64_t end_of(const engine::AudioClip& c) {
  const auto max = std::numeric_limits<std::uint64_t>::max();
  return c.duration_frames > max - c.start_frame ? max : c.start_frame + c.duration_frames;
}
}  // namespace

engine::AudioClip trimmed_to_start_at(const engine::AudioClip& clip, std::uint64_t frame) {
  engine::AudioClip piece = clip;
  const std::uint64_t cut = frame - clip.start_frame;
  piece.start_frame = frame;
  piece.source_offset_frames = clip.source_offset_frames + cut;
  piece.duration_frames = clip.duration_frames - cut;
  return piece;
}

OverlapResolution resolve_audio_overlap_sparing(std::vector<engine::AudioClip>& clips, std::uint64_t edited,
                                                const std::set<std::uint64_t>& spared,
                                                std::uint64_t& next_id) {
  OverlapResolution r;
  auto e = std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.id == edited; });
  if (e == clips.end() || e->duration_frames == 0) return r;
  const std::uint64_t es = e->start_frame;
  const std::uint64_t ee = end_of(*e);
  std::vector<engine::AudioClip> pieces;
  for (auto& c : clips) {
    if (c.id == edited || spared.contains(c.id)) continue;
    const std::uint64_t cs = c.start_frame;
    const std::uint64_t ce = end_of(c);
    if (!(cs < ee && es < ce)) continue;
    if (cs >= es && ce <= ee) {
      c.duration_frames = 0;
    } else if (cs < es && ce > ee) {
      if (next_id != kAudioClipIdsExhausted) {
        auto piece = trimmed_to_start_at(c, ee);
        piece.id = next_id++;
        r.splits.emplace_back(c.id, piece.id);
        pieces.push_back(std::move(piece));
      }
      c.duration_frames = es - cs;
    } else if (cs < es) {
      c.duration_frames = es - cs;
    } else {
      c = trimmed_to_start_at(c, ee);
    }
  }
  clips.insert(clips.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  std::erase_if(clips, [&](const engine::AudioClip& c) {
    if (c.duration_frames != 0 || c.id == edited) return false;
    r.removed.push_back(c.id);
    return true;
  });
  return r;
}

}  // namespace quorvexia::runtime
