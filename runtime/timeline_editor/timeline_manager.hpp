// TimelineManager: the timeline editing engine the show thread edits and
// plays the timeline with. The timeline's parts live in the pipeline and are
// handed in with it; the manager decides how clips are placed, trimmed,
// split and moved, how markers, tempo points and keyframes are kept, which
// clip each output group shows at a frame and what the lanes give there.
// Each edit returns whether it changed something where the caller needs to
// know. The engine plugs in behind this interface.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/show/automation.hpp"
#include "engine/show/timeline.hpp"
#include "engine/show/transition.hpp"
#include "runtime/output_group/tweens.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"

namespace quorvexia::runtime {

class Pipeline;

// Which clip a group shows at a frame of the timeline.
struct TimelineGroupAssignment {
  std::uint32_t output_group_id = 0;
  std::optional<std::uint64_t> clip_id;
  float opacity = 1.0f;
  std::optional<output_group::ActiveTransition> transition;  // the blend in progress
};

class TimelineManager {
 public:
  virtual ~TimelineManager() = default;

  // ---- clips ----
  virtual std::uint64_t add_clip_with_fade(Pipeline& p, const TimelineClipSource& clip) = 0;
  virtual void remove_clip_with_automation(Pipeline& p, std::uint64_t timeline_clip_id) = 0;
  virtual std::vector<std::uint64_t> clone_clips(Pipeline& p,
                                                 const std::vector<TimelineClipSource>& sources) = 0;
  virtual void trim_clip(Pipeline& p, std::uint64_t timeline_clip_id, std::uint64_t new_start,
                         std::uint64_t new_duration) = 0;
  virtual bool split_clips(Pipeline& p, std::uint64_t frame, const std::vector<std::uint64_t>& ids) = 0;
  virtual void close_gap_before_blend(Pipeline& p, std::uint64_t timeline_clip_id) = 0;
  virtual bool moves_keep_clips_apart(const Pipeline& p,
                                      const std::vector<TimelineClipMove>& moves) const = 0;
  virtual void move_clips(Pipeline& p, const std::vector<TimelineClipMove>& moves) = 0;
  // Moves clips with the automation they carry, retargeting lanes carried
  // into another output group.
  virtual void move_selection_with_keyframes(
      Pipeline& p, const std::vector<TimelineClipMove>& clips,
      const std::vector<engine::AutomationKeyframeMove>& keyframes) = 0;

  // ---- markers and tempo points ----
  virtual bool insert_marker(Pipeline& p, const NewMarker& marker) = 0;
  virtual bool add_markers(Pipeline& p, const std::vector<NewMarker>& markers) = 0;
  virtual bool remove_marker(Pipeline& p, std::uint64_t marker_id) = 0;
  virtual bool move_marker(Pipeline& p, std::uint64_t marker_id, std::uint64_t frame) = 0;
  virtual bool edit_marker(Pipeline& p, std::uint64_t marker_id, const std::string& name,
                           engine::MarkerColor color) = 0;
  virtual bool add_tempo_point(Pipeline& p, std::uint64_t frame, double bpm) = 0;
  virtual bool remove_tempo_point(Pipeline& p, std::uint64_t point_id) = 0;
  virtual bool move_tempo_point(Pipeline& p, std::uint64_t point_id, std::uint64_t frame) = 0;

  // ---- automation ----
  virtual void remove_automation_lane(Pipeline& p, std::uint64_t lane_id) = 0;
  virtual void upsert_keyframe(Pipeline& p, const engine::AutomationTarget& target, std::uint64_t frame,
                               float value, engine::CurveType curve) = 0;
  virtual void upsert_color_keyframe(Pipeline& p, const engine::AutomationTarget& target, std::uint64_t frame,
                                     const engine::AutomationColor& color, engine::CurveType curve) = 0;
  virtual bool clear_keyframes_at_frame(Pipeline& p, std::uint64_t frame) = 0;
  virtual void add_automation_keyframe(Pipeline& p, std::uint64_t lane_id, std::uint64_t frame, float value,
                                       engine::CurveType curve) = 0;
  virtual void remove_automation_keyframe(Pipeline& p, std::uint64_t lane_id, std::uint64_t keyframe_id) = 0;
  virtual void remove_automation_keyframes(Pipeline& p, const std::vector<KeyframeRef>& keyframes) = 0;
  virtual void clear_automation_window(Pipeline& p, std::uint32_t group, std::uint64_t start,
                                       std::uint64_t end) = 0;
  virtual void move_keyframes(Pipeline& p, const std::vector<engine::AutomationKeyframeMove>& moves) = 0;

  // ---- undo ----
  // Undo patched the timeline's lists back to a snapshot: the next clip,
  // lane, marker and tempo-point ids become one above the largest id in
  // each list, or 1 for an empty one.
  virtual void recount_ids(const Pipeline& p) = 0;

  // ---- playback ----
  virtual std::vector<TimelineGroupAssignment> tick(const Pipeline& p, std::uint64_t position,
                                                    const std::vector<std::uint32_t>& groups) = 0;
  virtual std::vector<std::pair<engine::AutomationTarget, float>> interpolate_automation(
      const Pipeline& p, std::uint64_t frame, const std::vector<std::uint32_t>& groups) = 0;
  virtual std::vector<std::pair<engine::AutomationTarget, engine::AutomationColor>>
  interpolate_automation_colors(const Pipeline& p, std::uint64_t frame,
                                const std::vector<std::uint32_t>& groups) = 0;
};

}  // namespace quorvexia::runtime
