// The rule that keeps audio clips on the track from overlapping: the clip
// just edited wins, and every other clip it covers is trimmed, split around
// it or removed.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "engine/show/audio_track.hpp"

namespace quorvexia::runtime {

struct OverlapResolution {
  std::vector<std::uint64_t> removed;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> splits;  // (parent, new piece)
};

// A copy of the clip starting at `frame` (inside it), the source offset
// moved on by as much.
engine::AudioClip trimmed_to_start_at(const engine::AudioClip& clip, std::uint64_t frame);

// Resolves the overlaps of the clip `edited` with every clip not in `spared`;
// new pieces take ids from `next_id` (none when it is exhausted). Clips left
// without length are removed.
OverlapResolution resolve_audio_overlap_sparing(std::vector<engine::AudioClip>& clips, std::uint64_t edited,
                                                const std::set<std::uint64_t>& spared,
                                                std::uint64_t& next_id);

}  // namespace quorvexia::runtime
