// TimelineEdit: edits of the timeline's clips, markers, tempo points, audio
// clips and automation lanes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/frame/easing.hpp"
#include "engine/show/audio_track.hpp"
#include "engine/show/automation.hpp"
#include "engine/show/timeline.hpp"
#include "engine/show/transition.hpp"

namespace quorvexia::runtime {

struct PipelineCommand;

struct TimelineClipMove {
  std::uint64_t timeline_clip_id = 0;
  std::uint64_t new_start_frame = 0;
  std::optional<std::uint32_t> new_output_group_id;
};

// A timeline clip without its id.
struct TimelineClipSource {
  std::uint64_t clip_id = 0;
  std::uint32_t output_group_id = 0;
  std::uint64_t start_frame = 0;
  std::uint64_t duration_frames = 0;
  std::uint64_t fade_in_frames = 0;
  std::uint64_t fade_out_frames = 0;
  std::optional<engine::ClipTransition> transition;
};

struct KeyframeRef {
  std::uint64_t lane_id = 0;
  std::uint64_t keyframe_id = 0;
};

struct NewMarker {
  std::string name;
  std::uint64_t frame = 0;
  engine::MarkerColor color = engine::MarkerColor::Yellow;
};

struct AudioClipMove {
  std::uint64_t clip_id = 0;
  std::uint64_t new_start_frame = 0;
};

struct TimelineEdit {
  struct AddClip {
    std::uint64_t clip_id = 0;
    std::uint32_t output_group_id = 0;
    std::uint64_t start_frame = 0;
    std::uint64_t duration_frames = 0;
    std::uint64_t fade_in_frames = 0;
    std::uint64_t fade_out_frames = 0;
    std::optional<engine::ClipTransition> transition_in;
  };
  struct RemoveClip {
    std::uint64_t timeline_clip_id = 0;
  };
  struct MoveClip {
    std::uint64_t timeline_clip_id = 0;
    std::uint64_t new_start_frame = 0;
    std::optional<std::uint32_t> new_output_group_id;
  };
  struct MoveClips {
    std::vector<TimelineClipMove> moves;
  };
  struct CloneClips {
    std::vector<TimelineClipSource> sources;
  };
  struct MoveSelection {
    std::vector<TimelineClipMove> clips;
    std::vector<engine::AutomationKeyframeMove> keyframes;
    bool with_keyframes = false;
  };
  struct TrimClip {
    std::uint64_t timeline_clip_id = 0;
    std::uint64_t new_start = 0;
    std::uint64_t new_duration = 0;
  };
  struct SetClipFade {
    std::uint64_t timeline_clip_id = 0;
    std::uint64_t fade_in_frames = 0;
    std::uint64_t fade_out_frames = 0;
  };
  struct SetClipTransition {
    std::uint64_t timeline_clip_id = 0;
    std::optional<engine::ClipTransition> transition;
  };
  struct SplitClips {
    std::uint64_t frame = 0;
    std::vector<std::uint64_t> timeline_clip_ids;
    std::vector<std::uint64_t> audio_clip_ids;
  };
  struct AddMarker {
    std::uint64_t frame = 0;
  };
  struct AddMarkers {
    std::vector<NewMarker> markers;
  };
  struct RemoveMarker {
    std::uint64_t marker_id = 0;
  };
  struct MoveMarker {
    std::uint64_t marker_id = 0;
    std::uint64_t frame = 0;
  };
  struct EditMarker {
    std::uint64_t marker_id = 0;
    std::string name;
    engine::MarkerColor color{};
  };
  struct AddTempoPoint {
    std::uint64_t frame = 0;
    double bpm = 120.0;
  };
  struct RemoveTempoPoint {
    std::uint64_t point_id = 0;
  };
  struct MoveTempoPoint {
    std::uint64_t point_id = 0;
    std::uint64_t frame = 0;
  };
  struct SetTempoPointBpm {
    std::uint64_t point_id = 0;
    double bpm = 120.0;
  };
  struct SetTimelineStartBpm {
    double bpm = 120.0;
  };
  struct SetAudioClipBeatGrid {
    std::uint64_t clip_id = 0;
    std::optional<engine::BeatGrid> beat_grid;
  };
  struct AddAudioClip {
    std::string file_path;
    std::uint64_t start_frame = 0;
  };
  struct RemoveAudioClip {
    std::uint64_t clip_id = 0;
  };
  struct MoveAudioClip {
    std::uint64_t clip_id = 0;
    std::uint64_t new_start_frame = 0;
  };
  struct MoveAudioClips {
    std::vector<AudioClipMove> moves;
  };
  struct TrimAudioClip {
    std::uint64_t clip_id = 0;
    std::uint64_t new_start_frame = 0;
    std::uint64_t new_duration_frames = 0;
    std::uint64_t new_source_offset_frames = 0;
  };
  struct SetAudioClipVolume {
    std::uint64_t clip_id = 0;
    float volume = 1.0f;
  };
  struct RemoveLane {
    std::uint64_t lane_id = 0;
  };
  struct ToggleLane {
    std::uint64_t lane_id = 0;
  };
  struct EnsureKeyframe {
    engine::AutomationTarget target{};
    std::uint64_t frame = 0;
    float value = 0.0f;
    engine::CurveType curve{};
  };
  struct EnsureColorKeyframe {
    engine::AutomationTarget target{};
    std::uint64_t frame = 0;
    std::array<float, 3> color{};
    engine::CurveType curve{};
  };
  struct KeyframeAllLanes {
    std::uint64_t frame = 0;
    bool changed_only = false;
  };
  struct ClearKeyframesAtFrame {
    std::uint64_t frame = 0;
  };
  struct AddKeyframe {
    std::uint64_t lane_id = 0;
    std::uint64_t frame = 0;
    float value = 0.0f;
    engine::CurveType curve{};
  };
  struct RemoveKeyframe {
    std::uint64_t lane_id = 0;
    std::uint64_t keyframe_id = 0;
  };
  struct MoveKeyframe {
    std::uint64_t lane_id = 0;
    std::uint64_t keyframe_id = 0;
    std::uint64_t new_frame = 0;
    float new_value = 0.0f;
  };
  struct RemoveKeyframes {
    std::vector<KeyframeRef> keyframes;
  };
  struct MoveKeyframes {
    std::vector<engine::AutomationKeyframeMove> moves;
  };
  struct SetKeyframeCurve {
    std::uint64_t lane_id = 0;
    std::uint64_t keyframe_id = 0;
    engine::CurveType curve{};
  };
  struct ClearWindow {
    std::uint32_t output_group_id = 0;
    std::uint64_t start_frame = 0;
    std::uint64_t end_frame = 0;
  };

  using Variant =
      std::variant<AddClip, RemoveClip, MoveClip, MoveClips, CloneClips, MoveSelection, TrimClip, SetClipFade,
                   SetClipTransition, SplitClips, AddMarker, AddMarkers, RemoveMarker, MoveMarker, EditMarker,
                   AddTempoPoint, RemoveTempoPoint, MoveTempoPoint, SetTempoPointBpm, SetTimelineStartBpm,
                   SetAudioClipBeatGrid, AddAudioClip, RemoveAudioClip, MoveAudioClip, MoveAudioClips,
                   TrimAudioClip, SetAudioClipVolume, RemoveLane, ToggleLane, EnsureKeyframe,
                   EnsureColorKeyframe, KeyframeAllLanes, ClearKeyframesAtFrame, AddKeyframe, RemoveKeyframe,
                   MoveKeyframe, RemoveKeyframes, MoveKeyframes, SetKeyframeCurve, ClearWindow>;
  Variant value;

  TimelineEdit(Variant v);
  TimelineEdit(TimelineEdit&&) noexcept;
  TimelineEdit& operator=(TimelineEdit&&) noexcept;
  ~TimelineEdit();
  std::size_t index() const { return value.index(); }

  PipelineCommand into_ui() &&;
  PipelineCommand into_ui_gesture(std::uint64_t gesture) &&;
};

}  // namespace quorvexia::runtime
