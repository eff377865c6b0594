#pragma once

// ControlStateView: the read-only view of the show that controller values
// are resolved against — the selections, transport flags, tempo, clips and
// output groups. The show thread fills one from its state before it polls
// the controllers; it refers to that state and lives no longer than the poll.
//
// Thread ownership: the thread that built it (the show thread, or the control
// API's thread for a one-off value).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/clip/model/clip.hpp"
#include "engine/show/timecode.hpp"
#include "runtime/output_group/output_group.hpp"

namespace quorvexia::runtime {

// A clip and one of its layers, resolved from the view.
struct ClipLayerRef {
  const engine::clip::Clip* clip = nullptr;
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
};

struct ControlStateView {
  std::optional<std::uint64_t> selected_clip_id;
  std::optional<std::uint64_t> selected_layer_id;
  std::optional<std::uint32_t> selected_output_group_id;
  std::uint64_t timecode_length_frames = 0;
  std::uint64_t timecode_position_frames = 0;
  engine::FrameRate timecode_rate = engine::kDefaultFrameRate;  // of the frame counts above
  float speed = 1.0f;
  float bpm = 120.0f;
  bool blackout = false;
  bool cue_list_loop = false;
  bool timecode_loop_clip = false;
  bool audio_muted = false;
  bool cue_list_playing = false;
  bool timecode_playing = false;
  std::span<const engine::clip::Clip> clips;
  std::span<const output_group::OutputGroup> output_groups;

  const engine::clip::Clip* find_clip(std::uint64_t id) const;
  const engine::clip::Clip* selected_clip() const;
  const output_group::OutputGroup* find_group(std::uint32_t id) const;
  // The selected clip with the selected layer, which must be one of its layers.
  std::optional<ClipLayerRef> resolve_selected() const;
  // The selected clip with its layer at `index`; no selected layer needed.
  std::optional<ClipLayerRef> resolve_layer_by_index(std::uint64_t index) const;
};

}  // namespace quorvexia::runtime
