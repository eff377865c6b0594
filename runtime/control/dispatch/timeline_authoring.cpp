// Reading, checking and sending timeline edit requests.

#include "runtime/control/dispatch/timeline_authoring.hpp"

#include <array>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_set>

#include "engine/clip/model/clip.hpp"
#include "engine/json/record.hpp"
#include "runtime/control/dispatch/authoring_wire.hpp"
#include "runtime/output_group/automation_target_kind.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;
using E = TimelineEdit;

// The request's own element readers, found by the record layer for the
// lists of the edit records (defined below).
static json::Status read_json(json::Reader& r, json::Node v, TimelineClipMove& out);
static json::Status read_json(json::Reader& r, json::Node v, TimelineClipSource& out);
static json::Status read_json(json::Reader& r, json::Node v, NewMarker& out);
static json::Status read_json(json::Reader& r, json::Node v, KeyframeRef& out);

}  // namespace quorvexia::runtime

namespace quorvexia::engine {
static json::Status read_json(json::Reader& r, json::Node v, AutomationKeyframeMove& out);
}

namespace quorvexia::runtime {

// ---- reading ----------------------------------------------------------------------

namespace {

// The request names and the variants they are read into, in declaration
// order; "set_start_bpm" is read into SetTimelineStartBpm.
constexpr std::array<std::string_view, kTimelineEditOperationCount> kActions = {
    "add_clip",         "remove_clip",         "move_clip",
    "move_clips",       "clone_clips",         "trim_clip",
    "set_clip_fade",    "set_clip_transition", "add_marker",
    "add_markers",      "remove_marker",       "move_marker",
    "edit_marker",      "add_tempo_point",     "remove_tempo_point",
    "move_tempo_point", "set_tempo_point_bpm", "set_start_bpm",
    "set_audio_clip_beat_grid", "remove_lane", "toggle_lane",
    "ensure_keyframe",  "ensure_color_keyframe", "keyframe_all_lanes",
    "clear_keyframes_at_frame", "add_keyframe", "remove_keyframe",
    "move_keyframe",    "remove_keyframes",    "move_keyframes",
    "set_keyframe_curve", "clear_window"};
const json::EnumSpec kActionSpec{kActions};

// A 32-bit float from any JSON number; one beyond the float range becomes an
// infinity (and is refused as not finite by the checks, not here).
json::Status read_f32(json::Reader& r, json::Node v, float& out) {
  double d = 0.0;
  if (!v.read_number(d)) return r.fail(v, json::invalid_type(r.describe(v), "f32"));
  out = static_cast<float>(d);
  return {};
}

json::Status read_color(json::Reader& r, json::Node v, std::array<float, 3>& out) {
  constexpr std::string_view kExpected = "an array of length 3";
  if (!v.is_array()) return r.fail(v, json::invalid_type(r.describe(v), kExpected));
  if (v.size() < 3) return r.fail(v, json::invalid_length(v.size(), kExpected));
  std::size_t i = 0;
  for (json::Node item : v.items()) {
    if (i == 3) break;
    json::PathScope at(r, i);
    QV_JSON_TRY(read_f32(r, item, out[i]));
    ++i;
  }
  return json::detail::check_sequence_end(r, v, 3);
}

// A present transition: null is refused by the transition's own reader.
json::Status read_transition(json::Reader& r, json::Node v, std::optional<engine::ClipTransition>& out) {
  engine::ClipTransition t;
  QV_JSON_TRY(read_json(r, v, t));
  out = t;
  return {};
}

json::Status read_target(json::Reader& r, json::Node v, engine::AutomationTarget& out) {
  return authoring_wire::read_automation_target(r, v, out);
}

// A JSON array of elements each read by `read`; anything else is refused.
template <class T, class Fn>
json::Status read_list(json::Reader& r, json::Node v, std::vector<T>& out, Fn read) {
  if (!v.is_array()) return r.fail(v, json::invalid_type(r.describe(v), "a sequence"));
  out.clear();
  out.reserve(v.size());
  std::size_t i = 0;
  for (json::Node item : v.items()) {
    json::PathScope at(r, i++);
    QV_JSON_TRY(read(r, item, out.emplace_back()));
  }
  return {};
}

// A fixed tuple without key names: an array of exactly `count` elements.
json::Status expect_tuple_of(json::Reader& r, json::Node v, std::size_t count) {
  const std::string expected = "a tuple of size " + std::to_string(count);
  if (!v.is_array()) return r.fail(v, json::invalid_type(r.describe(v), expected));
  if (v.size() < count) return r.fail(v, json::invalid_length(v.size(), expected));
  return json::detail::check_sequence_end(r, v, count);
}

json::Status read_clip_move(json::Reader& r, json::Node v, TimelineClipMove& out) {
  QV_JSON_TRY(expect_tuple_of(r, v, 3));
  const auto items = v.items();
  auto it = items.begin();
  {
    json::PathScope at(r, std::size_t{0});
    QV_JSON_TRY(read_json(r, *it, out.timeline_clip_id));
  }
  ++it;
  {
    json::PathScope at(r, std::size_t{1});
    QV_JSON_TRY(read_json(r, *it, out.new_start_frame));
  }
  ++it;
  json::PathScope at(r, std::size_t{2});
  return read_json(r, *it, out.new_output_group_id);
}

json::Status read_keyframe_ref(json::Reader& r, json::Node v, KeyframeRef& out) {
  QV_JSON_TRY(expect_tuple_of(r, v, 2));
  const auto items = v.items();
  auto it = items.begin();
  {
    json::PathScope at(r, std::size_t{0});
    QV_JSON_TRY(read_json(r, *it, out.lane_id));
  }
  ++it;
  json::PathScope at(r, std::size_t{1});
  return read_json(r, *it, out.keyframe_id);
}

// ---- the records ----

using json::field;

const auto kSource = json::record<TimelineClipSource>(
                         "TimelineClipSource", field("clip_id", &TimelineClipSource::clip_id).required(),
                         field("output_group_id", &TimelineClipSource::output_group_id).required(),
                         field("start_frame", &TimelineClipSource::start_frame).required(),
                         field("duration_frames", &TimelineClipSource::duration_frames).required(),
                         field("fade_in_frames", &TimelineClipSource::fade_in_frames),
                         field("fade_out_frames", &TimelineClipSource::fade_out_frames),
                         field("transition_in", &TimelineClipSource::transition))
                         .refuse_unknown();

// add_clip's keys stand beside "action"; an undeclared one is reported only
// once every declared key has read (see read_add_clip).
const auto kAddClip = json::record<E::AddClip>("AddClip", field("clip_id", &E::AddClip::clip_id).required(),
                                               field("output_group_id", &E::AddClip::output_group_id).required(),
                                               field("start_frame", &E::AddClip::start_frame).required(),
                                               field("duration_frames", &E::AddClip::duration_frames).required(),
                                               field("fade_in_frames", &E::AddClip::fade_in_frames),
                                               field("fade_out_frames", &E::AddClip::fade_out_frames),
                                               field("transition_in", &E::AddClip::transition_in));

const auto kMarkerCreate = json::record<NewMarker>("MarkerCreate", field("frame", &NewMarker::frame).required(),
                                                   field("name", &NewMarker::name),
                                                   field("color", &NewMarker::color))
                               .refuse_unknown();

const auto kKeyframeMove =
    json::record<engine::AutomationKeyframeMove>(
        "KeyframeMove", field("lane_id", &engine::AutomationKeyframeMove::lane_id).required(),
        field("keyframe_id", &engine::AutomationKeyframeMove::keyframe_id).required(),
        field("new_frame", &engine::AutomationKeyframeMove::new_frame).required(),
        field("new_value", &engine::AutomationKeyframeMove::new_value).required().read_with(read_f32))
        .refuse_unknown();

json::Status read_source(json::Reader& r, json::Node v, TimelineClipSource& out) {
  return json::read_record(r, v, out, kSource);
}
json::Status read_marker(json::Reader& r, json::Node v, NewMarker& out) {
  return json::read_record(r, v, out, kMarkerCreate);
}
json::Status read_keyframe_move(json::Reader& r, json::Node v, engine::AutomationKeyframeMove& out) {
  return json::read_record(r, v, out, kKeyframeMove);
}
}  // namespace
static json::Status read_keyframe_move_element(json::Reader& r, json::Node v, engine::AutomationKeyframeMove& out) {
  return read_keyframe_move(r, v, out);
}
namespace {

json::Status read_moves(json::Reader& r, json::Node v, std::vector<TimelineClipMove>& out) {
  return read_list(r, v, out, read_clip_move);
}
json::Status read_sources(json::Reader& r, json::Node v, std::vector<TimelineClipSource>& out) {
  return read_list(r, v, out, read_source);
}
json::Status read_markers(json::Reader& r, json::Node v, std::vector<NewMarker>& out) {
  return read_list(r, v, out, read_marker);
}
json::Status read_keyframe_refs(json::Reader& r, json::Node v, std::vector<KeyframeRef>& out) {
  return read_list(r, v, out, read_keyframe_ref);
}
json::Status read_keyframe_moves(json::Reader& r, json::Node v, std::vector<engine::AutomationKeyframeMove>& out) {
  return read_list(r, v, out, read_keyframe_move);
}

// The request side of set_audio_clip_beat_grid: the grid keeps its flag.
struct BeatGridEdit {
  std::uint64_t clip_id = 0;
  std::optional<GridRequest> beat_grid;
};

const auto kRemoveClip = json::record<E::RemoveClip>(
                             "RemoveClip", field("timeline_clip_id", &E::RemoveClip::timeline_clip_id).required())
                             .refuse_unknown();
const auto kMoveClip =
    json::record<E::MoveClip>("MoveClip", field("timeline_clip_id", &E::MoveClip::timeline_clip_id).required(),
                              field("new_start_frame", &E::MoveClip::new_start_frame).required(),
                              field("new_output_group_id", &E::MoveClip::new_output_group_id))
        .refuse_unknown();
const auto kMoveClips =
    json::record<E::MoveClips>("MoveClips", field("moves", &E::MoveClips::moves).required().read_with(read_moves))
        .refuse_unknown();
const auto kCloneClips =
    json::record<E::CloneClips>("CloneClips",
                                field("sources", &E::CloneClips::sources).required().read_with(read_sources))
        .refuse_unknown();
const auto kTrimClip =
    json::record<E::TrimClip>("TrimClip", field("timeline_clip_id", &E::TrimClip::timeline_clip_id).required(),
                              field("new_start", &E::TrimClip::new_start).required(),
                              field("new_duration", &E::TrimClip::new_duration).required())
        .refuse_unknown();
const auto kSetClipFade =
    json::record<E::SetClipFade>("SetClipFade",
                                 field("timeline_clip_id", &E::SetClipFade::timeline_clip_id).required(),
                                 field("fade_in_frames", &E::SetClipFade::fade_in_frames).required(),
                                 field("fade_out_frames", &E::SetClipFade::fade_out_frames).required())
        .refuse_unknown();
const auto kSetClipTransition =
    json::record<E::SetClipTransition>(
        "SetClipTransition", field("timeline_clip_id", &E::SetClipTransition::timeline_clip_id).required(),
        field("transition", &E::SetClipTransition::transition).required().read_with(read_transition))
        .refuse_unknown();
const auto kAddMarker =
    json::record<E::AddMarker>("AddMarker", field("frame", &E::AddMarker::frame).required()).refuse_unknown();
const auto kAddMarkers =
    json::record<E::AddMarkers>("AddMarkers",
                                field("markers", &E::AddMarkers::markers).required().read_with(read_markers))
        .refuse_unknown();
const auto kRemoveMarker =
    json::record<E::RemoveMarker>("RemoveMarker", field("marker_id", &E::RemoveMarker::marker_id).required())
        .refuse_unknown();
const auto kMoveMarker =
    json::record<E::MoveMarker>("MoveMarker", field("marker_id", &E::MoveMarker::marker_id).required(),
                                field("frame", &E::MoveMarker::frame).required())
        .refuse_unknown();
const auto kEditMarker =
    json::record<E::EditMarker>("EditMarker", field("marker_id", &E::EditMarker::marker_id).required(),
                                field("name", &E::EditMarker::name).required(),
                                field("color", &E::EditMarker::color).required())
        .refuse_unknown();
const auto kAddTempoPoint =
    json::record<E::AddTempoPoint>("AddTempoPoint", field("frame", &E::AddTempoPoint::frame).required(),
                                   field("bpm", &E::AddTempoPoint::bpm).required())
        .refuse_unknown();
const auto kRemoveTempoPoint =
    json::record<E::RemoveTempoPoint>("RemoveTempoPoint",
                                      field("point_id", &E::RemoveTempoPoint::point_id).required())
        .refuse_unknown();
const auto kMoveTempoPoint =
    json::record<E::MoveTempoPoint>("MoveTempoPoint", field("point_id", &E::MoveTempoPoint::point_id).required(),
                                    field("frame", &E::MoveTempoPoint::frame).required())
        .refuse_unknown();
const auto kSetTempoPointBpm =
    json::record<E::SetTempoPointBpm>("SetTempoPointBpm",
                                      field("point_id", &E::SetTempoPointBpm::point_id).required(),
                                      field("bpm", &E::SetTempoPointBpm::bpm).required())
        .refuse_unknown();
const auto kSetStartBpm =
    json::record<E::SetTimelineStartBpm>("SetStartBpm", field("bpm", &E::SetTimelineStartBpm::bpm).required())
        .refuse_unknown();
const auto kSetBeatGrid =
    json::record<BeatGridEdit>("SetAudioClipBeatGrid", field("clip_id", &BeatGridEdit::clip_id).required(),
                               field("beat_grid", &BeatGridEdit::beat_grid).read_with(authoring_wire::optional_grid_request))
        .refuse_unknown();
const auto kRemoveLane =
    json::record<E::RemoveLane>("RemoveLane", field("lane_id", &E::RemoveLane::lane_id).required()).refuse_unknown();
const auto kToggleLane =
    json::record<E::ToggleLane>("ToggleLane", field("lane_id", &E::ToggleLane::lane_id).required()).refuse_unknown();
const auto kEnsureKeyframe =
    json::record<E::EnsureKeyframe>("EnsureKeyframe",
                                    field("target", &E::EnsureKeyframe::target).required().read_with(read_target),
                                    field("frame", &E::EnsureKeyframe::frame).required(),
                                    field("value", &E::EnsureKeyframe::value).required().read_with(read_f32),
                                    field("curve", &E::EnsureKeyframe::curve).required())
        .refuse_unknown();
const auto kEnsureColorKeyframe =
    json::record<E::EnsureColorKeyframe>(
        "EnsureColorKeyframe", field("target", &E::EnsureColorKeyframe::target).required().read_with(read_target),
        field("frame", &E::EnsureColorKeyframe::frame).required(),
        field("color", &E::EnsureColorKeyframe::color).required().read_with(read_color),
        field("curve", &E::EnsureColorKeyframe::curve).required())
        .refuse_unknown();
const auto kKeyframeAllLanes =
    json::record<E::KeyframeAllLanes>("KeyframeAllLanes", field("frame", &E::KeyframeAllLanes::frame).required(),
                                      field("changed_only", &E::KeyframeAllLanes::changed_only).required())
        .refuse_unknown();
const auto kClearKeyframesAtFrame =
    json::record<E::ClearKeyframesAtFrame>("ClearKeyframesAtFrame",
                                           field("frame", &E::ClearKeyframesAtFrame::frame).required())
        .refuse_unknown();
const auto kAddKeyframe =
    json::record<E::AddKeyframe>("AddKeyframe", field("lane_id", &E::AddKeyframe::lane_id).required(),
                                 field("frame", &E::AddKeyframe::frame).required(),
                                 field("value", &E::AddKeyframe::value).required().read_with(read_f32),
                                 field("curve", &E::AddKeyframe::curve).required())
        .refuse_unknown();
const auto kRemoveKeyframe =
    json::record<E::RemoveKeyframe>("RemoveKeyframe", field("lane_id", &E::RemoveKeyframe::lane_id).required(),
                                    field("keyframe_id", &E::RemoveKeyframe::keyframe_id).required())
        .refuse_unknown();
const auto kMoveKeyframe =
    json::record<E::MoveKeyframe>("MoveKeyframe", field("lane_id", &E::MoveKeyframe::lane_id).required(),
                                  field("keyframe_id", &E::MoveKeyframe::keyframe_id).required(),
                                  field("new_frame", &E::MoveKeyframe::new_frame).required(),
                                  field("new_value", &E::MoveKeyframe::new_value).required().read_with(read_f32))
        .refuse_unknown();
const auto kRemoveKeyframes =
    json::record<E::RemoveKeyframes>(
        "RemoveKeyframes", field("keyframes", &E::RemoveKeyframes::keyframes).required().read_with(read_keyframe_refs))
        .refuse_unknown();
const auto kMoveKeyframes =
    json::record<E::MoveKeyframes>("MoveKeyframes",
                                   field("moves", &E::MoveKeyframes::moves).required().read_with(read_keyframe_moves))
        .refuse_unknown();
const auto kSetKeyframeCurve =
    json::record<E::SetKeyframeCurve>("SetKeyframeCurve",
                                      field("lane_id", &E::SetKeyframeCurve::lane_id).required(),
                                      field("keyframe_id", &E::SetKeyframeCurve::keyframe_id).required(),
                                      field("curve", &E::SetKeyframeCurve::curve).required())
        .refuse_unknown();
const auto kClearWindow =
    json::record<E::ClearWindow>("ClearWindow", field("output_group_id", &E::ClearWindow::output_group_id).required(),
                                 field("start_frame", &E::ClearWindow::start_frame).required(),
                                 field("end_frame", &E::ClearWindow::end_frame).required())
        .refuse_unknown();

// The operation's values: the object with "action" among them, or the array
// of values after the name (read as a record's array form).
struct Operation {
  json::Node values;
  bool positional = false;
};

template <class A, class Rec>
json::Status read_operation(json::Reader& r, const Operation& op, const Rec& rec, TimelineEditMutation& out) {
  A a{};
  const std::string variant = "TimelineEditMutation::" + std::string(rec.name);
  // A move's group may be left out of the object, but not out of the
  // values: there it is given, as null for none.
  if (std::is_same_v<A, E::MoveClip> && op.positional && op.values.size() < rec.size)
    return r.fail(op.values, json::invalid_length(op.values.size(), "struct variant " + variant + " with 3 elements"));
  if (op.positional) {
    QV_JSON_TRY(json::read_record(r, op.values, a, rec, variant));
  } else {
    QV_JSON_TRY(json::detail::read_record_fields(r, op.values, a, rec, "action"));
  }
  out.edit = TimelineEdit(std::move(a));
  return {};
}

// add_clip: every declared key is read and the required ones checked before
// a key it does not have is refused (without a list).
json::Status read_add_clip(json::Reader& r, const Operation& op, TimelineEditMutation& out) {
  if (op.positional)
    return r.fail(op.values, json::invalid_type("sequence", "struct variant TimelineEditMutation::AddClip"));
  E::AddClip a{};
  QV_JSON_TRY(json::detail::read_record_fields(r, op.values, a, kAddClip, "action"));
  const auto keys = json::struct_fields(kAddClip);
  for (const json::NodeMember& m : op.values.members()) {
    if (m.key == "action" || json::detail::find_key(keys, m.key) >= 0) continue;
    return r.fail(op.values, "unknown field `" + std::string(m.key) + "`");
  }
  out.edit = TimelineEdit(std::move(a));
  return {};
}

json::Status read_beat_grid_edit(json::Reader& r, const Operation& op, TimelineEditMutation& out) {
  BeatGridEdit b{};
  if (op.positional) {
    QV_JSON_TRY(json::read_record(r, op.values, b, kSetBeatGrid, "TimelineEditMutation::SetAudioClipBeatGrid"));
  } else {
    QV_JSON_TRY(json::detail::read_record_fields(r, op.values, b, kSetBeatGrid, "action"));
  }
  E::SetAudioClipBeatGrid edit{b.clip_id, std::nullopt};
  out.tempo_changes_given = b.beat_grid && b.beat_grid->tempo_changes_given;
  if (b.beat_grid) edit.beat_grid = std::move(b.beat_grid->grid);
  out.edit = TimelineEdit(std::move(edit));
  return {};
}

json::Status read_named(json::Reader& r, std::uint32_t action, const Operation& op, TimelineEditMutation& out) {
  switch (action) {
    case 0: return read_add_clip(r, op, out);
    case 1: return read_operation<E::RemoveClip>(r, op, kRemoveClip, out);
    case 2: return read_operation<E::MoveClip>(r, op, kMoveClip, out);
    case 3: return read_operation<E::MoveClips>(r, op, kMoveClips, out);
    case 4: return read_operation<E::CloneClips>(r, op, kCloneClips, out);
    case 5: return read_operation<E::TrimClip>(r, op, kTrimClip, out);
    case 6: return read_operation<E::SetClipFade>(r, op, kSetClipFade, out);
    case 7: return read_operation<E::SetClipTransition>(r, op, kSetClipTransition, out);
    case 8: return read_operation<E::AddMarker>(r, op, kAddMarker, out);
    case 9: return read_operation<E::AddMarkers>(r, op, kAddMarkers, out);
    case 10: return read_operation<E::RemoveMarker>(r, op, kRemoveMarker, out);
    case 11: return read_operation<E::MoveMarker>(r, op, kMoveMarker, out);
    case 12: return read_operation<E::EditMarker>(r, op, kEditMarker, out);
    case 13: return read_operation<E::AddTempoPoint>(r, op, kAddTempoPoint, out);
    case 14: return read_operation<E::RemoveTempoPoint>(r, op, kRemoveTempoPoint, out);
    case 15: return read_operation<E::MoveTempoPoint>(r, op, kMoveTempoPoint, out);
    case 16: return read_operation<E::SetTempoPointBpm>(r, op, kSetTempoPointBpm, out);
    case 17: return read_operation<E::SetTimelineStartBpm>(r, op, kSetStartBpm, out);
    case 18: return read_beat_grid_edit(r, op, out);
    case 19: return read_operation<E::RemoveLane>(r, op, kRemoveLane, out);
    case 20: return read_operation<E::ToggleLane>(r, op, kToggleLane, out);
    case 21: return read_operation<E::EnsureKeyframe>(r, op, kEnsureKeyframe, out);
    case 22: return read_operation<E::EnsureColorKeyframe>(r, op, kEnsureColorKeyframe, out);
    case 23: return read_operation<E::KeyframeAllLanes>(r, op, kKeyframeAllLanes, out);
    case 24: return read_operation<E::ClearKeyframesAtFrame>(r, op, kClearKeyframesAtFrame, out);
    case 25: return read_operation<E::AddKeyframe>(r, op, kAddKeyframe, out);
    case 26: return read_operation<E::RemoveKeyframe>(r, op, kRemoveKeyframe, out);
    case 27: return read_operation<E::MoveKeyframe>(r, op, kMoveKeyframe, out);
    case 28: return read_operation<E::RemoveKeyframes>(r, op, kRemoveKeyframes, out);
    case 29: return read_operation<E::MoveKeyframes>(r, op, kMoveKeyframes, out);
    case 30: return read_operation<E::SetKeyframeCurve>(r, op, kSetKeyframeCurve, out);
    default: return read_operation<E::ClearWindow>(r, op, kClearWindow, out);
  }
}

constexpr std::string_view kEnumName = "TimelineEditMutation";

}  // namespace

static json::Status read_json(json::Reader& r, json::Node v, TimelineClipMove& out) {
  return read_clip_move(r, v, out);
}
static json::Status read_json(json::Reader& r, json::Node v, TimelineClipSource& out) {
  return read_source(r, v, out);
}
static json::Status read_json(json::Reader& r, json::Node v, NewMarker& out) { return read_marker(r, v, out); }
static json::Status read_json(json::Reader& r, json::Node v, KeyframeRef& out) {
  return read_keyframe_ref(r, v, out);
}

}  // namespace quorvexia::runtime

namespace quorvexia::engine {
static json::Status read_json(json::Reader& r, json::Node v, AutomationKeyframeMove& out) {
  return runtime::read_keyframe_move_element(r, v, out);
}
}  // namespace quorvexia::engine

namespace quorvexia::runtime {

json::Status read_json(json::Reader& r, json::Node v, TimelineEditMutation& out) {
  out.tempo_changes_given = false;
  if (v.is_array()) {
    const auto items = v.items();
    if (items.size() == 0) return r.fail(v, json::missing_field("action"));
    auto it = items.begin();
    const json::Node name = *it;
    std::uint32_t action = 0;
    {
      json::PathScope scope(r, "action");
      if (!name.is_string()) return r.fail(name, json::invalid_type(r.describe(name), "variant identifier"));
      const auto found = kActionSpec.lookup(name.string());
      if (!found) return r.fail(name, json::unknown_variant(name.string(), kActions));
      action = *found;
    }
    // The values after the name, read as the operation's array form.
    json::Array rest;
    rest.reserve(items.size() - 1);
    for (++it; it != items.end(); ++it) rest.push_back((*it).to_value());
    const json::Value values{std::move(rest)};
    return read_named(r, action, Operation{values, true}, out);
  }
  std::uint32_t action = 0;
  QV_JSON_TRY(json::read_internal_tag(r, v, "action", kActionSpec, kEnumName, action));
  return read_named(r, action, Operation{v, false}, out);
}

std::expected<TimelineEditMutation, json::Error> read_timeline_edit_request(std::string_view body) {
  auto parsed = json::parse(body);
  if (!parsed) return std::unexpected(json::Error{parsed.error().message, ".", json::Value::npos});
  const json::Value tree = json::to_tree(std::move(*parsed));
  json::Reader r(json::Source::Tree);
  r.set_sequence_length_message(true);
  r.set_request_value_texts(true);
  r.set_empty_map_as_unit(true);
  TimelineEditMutation out;
  if (auto read = read_json(r, tree, out); !read) {
    json::Error e = std::move(read.error());
    // Only the name's failures are located; the operation's keys are not.
    if (e.path != "action") e.path = ".";
    return std::unexpected(std::move(e));
  }
  return out;
}

// ---- checks ----------------------------------------------------------------------

TimelineEditMutation::TimelineEditMutation() : edit(E::RemoveClip{}) {}
TimelineEditMutation::TimelineEditMutation(TimelineEdit e, bool given)
    : edit(std::move(e)), tempo_changes_given(given) {}
TimelineEditMutation::TimelineEditMutation(TimelineEditMutation&&) noexcept = default;
TimelineEditMutation& TimelineEditMutation::operator=(TimelineEditMutation&&) noexcept = default;
TimelineEditMutation::~TimelineEditMutation() = default;

namespace {

using Check = std::expected<void, ControlError>;

#define QV_CHECK(expr)                                                  \
  do {                                                                  \
    if (auto qv_check_ = (expr); !qv_check_)                            \
      return std::unexpected(std::move(qv_check_.error()));             \
  } while (0)

std::unexpected<ControlError> invalid(std::string message) {
  return std::unexpected(ControlError{ErrorCode::BadRequest, std::move(message)});
}
std::unexpected<ControlError> no_group(std::uint32_t id) {
  return std::unexpected(ControlError{ErrorCode::OutputGroupNotFound, fmt::format("output group {} not found", id)});
}

Check finite(float v) {
  if (!std::isfinite(v)) return invalid("value must be finite");
  return {};
}
Check tempo(double bpm) {
  if (!(bpm >= 20.0 && bpm <= 300.0)) return invalid("bpm out of range 20..300");
  return {};
}
Check fades(std::uint64_t duration, std::uint64_t fade_in, std::uint64_t fade_out) {
  if (fade_in > duration || fade_out > duration) return invalid("fade exceeds duration");
  return {};
}
Check window(std::uint64_t start, std::uint64_t duration) {
  if (duration == 0) return invalid("duration must be positive");
  if (start > std::numeric_limits<std::uint64_t>::max() - duration) return invalid("frame range overflow");
  return {};
}
Check batch(std::size_t size) {
  if (size < 1 || size > kMaxTimelineBatch) return invalid("batch size must be 1..1024");
  return {};
}

template <class List>
const auto* find_id(const List& list, std::uint64_t id) {
  for (const auto& e : list)
    if (e.id == id) return &e;
  return static_cast<const typename List::value_type*>(nullptr);
}

// The published lists, empty where the state holds none.
template <class T>
const std::vector<T>& list(const Shared<std::vector<T>>& shared) {
  static const std::vector<T> kEmpty;
  return shared ? *shared : kEmpty;
}

const output_group::OutputGroup* group_of(const PipelineState& state, std::uint32_t id) {
  for (const auto& g : list(state.output_groups))
    if (g.id == id) return &g;
  return nullptr;
}

class Checks {
 public:
  Checks(const ControlContext& context, bool tempo_changes_given)
      : context_(context), state_(context.state), tempo_changes_given_(tempo_changes_given) {}

  Check source(std::uint64_t clip_id, std::uint32_t group, std::uint64_t start, std::uint64_t duration,
               std::uint64_t fade_in, std::uint64_t fade_out) const {
    bool clip_found = false;
    for (const auto& c : context_.clips()) clip_found = clip_found || c.id == clip_id;
    if (!clip_found)
      return std::unexpected(ControlError{ErrorCode::ClipNotFound, fmt::format("clip {} not found", clip_id)});
    if (!group_of(state_, group)) return no_group(group);
    QV_CHECK(window(start, duration));
    return fades(duration, fade_in, fade_out);
  }

  // Whether the target drives a colour control.
  std::expected<bool, ControlError> target(const engine::AutomationTarget& t) const {
    switch (output_group::classify(group_of(state_, t.output_group_id()), t)) {
      case output_group::AutomationTargetKind::GroupMissing:
        return no_group(t.output_group_id());
      case output_group::AutomationTargetKind::MacroOutOfRange:
        return invalid("macro index out of range 0..6");
      case output_group::AutomationTargetKind::EffectMissing:
        return invalid("effect not found");
      case output_group::AutomationTargetKind::ControlMissing:
        return invalid("effect control not found");
      case output_group::AutomationTargetKind::Color:
        return true;
      case output_group::AutomationTargetKind::Scalar:
        break;
    }
    return false;
  }

  Check tempo_frame(std::uint64_t frame, std::optional<std::uint64_t> skip) const {
    for (const auto& p : list(state_.tempo_points))
      if (p.frame == frame && (!skip || p.id != *skip)) return invalid("tempo point frame occupied");
    return {};
  }

  std::expected<const engine::TimelineClip*, ControlError> timeline_clip(std::uint64_t id) const {
    if (const auto* c = find_id(list(state_.timeline_clips), id)) return c;
    return invalid("timeline clip not found");
  }
  Check marker(std::uint64_t id) const {
    if (!find_id(list(state_.timeline_markers), id)) return invalid("marker not found");
    return {};
  }
  bool marker_at(std::uint64_t frame, std::optional<std::uint64_t> skip = std::nullopt) const {
    for (const auto& m : list(state_.timeline_markers))
      if (m.frame == frame && (!skip || m.id != *skip)) return true;
    return false;
  }
  Check tempo_point(std::uint64_t id) const {
    if (!find_id(list(state_.tempo_points), id)) return invalid("tempo point not found");
    return {};
  }
  std::expected<const engine::AutomationLane*, ControlError> lane(std::uint64_t id) const {
    if (const auto* l = find_id(list(state_.automation_lanes), id)) return l;
    return invalid("automation lane not found");
  }
  Check keyframe(std::uint64_t lane_id, std::uint64_t keyframe_id) const {
    auto l = lane(lane_id);
    if (!l) return std::unexpected(std::move(l.error()));
    if (!find_id((*l)->keyframes, keyframe_id)) return invalid("keyframe not found");
    return {};
  }

  // ---- per operation ----

  Check operator()(const E::AddClip& e) const {
    return source(e.clip_id, e.output_group_id, e.start_frame, e.duration_frames, e.fade_in_frames,
                  e.fade_out_frames);
  }
  Check operator()(const E::RemoveClip& e) const { return exists(timeline_clip(e.timeline_clip_id)); }
  Check operator()(const E::MoveClip& e) const {
    auto clip = timeline_clip(e.timeline_clip_id);
    if (!clip) return std::unexpected(std::move(clip.error()));
    QV_CHECK(window(e.new_start_frame, (*clip)->duration_frames));
    if (e.new_output_group_id) {
      auto group = context_.require_output_group(*e.new_output_group_id);
      if (!group) return std::unexpected(std::move(group.error()));
    }
    return {};
  }
  Check operator()(const E::MoveClips& e) const {
    QV_CHECK(batch(e.moves.size()));
    for (const auto& m : e.moves) {
      auto clip = timeline_clip(m.timeline_clip_id);
      if (!clip) return std::unexpected(std::move(clip.error()));
      QV_CHECK(window(m.new_start_frame, (*clip)->duration_frames));
      if (m.new_output_group_id && !group_of(state_, *m.new_output_group_id))
        return no_group(*m.new_output_group_id);
    }
    return {};
  }
  Check operator()(const E::CloneClips& e) const {
    QV_CHECK(batch(e.sources.size()));
    for (const auto& s : e.sources)
      QV_CHECK(source(s.clip_id, s.output_group_id, s.start_frame, s.duration_frames, s.fade_in_frames,
                      s.fade_out_frames));
    return {};
  }
  Check operator()(const E::TrimClip& e) const {
    QV_CHECK(exists(timeline_clip(e.timeline_clip_id)));
    return window(e.new_start, e.new_duration);
  }
  Check operator()(const E::SetClipFade& e) const {
    auto clip = timeline_clip(e.timeline_clip_id);
    if (!clip) return std::unexpected(std::move(clip.error()));
    return fades((*clip)->duration_frames, e.fade_in_frames, e.fade_out_frames);
  }
  Check operator()(const E::SetClipTransition& e) const { return exists(timeline_clip(e.timeline_clip_id)); }
  Check operator()(const E::AddMarker& e) const {
    if (marker_at(e.frame)) return invalid("marker frame occupied");
    return {};
  }
  Check operator()(const E::AddMarkers& e) const {
    QV_CHECK(batch(e.markers.size()));
    std::unordered_set<std::uint64_t> frames;
    frames.reserve(e.markers.size());
    for (const auto& m : e.markers) {
      if (!frames.insert(m.frame).second || marker_at(m.frame)) return invalid("marker frame occupied");
    }
    return {};
  }
  Check operator()(const E::RemoveMarker& e) const { return marker(e.marker_id); }
  Check operator()(const E::EditMarker& e) const { return marker(e.marker_id); }
  Check operator()(const E::MoveMarker& e) const {
    QV_CHECK(marker(e.marker_id));
    if (marker_at(e.frame, e.marker_id)) return invalid("marker frame occupied");
    return {};
  }
  Check operator()(const E::AddTempoPoint& e) const {
    QV_CHECK(tempo(e.bpm));
    return tempo_frame(e.frame, std::nullopt);
  }
  Check operator()(const E::RemoveTempoPoint& e) const { return tempo_point(e.point_id); }
  Check operator()(const E::MoveTempoPoint& e) const {
    QV_CHECK(tempo_point(e.point_id));
    return tempo_frame(e.frame, e.point_id);
  }
  Check operator()(const E::SetTempoPointBpm& e) const {
    QV_CHECK(tempo_point(e.point_id));
    return tempo(e.bpm);
  }
  Check operator()(const E::SetTimelineStartBpm& e) const { return tempo(e.bpm); }
  Check operator()(const E::SetAudioClipBeatGrid& e) const {
    const auto* clip = find_id(list(state_.audio_clips), e.clip_id);
    if (!clip) return invalid("audio clip not found");
    if (!e.beat_grid) return {};
    if (clip->beat_grid && !clip->beat_grid->tempo_changes.empty() && !tempo_changes_given_)
      return invalid("this clip's grid has tempo changes: send tempo_changes ([] removes them)");
    return validate_grid(e.beat_grid);
  }
  Check operator()(const E::RemoveLane& e) const { return exists(lane(e.lane_id)); }
  Check operator()(const E::ToggleLane& e) const { return exists(lane(e.lane_id)); }
  Check operator()(const E::EnsureKeyframe& e) const {
    auto color = target(e.target);
    if (!color) return std::unexpected(std::move(color.error()));
    if (*color) return invalid("color control requires a color keyframe");
    return finite(e.value);
  }
  Check operator()(const E::EnsureColorKeyframe& e) const {
    auto color = target(e.target);
    if (!color) return std::unexpected(std::move(color.error()));
    if (!*color) return invalid("scalar control requires a scalar keyframe");
    for (float c : e.color)
      if (!(std::isfinite(c) && c >= 0.0f && c <= 1.0f)) return invalid("value must be in 0..1");
    return {};
  }
  Check operator()(const E::KeyframeAllLanes&) const { return {}; }
  Check operator()(const E::ClearKeyframesAtFrame&) const { return {}; }
  Check operator()(const E::AddKeyframe& e) const {
    QV_CHECK(exists(lane(e.lane_id)));
    return finite(e.value);
  }
  Check operator()(const E::RemoveKeyframe& e) const { return keyframe(e.lane_id, e.keyframe_id); }
  Check operator()(const E::SetKeyframeCurve& e) const { return keyframe(e.lane_id, e.keyframe_id); }
  Check operator()(const E::MoveKeyframe& e) const {
    QV_CHECK(keyframe(e.lane_id, e.keyframe_id));
    return finite(e.new_value);
  }
  Check operator()(const E::RemoveKeyframes& e) const {
    QV_CHECK(batch(e.keyframes.size()));
    for (const auto& k : e.keyframes) QV_CHECK(keyframe(k.lane_id, k.keyframe_id));
    return {};
  }
  Check operator()(const E::MoveKeyframes& e) const {
    QV_CHECK(batch(e.moves.size()));
    for (const auto& m : e.moves) {
      QV_CHECK(keyframe(m.lane_id, m.keyframe_id));
      QV_CHECK(finite(m.new_value));
    }
    return {};
  }
  Check operator()(const E::ClearWindow& e) const {
    if (!group_of(state_, e.output_group_id)) return no_group(e.output_group_id);
    if (e.end_frame < e.start_frame) return invalid("invalid window");
    return {};
  }
  // Edits the requests never name.
  template <class Other>
  Check operator()(const Other&) const {
    return invalid("not a timeline edit request");
  }

 private:
  template <class T>
  static Check exists(const std::expected<T, ControlError>& found) {
    if (!found) return std::unexpected(found.error());
    return {};
  }

  const ControlContext& context_;
  const PipelineState& state_;
  bool tempo_changes_given_;
};

}  // namespace

std::expected<void, ControlError> TimelineEditMutation::validate(const ControlContext& context) const {
  return std::visit(Checks(context, tempo_changes_given), edit.value);
}

MutationResult TimelineEditMutation::apply(const ControlContext& context) && {
  if (auto checked = validate(context); !checked) return std::unexpected(std::move(checked.error()));
  std::vector<PipelineCommand> commands;
  commands.push_back(
      PipelineCommand::control(ControlCommand(ControlCommand::TimelineEdit{make_box<TimelineEdit>(std::move(edit))})));
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{}});
}

}  // namespace quorvexia::runtime
