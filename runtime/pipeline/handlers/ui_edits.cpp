// Undo capture of the GUI's cue and timeline edits.
#include "runtime/pipeline/handlers/ui_edits.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "runtime/pipeline/command/cue_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/handlers/cue_edits.hpp"
#include "runtime/pipeline/handlers/timeline_edits.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/undo/history.hpp"
#include "runtime/pipeline/undo/slices.hpp"

namespace quorvexia::runtime {

namespace {

using S = UndoSubject;

std::string target_text(const engine::AutomationTarget& t) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, engine::AutomationTarget::OutputGroupFxControl>) {
          return fmt::format("OutputGroupFxControl({}, {}, {})", v.output_group_id, v.effect_id,
                             v.control_key);
        } else if constexpr (std::is_same_v<T, engine::AutomationTarget::OutputGroupMacro>) {
          return fmt::format("OutputGroupMacro({}, {})", v.output_group_id, v.link_index);
        } else if constexpr (std::is_same_v<T, engine::AutomationTarget::OutputGroupOpacity>) {
          return fmt::format("OutputGroupOpacity({})", v.output_group_id);
        } else {
          return fmt::format("OutputGroupClipParam({}, {})", v.output_group_id,
                             engine::clip::to_string(v.target));
        }
      },
      t.target);
}

struct CueKey {
  S subject;
  std::optional<std::string> key;
};

CueKey cue_key(const CueEdit& edit) {
  return std::visit(
      [](const auto& e) -> CueKey {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, CueEdit::AddCue>) return {S::AddCue, {}};
        if constexpr (std::is_same_v<T, CueEdit::RemoveCue>) return {S::RemoveCue, {}};
        if constexpr (std::is_same_v<T, CueEdit::ReorderCue>) return {S::ReorderCue, {}};
        if constexpr (std::is_same_v<T, CueEdit::SetOutputGroupClip> ||
                      std::is_same_v<T, CueEdit::SetOutputGroupClear>)
          return {S::EditCueAssignment, {}};
        if constexpr (std::is_same_v<T, CueEdit::SetCueDuration>)
          return {S::EditCueTiming, fmt::format("dur:{}", e.index)};
        if constexpr (std::is_same_v<T, CueEdit::SetCueFadeIn>)
          return {S::EditCueTiming, fmt::format("fadein:{}", e.index)};
        if constexpr (std::is_same_v<T, CueEdit::SetCueFadeOut>)
          return {S::EditCueTiming, fmt::format("fadeout:{}", e.index)};
        if constexpr (std::is_same_v<T, CueEdit::SetCueHold> || std::is_same_v<T, CueEdit::SetCueTransition>)
          return {S::EditCueTiming, {}};
        if constexpr (std::is_same_v<T, CueEdit::SetCueOverride>)
          return {S::EditCueOverride, fmt::format("override:{}:{}", e.index, target_text(e.target))};
        if constexpr (std::is_same_v<T, CueEdit::SetCueOverrideColor>)
          return {S::EditCueOverride, fmt::format("coloroverride:{}:{}", e.index, target_text(e.target))};
        if constexpr (std::is_same_v<T, CueEdit::RemoveCueOverride>) return {S::EditCueOverride, {}};
        if constexpr (std::is_same_v<T, CueEdit::SetDefaultDuration>) return {S::EditCueList, "defaultdur"};
        if constexpr (std::is_same_v<T, CueEdit::SetDefaultFadeIn>) return {S::EditCueList, "defaultfadein"};
        if constexpr (std::is_same_v<T, CueEdit::SetDefaultFadeOut>)
          return {S::EditCueList, "defaultfadeout"};
        if constexpr (std::is_same_v<T, CueEdit::AddCueList>) return {S::AddCueList, {}};
        if constexpr (std::is_same_v<T, CueEdit::RemoveCueList>) return {S::RemoveCueList, {}};
        if constexpr (std::is_same_v<T, CueEdit::RenameCueList>) return {S::RenameCueList, {}};
        return {S::EditCueList, {}};
      },
      edit.value);
}

struct TimelineKey {
  S subject;
  std::optional<std::string> key;
  bool needs_gesture = false;
};

TimelineKey timeline_key(const TimelineEdit& edit) {
  using E = TimelineEdit;
  return std::visit(
      [](const auto& e) -> TimelineKey {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, E::AddClip>) return {S::AddTimelineClip, {}};
        if constexpr (std::is_same_v<T, E::RemoveClip>) return {S::RemoveTimelineClip, {}};
        if constexpr (std::is_same_v<T, E::MoveClip> || std::is_same_v<T, E::MoveClips>)
          return {S::MoveTimelineClip, {}};
        if constexpr (std::is_same_v<T, E::CloneClips>) return {S::CloneTimelineClip, {}};
        if constexpr (std::is_same_v<T, E::MoveSelection>)
          return {e.clips.empty() ? S::MoveKeyframe : S::MoveTimelineClip, {}};
        if constexpr (std::is_same_v<T, E::TrimClip>) return {S::TrimTimelineClip, {}};
        if constexpr (std::is_same_v<T, E::SetClipFade>)
          return {S::EditFade, fmt::format("fade:{}", e.timeline_clip_id)};
        if constexpr (std::is_same_v<T, E::SetClipTransition>) return {S::EditFade, {}};
        if constexpr (std::is_same_v<T, E::SplitClips>) return {S::SplitClip, {}};
        if constexpr (std::is_same_v<T, E::AddMarker>) return {S::AddMarker, {}};
        if constexpr (std::is_same_v<T, E::AddMarkers>)
          return {e.markers.size() == 1 ? S::AddMarker : S::AddMarkers, {}};
        if constexpr (std::is_same_v<T, E::RemoveMarker>) return {S::RemoveMarker, {}};
        if constexpr (std::is_same_v<T, E::MoveMarker>) return {S::MoveMarker, {}};
        if constexpr (std::is_same_v<T, E::EditMarker>) return {S::EditMarker, {}};
        if constexpr (std::is_same_v<T, E::AddTempoPoint>) return {S::AddTempoChange, {}};
        if constexpr (std::is_same_v<T, E::RemoveTempoPoint>) return {S::RemoveTempoChange, {}};
        if constexpr (std::is_same_v<T, E::MoveTempoPoint>)
          return {S::MoveTempoChange, fmt::format("tempomove:{}", e.point_id), true};
        if constexpr (std::is_same_v<T, E::SetTempoPointBpm>)
          return {S::EditTempo, fmt::format("tempo:{}", e.point_id), true};
        if constexpr (std::is_same_v<T, E::SetTimelineStartBpm>) return {S::EditTempo, "starttempo", true};
        if constexpr (std::is_same_v<T, E::SetAudioClipBeatGrid>)
          return {S::EditBeatGrid, fmt::format("beatgrid:{}", e.clip_id), true};
        if constexpr (std::is_same_v<T, E::AddAudioClip>) return {S::AddAudioClip, {}};
        if constexpr (std::is_same_v<T, E::RemoveAudioClip>) return {S::RemoveAudioClip, {}};
        if constexpr (std::is_same_v<T, E::MoveAudioClip>)
          return {S::MoveAudioClip, fmt::format("audiomove:{}", e.clip_id), true};
        if constexpr (std::is_same_v<T, E::MoveAudioClips>) return {S::MoveAudioClip, {}};
        if constexpr (std::is_same_v<T, E::TrimAudioClip>)
          return {S::TrimAudioClip, fmt::format("audiotrim:{}", e.clip_id), true};
        if constexpr (std::is_same_v<T, E::SetAudioClipVolume>)
          return {S::AudioClipVolume, fmt::format("audiovolume:{}", e.clip_id), true};
        if constexpr (std::is_same_v<T, E::RemoveLane>) return {S::RemoveLane, {}};
        if constexpr (std::is_same_v<T, E::ToggleLane>) return {S::ToggleLane, {}};
        if constexpr (std::is_same_v<T, E::EnsureKeyframe> || std::is_same_v<T, E::EnsureColorKeyframe> ||
                      std::is_same_v<T, E::AddKeyframe>)
          return {S::AddKeyframe, {}};
        if constexpr (std::is_same_v<T, E::KeyframeAllLanes>) return {S::KeyframeAll, {}};
        if constexpr (std::is_same_v<T, E::ClearKeyframesAtFrame> || std::is_same_v<T, E::ClearWindow>)
          return {S::ClearKeyframes, {}};
        if constexpr (std::is_same_v<T, E::RemoveKeyframe> || std::is_same_v<T, E::RemoveKeyframes>)
          return {S::RemoveKeyframe, {}};
        if constexpr (std::is_same_v<T, E::MoveKeyframe>)
          return {S::MoveKeyframe, fmt::format("kfmove:{}:{}", e.lane_id, e.keyframe_id)};
        if constexpr (std::is_same_v<T, E::MoveKeyframes>) {
          std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
          for (const auto& m : e.moves) pairs.emplace_back(m.lane_id, m.keyframe_id);
          std::sort(pairs.begin(), pairs.end());
          std::string text = "kfmovemany:[";
          for (std::size_t i = 0; i < pairs.size(); ++i) {
            text += fmt::format("{}({}, {})", i == 0 ? "" : ", ", pairs[i].first, pairs[i].second);
          }
          return {S::MoveKeyframe, text + "]", true};
        }
        return {S::SetCurve, {}};
      },
      edit.value);
}

UndoSelection selection(const Pipeline& p) { return {p.selected_cell, p.selected_layer}; }

}  // namespace

void handle_cue_edit_ui(Pipeline& p, CueEdit edit, std::optional<std::uint64_t> gesture) {
  const auto [subject, text] = cue_key(edit);
  std::optional<MergeKey> key;
  if (text) key = MergeKey{MergeKey::CueText{hash_key(*text)}, gesture};
  engine::CueState before = p.cues;
  const auto selection_before = selection(p);
  const auto now = p.clock().now();
  apply_cue_edit(p, std::move(edit));
  if (cue_state_eq(before, p.cues)) return;
  p.undo_history->record(key, subject, UndoPayload(CuePayload{std::move(before), p.cues}), selection_before,
                        selection(p), now);
  ++p.project_revision;
}

void handle_timeline_edit_ui(Pipeline& p, TimelineEdit edit, std::optional<std::uint64_t> gesture) {
  const auto [subject, text, needs_gesture] = timeline_key(edit);
  std::optional<MergeKey> key;
  if (text && (!needs_gesture || gesture)) key = MergeKey{MergeKey::TimelineText{hash_key(*text)}, gesture};
  auto before = TimelineSlice{}.snapshot(p);
  const auto selection_before = selection(p);
  const auto now = p.clock().now();
  apply_timeline_edit(p, std::move(edit));
  auto after = TimelineSlice{}.snapshot(p);
  if (before == after) return;
  p.undo_history->record(key, subject, UndoPayload(TimelinePayload{std::move(before), std::move(after)}),
                        selection_before, selection(p), now);
  ++p.project_revision;
}

}  // namespace quorvexia::runtime
