// Timeline edit requests: reading every operation with the texts clients
// are told, the target and beat-grid wire forms, and the checks against the
// published state before an edit is sent.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/record.hpp"
#include "engine/show/automation.hpp"
#include "runtime/control/dispatch/authoring_wire.hpp"
#include "runtime/control/dispatch/timeline_authoring.hpp"
#include "runtime/control/target.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "support/control_show.hpp"

namespace timeline_edit_requests_test {

using namespace quorvexia::runtime;
namespace json = quorvexia::engine::json;
namespace engine = quorvexia::engine;
using E = TimelineEdit;

// "ok <variant index>" or the error's message.
std::string read_text(std::string_view body) {
  auto read = read_timeline_edit_request(body);
  if (!read) return read.error().message;
  return "ok " + std::to_string(read->edit.index());
}

TimelineEdit read_ok(std::string_view body) {
  auto read = read_timeline_edit_request(body);
  EXPECT_TRUE(read) << body << ": " << (read ? "" : read.error().message);
  return read ? std::move(read->edit) : TimelineEdit(E::RemoveClip{});
}

template <class V>
V read_as(std::string_view body) {
  TimelineEdit edit = read_ok(body);
  const V* v = std::get_if<V>(&edit.value);
  EXPECT_NE(v, nullptr) << body << " read as variant " << edit.index();
  return v ? *v : V{};
}

constexpr std::string_view kActionList =
    "one of `add_clip`, `remove_clip`, `move_clip`, `move_clips`, `clone_clips`, `trim_clip`, `set_clip_fade`, "
    "`set_clip_transition`, `add_marker`, `add_markers`, `remove_marker`, `move_marker`, `edit_marker`, "
    "`add_tempo_point`, `remove_tempo_point`, `move_tempo_point`, `set_tempo_point_bpm`, `set_start_bpm`, "
    "`set_audio_clip_beat_grid`, `remove_lane`, `toggle_lane`, `ensure_keyframe`, `ensure_color_keyframe`, "
    "`keyframe_all_lanes`, `clear_keyframes_at_frame`, `add_keyframe`, `remove_keyframe`, `move_keyframe`, "
    "`remove_keyframes`, `move_keyframes`, `set_keyframe_curve`, `clear_window`";

template <class V>
std::string ok_of() {
  return "ok " + std::to_string(TimelineEdit::Variant(V{}).index());
}

struct Case {
  std::string_view body;
  std::string expected;
};

void check(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(read_text(c.body), c.expected) << c.body;
}

TEST(TimelineEditRead, TheEnvelopeNamesTheOperation) {
  const Case cases[] = {
      {R"({"timeline_clip_id": 1})", "missing field `action`"},
      {"[]", "missing field `action`"},
      {R"({"action": "Add_Clip"})", "unknown variant `Add_Clip`, expected " + std::string(kActionList)},
      {R"(["Add_Clip"])", "unknown variant `Add_Clip`, expected " + std::string(kActionList)},
      {R"({"action": 0})", "invalid type: integer `0`, expected variant identifier"},
      {R"([0, 1])", "invalid type: integer `0`, expected variant identifier"},
      {R"("remove_clip")", "invalid type: string \"remove_clip\", expected internally tagged enum TimelineEditMutation"},
      {"null", "invalid type: null, expected internally tagged enum TimelineEditMutation"},
      {"3", "invalid type: integer `3`, expected internally tagged enum TimelineEditMutation"},
      // The last of a repeated key counts.
      {R"({"action": "remove_clip", "action": "trim_clip", "timeline_clip_id": 1, "new_start": 2,
          "new_duration": 3})", ok_of<E::TrimClip>()},
  };
  check(cases);
  EXPECT_FALSE(read_timeline_edit_request("{")) << "a broken body reads";
  auto named = read_timeline_edit_request(R"({"action": 0})");
  ASSERT_FALSE(named);
  EXPECT_EQ(named.error().path, "action");
  auto keyed = read_timeline_edit_request(R"({"action": "remove_clip", "timeline_clip_id": "x"})");
  ASSERT_FALSE(keyed);
  EXPECT_EQ(keyed.error().path, ".");
}

TEST(TimelineEditRead, KeysAreCheckedUnknownFirstExceptForAddClip) {
  const Case cases[] = {
      {R"({"action": "remove_clip", "timeline_clip_id": 5, "zz": 1})",
       "unknown field `zz`, expected `timeline_clip_id`"},
      // `a` sorts first and is met before the missing key is looked for.
      {R"({"action": "trim_clip", "a": 1, "timeline_clip_id": 5, "new_start": 0})",
       "unknown field `a`, expected one of `timeline_clip_id`, `new_start`, `new_duration`"},
      {R"({"action": "trim_clip", "timeline_clip_id": 5, "new_start": 0})", "missing field `new_duration`"},
      {R"({"action": "add_clip", "a": 1, "clip_id": 1, "output_group_id": 0, "duration_frames": 4})",
       "missing field `start_frame`"},
      {R"({"action": "add_clip", "a": 1, "clip_id": 1, "output_group_id": 0, "start_frame": 0,
          "duration_frames": 4})",
       "unknown field `a`"},
      {R"(["add_clip", 1, 0, 0, 4])",
       "invalid type: sequence, expected struct variant TimelineEditMutation::AddClip"},
      {R"({"action": "set_start_bpm", "bpm": 120, "frame": 0})", "unknown field `frame`, expected `bpm`"},
      {R"({"action": "move_tempo_point"})", "missing field `point_id`"},
      {R"({"action": "move_tempo_point", "point_id": 1})", "missing field `frame`"},
      {R"({"action": "add_marker", "frame": 1, "name": "x"})", "unknown field `name`, expected `frame`"},
      {R"({"action": "edit_marker", "marker_id": 1, "name": "x"})", "missing field `color`"},
      {R"({"action": "add_tempo_point", "frame": 1, "x": 0})", "unknown field `x`, expected `frame` or `bpm`"},
      {R"({"action": "set_audio_clip_beat_grid", "beat_grid": null})", "missing field `clip_id`"},
      {R"({"action": "keyframe_all_lanes", "frame": 1})", "missing field `changed_only`"},
  };
  check(cases);
}

TEST(TimelineEditRead, ValuesAreReadByTheirKind) {
  const Case cases[] = {
      {R"({"action": "clear_window", "output_group_id": 4294967296, "start_frame": 0, "end_frame": 1})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"action": "clear_window", "output_group_id": 2.0, "start_frame": 0, "end_frame": 1})",
       "invalid type: floating point `2.0`, expected u32"},
      {R"({"action": "add_marker", "frame": 2.0})", "invalid type: floating point `2.0`, expected u64"},
      {R"({"action": "add_marker", "frame": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"action": "add_marker", "frame": "10"})", "invalid type: string \"10\", expected u64"},
      {R"({"action": "add_marker", "frame": null})", "invalid type: null, expected u64"},
      {R"({"action": "add_marker", "frame": 1e300})", "invalid type: floating point `1e300`, expected u64"},
      {R"({"action": "add_marker", "frame": 18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {R"({"action": "remove_tempo_point", "point_id": 1.0})", "invalid type: floating point `1.0`, expected u64"},
      {R"({"action": "set_start_bpm", "bpm": "120"})", "invalid type: string \"120\", expected f64"},
      {R"({"action": "set_start_bpm", "bpm": true})", "invalid type: boolean `true`, expected f64"},
      // Positional bodies.
      {R"(["trim_clip", 7, 100, 50])", ok_of<E::TrimClip>()},
      {R"(["trim_clip", 7, 100, 50, 1])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["remove_tempo_point"])",
       "invalid length 0, expected struct variant TimelineEditMutation::RemoveTempoPoint with 1 element"},
      {R"(["remove_tempo_point", 4, 5])", "invalid length 2, expected 1 element in sequence"},
      {R"(["move_clip", 1, 2])",
       "invalid length 2, expected struct variant TimelineEditMutation::MoveClip with 3 elements"},
      {R"(["move_clip", 1, 2, null])", ok_of<E::MoveClip>()},
      {R"(["set_keyframe_curve", 2, 7])",
       "invalid length 2, expected struct variant TimelineEditMutation::SetKeyframeCurve with 3 elements"},
      // Clip moves and keyframe references are bare tuples.
      {R"({"action": "move_clips", "moves": [[1, 2]]})", "invalid length 2, expected a tuple of size 3"},
      {R"({"action": "move_clips", "moves": [[1, 2, null, 4]]})", "invalid length 4, expected 3 elements in sequence"},
      {R"({"action": "move_clips", "moves": [{"timeline_clip_id": 1}]})", "invalid type: map, expected a tuple of size 3"},
      {R"({"action": "move_clips", "moves": {}})", "invalid type: map, expected a sequence"},
      {R"({"action": "remove_keyframes", "keyframes": [{"lane_id": 1, "keyframe_id": 2}]})",
       "invalid type: map, expected a tuple of size 2"},
      {R"({"action": "remove_keyframes", "keyframes": [[1]]})", "invalid length 1, expected a tuple of size 2"},
      // Transitions.
      {R"({"action": "set_clip_transition", "timeline_clip_id": 1, "transition": "Blend"})",
       "invalid type: unit variant, expected newtype variant"},
      {R"({"action": "set_clip_transition", "timeline_clip_id": 1, "transition": {"Blend": "Dissolve"}})",
       "unknown variant `Dissolve`, expected one of `Cut`, `Fade`, `Wipe`, `Morph`"},
      {R"({"action": "set_clip_transition", "timeline_clip_id": 1, "transition": {"Fade": null, "Blend": "Cut"}})",
       "invalid value: map, expected map with a single key"},
      {R"({"action": "set_clip_transition", "timeline_clip_id": 1, "transition": 3})",
       "invalid type: integer `3`, expected string or map"},
      {R"({"action": "set_clip_transition", "timeline_clip_id": 1, "transition": "Wipe"})",
       "unknown variant `Wipe`, expected `Fade` or `Blend`"},
      // Curves, colours, names, flags.
      {R"({"action": "set_keyframe_curve", "lane_id": 1, "keyframe_id": 2, "curve": "linear"})",
       "unknown variant `linear`, expected one of `Linear`, `SineIn`, `SineOut`, `SineInOut`, `Hold`, "
       "`ExponentialIn`, `ExponentialOut`, `BounceIn`, `BounceOut`"},
      {R"({"action": "set_keyframe_curve", "lane_id": 1, "keyframe_id": 2, "curve": {"Hold": 1}})",
       "invalid type: integer `1`, expected unit"},
      {R"({"action": "ensure_color_keyframe", "target": {"OutputGroupOpacity": [0]}, "frame": 0,
          "color": [1, 0], "curve": "Linear"})",
       "invalid length 2, expected an array of length 3"},
      {R"({"action": "ensure_color_keyframe", "target": {"OutputGroupOpacity": [0]}, "frame": 0,
          "color": [1, 0, 0, 0], "curve": "Linear"})",
       "invalid length 4, expected 3 elements in sequence"},
      {R"({"action": "ensure_color_keyframe", "target": {"OutputGroupOpacity": [0]}, "frame": 0,
          "color": "red", "curve": "Linear"})",
       "invalid type: string \"red\", expected an array of length 3"},
      {R"({"action": "add_keyframe", "lane_id": 1, "frame": 0, "value": null, "curve": "Linear"})",
       "invalid type: null, expected f32"},
      {R"({"action": "edit_marker", "marker_id": 1, "name": "a", "color": "Yellow"})",
       "unknown variant `Yellow`, expected one of `yellow`, `orange`, `red`, `pink`, `blue`, `green`"},
      // `color` sorts before `marker_id`: its failure is the one reported.
      {R"({"action": "edit_marker", "marker_id": -4, "name": "a", "color": "purple"})",
       "unknown variant `purple`, expected one of `yellow`, `orange`, `red`, `pink`, `blue`, `green`"},
      {R"({"action": "edit_marker", "marker_id": -4, "name": "a", "color": "red"})",
       "invalid value: integer `-4`, expected u64"},
      {R"({"action": "add_markers", "markers": [{"name": null, "frame": 1}]})",
       "invalid type: null, expected a string"},
      {R"({"action": "add_markers", "markers": [{"id": 1, "frame": 1}]})",
       "unknown field `id`, expected one of `frame`, `name`, `color`"},
      {R"({"action": "add_markers", "markers": [{"name": "x"}]})", "missing field `frame`"},
      {R"({"action": "add_markers", "markers": [[]]})", "invalid length 0, expected struct MarkerCreate with 3 elements"},
      {R"({"action": "add_markers", "markers": [7]})", "invalid type: integer `7`, expected struct MarkerCreate"},
      {R"({"action": "keyframe_all_lanes", "frame": 1, "changed_only": 1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"action": "move_keyframes", "moves": [{"lane_id": 1, "keyframe_id": 2, "new_frame": 3}]})",
       "missing field `new_value`"},
      {R"({"action": "move_keyframes", "moves": [{"lane_id": 1, "keyframe_id": 2, "new_frame": 3, "new_value": 0, "x": 1}]})",
       "unknown field `x`, expected one of `lane_id`, `keyframe_id`, `new_frame`, `new_value`"},
      {R"({"action": "move_keyframes", "moves": [[1, 2, 3]]})",
       "invalid length 3, expected struct KeyframeMove with 4 elements"},
      {R"({"action": "clone_clips", "sources": [{"clip_id": 1, "output_group_id": 0, "start_frame": 0,
          "duration_frames": 1, "q": 1}]})",
       "unknown field `q`, expected one of `clip_id`, `output_group_id`, `start_frame`, `duration_frames`, "
       "`fade_in_frames`, `fade_out_frames`, `transition_in`"},
      {R"({"action": "clone_clips", "sources": [[1, 0, 0]]})",
       "invalid length 3, expected struct TimelineClipSource with 7 elements"},
      {R"({"action": "clone_clips", "sources": ["x"]})",
       "invalid type: string \"x\", expected struct TimelineClipSource"},
  };
  check(cases);
}

TEST(TimelineEditRead, EveryOperationReadsIntoItsEdit) {
  const auto add = read_as<E::AddClip>(
      R"({"action": "add_clip", "clip_id": 3, "output_group_id": 4294967295, "start_frame": 10,
          "duration_frames": 20})");
  EXPECT_EQ(add.clip_id, 3u);
  EXPECT_EQ(add.output_group_id, 4294967295u);
  EXPECT_EQ(add.fade_in_frames, 0u);
  EXPECT_EQ(add.fade_out_frames, 0u);
  EXPECT_FALSE(add.transition_in);
  EXPECT_FALSE(read_as<E::AddClip>(R"({"action": "add_clip", "clip_id": 3, "output_group_id": 1, "start_frame": 0,
      "duration_frames": 1, "transition_in": null})")
                   .transition_in);
  EXPECT_EQ(read_as<E::AddClip>(R"({"action": "add_clip", "clip_id": 3, "output_group_id": 1, "start_frame": 0,
      "duration_frames": 1, "fade_in_frames": 2, "transition_in": {"Blend": "Wipe"}})")
                .transition_in,
            engine::ClipTransition::blend(engine::BlendMode::Wipe));

  EXPECT_EQ(read_as<E::RemoveClip>(R"(["remove_clip", 5])").timeline_clip_id, 5u);
  EXPECT_FALSE(read_as<E::MoveClip>(R"({"action": "move_clip", "timeline_clip_id": 1, "new_start_frame": 2})")
                   .new_output_group_id);
  EXPECT_FALSE(read_as<E::MoveClip>(R"({"action": "move_clip", "timeline_clip_id": 1, "new_start_frame": 2,
      "new_output_group_id": null})")
                   .new_output_group_id);
  const auto moves = read_as<E::MoveClips>(R"({"action": "move_clips", "moves": [[1, 2, null], [3, 4, 5]]})");
  ASSERT_EQ(moves.moves.size(), 2u);
  EXPECT_FALSE(moves.moves[0].new_output_group_id);
  EXPECT_EQ(moves.moves[1].new_output_group_id, 5u);
  EXPECT_TRUE(read_as<E::MoveClips>(R"({"action": "move_clips", "moves": []})").moves.empty());
  const auto clones = read_as<E::CloneClips>(R"({"action": "clone_clips", "sources": [[1, 2, 3, 4],
      {"clip_id": 5, "output_group_id": 6, "start_frame": 7, "duration_frames": 8, "fade_out_frames": 1}]})");
  ASSERT_EQ(clones.sources.size(), 2u);
  EXPECT_EQ(clones.sources[0].duration_frames, 4u);
  EXPECT_EQ(clones.sources[1].fade_out_frames, 1u);
  const auto trim = read_as<E::TrimClip>(R"(["trim_clip", 7, 100, 50])");
  EXPECT_EQ(trim.timeline_clip_id, 7u);
  EXPECT_EQ(trim.new_start, 100u);
  EXPECT_EQ(trim.new_duration, 50u);
  EXPECT_EQ(read_as<E::SetClipFade>(R"(["set_clip_fade", 1, 2, 3])").fade_out_frames, 3u);
  EXPECT_EQ(read_as<E::SetClipTransition>(
                R"({"action": "set_clip_transition", "timeline_clip_id": 1, "transition": {"Fade": null}})")
                .transition,
            engine::ClipTransition::fade());
  EXPECT_EQ(read_as<E::AddMarker>(R"({"action": "add_marker", "frame": 120})").frame, 120u);
  const auto markers = read_as<E::AddMarkers>(R"({"action": "add_markers", "markers": [{"frame": 1},
      [240, "Drop"], [3, "c", "blue"]]})");
  ASSERT_EQ(markers.markers.size(), 3u);
  EXPECT_EQ(markers.markers[0].name, "");
  EXPECT_EQ(markers.markers[0].color, engine::MarkerColor::Yellow);
  EXPECT_EQ(markers.markers[1].frame, 240u);
  EXPECT_EQ(markers.markers[1].name, "Drop");
  EXPECT_EQ(markers.markers[1].color, engine::MarkerColor::Yellow);
  EXPECT_EQ(markers.markers[2].color, engine::MarkerColor::Blue);
  EXPECT_EQ(read_as<E::RemoveMarker>(R"(["remove_marker", 9])").marker_id, 9u);
  EXPECT_EQ(read_as<E::MoveMarker>(R"(["move_marker", 9, 10])").frame, 10u);
  const auto edited = read_as<E::EditMarker>(
      R"({"action": "edit_marker", "marker_id": 1, "name": "a", "name": "", "color": "green"})");
  EXPECT_EQ(edited.name, "");
  EXPECT_EQ(edited.color, engine::MarkerColor::Green);
  EXPECT_EQ(read_as<E::AddTempoPoint>(R"(["add_tempo_point", 480, 128])").bpm, 128.0);
  EXPECT_EQ(read_as<E::RemoveTempoPoint>(R"(["remove_tempo_point", 4])").point_id, 4u);
  EXPECT_EQ(read_as<E::MoveTempoPoint>(R"(["move_tempo_point", 4, 5])").frame, 5u);
  EXPECT_EQ(read_as<E::SetTempoPointBpm>(R"(["set_tempo_point_bpm", 4, 500])").bpm, 500.0);
  EXPECT_EQ(read_as<E::SetTimelineStartBpm>(R"({"action": "set_start_bpm", "bpm": -3})").bpm, -3.0);
  EXPECT_FALSE(read_as<E::SetAudioClipBeatGrid>(R"({"action": "set_audio_clip_beat_grid", "clip_id": 2})").beat_grid);
  EXPECT_FALSE(read_as<E::SetAudioClipBeatGrid>(R"(["set_audio_clip_beat_grid", 2])").beat_grid);
  EXPECT_EQ(read_as<E::RemoveLane>(R"(["remove_lane", 3])").lane_id, 3u);
  EXPECT_EQ(read_as<E::ToggleLane>(R"(["toggle_lane", 3])").lane_id, 3u);
  const auto ensure = read_as<E::EnsureKeyframe>(R"({"action": "ensure_keyframe",
      "target": {"OutputGroupMacro": [2, 1]}, "frame": 4, "value": 0.5, "curve": "Hold"})");
  EXPECT_EQ(ensure.target.target, decltype(ensure.target.target)(engine::automation_target::OutputGroupMacro{2, 1}));
  EXPECT_EQ(ensure.curve, engine::CurveType::Hold);
  // A number past the float range is kept as an infinity for the checks.
  EXPECT_TRUE(std::isinf(read_as<E::EnsureKeyframe>(R"({"action": "ensure_keyframe",
      "target": {"OutputGroupOpacity": [2]}, "frame": 4, "value": 1e39, "curve": "Linear"})")
                             .value));
  const auto color = read_as<E::EnsureColorKeyframe>(R"({"action": "ensure_color_keyframe",
      "target": {"OutputGroupOpacity": [2]}, "frame": 4, "color": [1, 0.5, 0], "curve": "Linear"})");
  EXPECT_EQ(color.color, (std::array<float, 3>{1.0f, 0.5f, 0.0f}));
  EXPECT_TRUE(read_as<E::KeyframeAllLanes>(R"(["keyframe_all_lanes", 1, true])").changed_only);
  EXPECT_EQ(read_as<E::ClearKeyframesAtFrame>(R"(["clear_keyframes_at_frame", 6])").frame, 6u);
  EXPECT_EQ(read_as<E::AddKeyframe>(R"(["add_keyframe", 1, 2, 3, "SineIn"])").curve, engine::CurveType::SineIn);
  EXPECT_EQ(read_as<E::RemoveKeyframe>(R"(["remove_keyframe", 1, 2])").keyframe_id, 2u);
  EXPECT_EQ(read_as<E::MoveKeyframe>(R"(["move_keyframe", 1, 2, 3, 0.25])").new_value, 0.25f);
  const auto refs = read_as<E::RemoveKeyframes>(R"({"action": "remove_keyframes", "keyframes": [[1, 2]]})");
  ASSERT_EQ(refs.keyframes.size(), 1u);
  EXPECT_EQ(refs.keyframes[0].keyframe_id, 2u);
  const auto kmoves = read_as<E::MoveKeyframes>(
      R"({"action": "move_keyframes", "moves": [[1, 2, 3, 4], {"lane_id": 5, "keyframe_id": 6, "new_frame": 7,
      "new_value": 8}]})");
  ASSERT_EQ(kmoves.moves.size(), 2u);
  EXPECT_EQ(kmoves.moves[1], (engine::AutomationKeyframeMove{5, 6, 7, 8.0f}));
  EXPECT_EQ(read_as<E::SetKeyframeCurve>(R"(["set_keyframe_curve", 2, 7, "Hold"])").curve, engine::CurveType::Hold);
  EXPECT_EQ(read_as<E::SetKeyframeCurve>(R"(["set_keyframe_curve", 2, 7, {"Hold": {}}])").curve,
            engine::CurveType::Hold);
  EXPECT_EQ(read_as<E::EditMarker>(R"(["edit_marker", 2, "", {"pink": null}])").color, engine::MarkerColor::Pink);
  EXPECT_EQ(read_as<E::ClearWindow>(R"(["clear_window", 1, 5, 5])").end_frame, 5u);
}

// ---- targets and grids ----------------------------------------------------------

template <class T, class Fn>
std::string wire_text(std::string_view text, Fn read, T* out = nullptr) {
  const json::Value tree = json::to_tree(*json::parse(text));
  json::Reader r(json::Source::Tree);
  T value{};
  if (auto done = read(r, tree, value); !done) return done.error().message;
  if (out) *out = value;
  return "ok";
}

std::string control_target(std::string_view text, ControlTarget* out = nullptr) {
  return wire_text<ControlTarget>(text, authoring_wire::read_control_target, out);
}

TEST(AuthoringWire, ControlTargetsNeedContentAndKnownNames) {
  const Case cases[] = {
      {R"({"ClipCell": [1, 2]})", "ok"},
      {R"({"ClipCell": [1]})", "invalid length 1, expected tuple variant ControlTarget::ClipCell with 2 elements"},
      {R"({"ClipCell": []})", "invalid type: unit variant, expected tuple variant ControlTarget::ClipCell"},
      {R"({"ClipCell": [1, 2, 3]})", "invalid length 3, expected fewer elements in array"},
      {R"({"ClipCell": [1.0, 2]})", "invalid type: floating point `1.0`, expected u64"},
      {R"({"ClipCell": [-1, 2]})", "invalid value: integer `-1`, expected u64"},
      {R"("ClipCell")", "invalid type: unit variant, expected tuple variant"},
      {R"("SelectedClip")", "invalid type: unit variant, expected newtype variant"},
      {R"({"clipCell": [1, 2]})", "unknown variant `clipCell`, expected one of `SelectedClip`, `SelectedClipLayer`, "
                                  "`ClipLayer`, `GlobalOutput`, `OutputGroup`, `SelectedOutputGroup`, "
                                  "`OutputGroupFx`, `SelectedOutputGroupFx`, `OutputGroupFxByPreset`, "
                                  "`SelectedOutputGroupFxByPreset`, `ClipCell`, `ClipCellOutputGroup`, `Bpm`, "
                                  "`Cue`, `Macro`, `Timecode`, `BankShift`, `BankShiftEncoder`"},
      {R"({"ClipCell": [1, 2], "Macro": 0})", "invalid value: map, expected map with a single key"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {R"({"ClipCellOutputGroup": [0, 0, 2]})", "ok"},
      {R"({"ClipCellOutputGroup": [0, 0]})",
       "invalid length 2, expected tuple variant ControlTarget::ClipCellOutputGroup with 3 elements"},
      {R"({"GlobalOutput": "blackout"})", "unknown variant `blackout`, expected `Blackout` or `Speed`"},
      {R"({"Cue": "GoTo"})", "invalid type: unit variant, expected newtype variant"},
      {R"({"Macro": 7})", "ok"},
      {R"({"SelectedOutputGroupFx": {"slot": 0, "key": "rate", "extra": true}})",
       "unknown field `extra`, expected `slot` or `key`"},
      {R"({"SelectedOutputGroupFx": [0, "rate"]})", "ok"},
      {R"({"OutputGroupFxByPreset": [0, {"preset": "strobe", "key": "rate"}]})",
       "unknown variant `strobe`, expected one of `Colorize`, `Strobe`, `Chase`, `ScalePulse`, `Flash`, `Rotation`"},
      {R"({"SelectedClip": {"owner": "Color", "param": "ColorHue", "extra": 1}})",
       "unknown field `extra`, expected `owner` or `param`"},
  };
  for (const Case& c : cases) EXPECT_EQ(control_target(c.body), c.expected) << c.body;
  // The recall variants have no wire form, though the targets have them.
  EXPECT_NE(control_target(R"({"OutputGroupFxRecall": [0, {}]})").find("unknown variant `OutputGroupFxRecall`"),
            std::string::npos);
  EXPECT_NE(control_target(R"({"SelectedOutputGroupFxRecall": {}})").find("unknown variant"), std::string::npos);

  ControlTarget t;
  ASSERT_EQ(control_target(R"({"Cue": {"GoTo": 0}})", &t), "ok");
  EXPECT_EQ(t, ControlTarget(target::Cue{CueParam::go_to(0)}));
  ControlTarget stop;
  ControlTarget stop_object;
  ASSERT_EQ(control_target(R"({"Cue": "Stop"})", &stop), "ok");
  ASSERT_EQ(control_target(R"({"Cue": {"Stop": null}})", &stop_object), "ok");
  EXPECT_EQ(stop, stop_object);
  EXPECT_EQ(stop, ControlTarget(target::Cue{CueParam{CueAction::Stop, 0}}));

  // What the targets' own writer writes reads back.
  const ControlTarget written = target::OutputGroupFxByPreset{3, FxPresetParam{FxPresetShort::Flash, "level"}};
  ControlTarget back;
  ASSERT_EQ(control_target(json::to_json_text(written), &back), "ok");
  EXPECT_EQ(back, written);

  std::optional<ControlTarget> none = ControlTarget(target::Macro{1});
  ASSERT_EQ(wire_text<std::optional<ControlTarget>>("null", authoring_wire::deserialize_optional_control_target, &none),
            "ok");
  EXPECT_FALSE(none);
}

std::string automation_target(std::string_view text, engine::AutomationTarget* out = nullptr) {
  return wire_text<engine::AutomationTarget>(text, authoring_wire::read_automation_target, out);
}

TEST(AuthoringWire, AutomationTargetsAreStrict) {
  const Case cases[] = {
      {R"({"OutputGroupOpacity": {"output_group_id": 3, "effect_id": "x"}})",
       "unknown field `effect_id`, expected `output_group_id`"},
      {R"("OutputGroupOpacity")", "invalid type: unit variant, expected newtype variant"},
      {R"({"outputGroupOpacity": [3]})", "unknown variant `outputGroupOpacity`, expected one of "
                                         "`OutputGroupClipParam`, `OutputGroupMacro`, `OutputGroupFxControl`, "
                                         "`OutputGroupOpacity`"},
      {R"({"OutputGroupOpacity": [3], "OutputGroupMacro": [1, 2]})", "invalid value: map, expected map with a single key"},
      {R"({"OutputGroupOpacity": {"output_group_id": 4294967296}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"OutputGroupOpacity": {"output_group_id": 1.0}})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"OutputGroupOpacity": {}})", "missing field `output_group_id`"},
      {R"({"OutputGroupMacro": [1]})",
       "invalid length 1, expected struct variant AutomationTarget::OutputGroupMacro with 2 elements"},
      {R"({"OutputGroupMacro": {"output_group_id": 1, "link_index": 99}})", "ok"},
      {R"({"OutputGroupFxControl": {"output_group_id": 1, "effect_id": "", "control_key": ""}})", "ok"},
      {R"({"OutputGroupClipParam": {"output_group_id": 1, "target": {"owner": "Color", "param": "ColorHue",
          "x": 1}}})",
       "unknown field `x`, expected `owner` or `param`"},
      {R"({"OutputGroupOpacity": 3})", "invalid type: integer `3`, expected struct variant AutomationTarget::OutputGroupOpacity"},
  };
  for (const Case& c : cases) EXPECT_EQ(automation_target(c.body), c.expected) << c.body;

  engine::AutomationTarget object;
  engine::AutomationTarget array;
  ASSERT_EQ(automation_target(R"({"OutputGroupOpacity": {"output_group_id": 3}})", &object), "ok");
  ASSERT_EQ(automation_target(R"({"OutputGroupOpacity": [3]})", &array), "ok");
  EXPECT_EQ(object, array);
  EXPECT_EQ(object.output_group_id(), 3u);
  engine::AutomationTarget param;
  ASSERT_EQ(automation_target(R"({"OutputGroupClipParam": [1, ["Color", "ColorHue"]]})", &param), "ok");
  // The show's own writer gives a form the wire reads.
  engine::AutomationTarget back;
  ASSERT_EQ(automation_target(json::to_json_text(param), &back), "ok");
  EXPECT_EQ(back, param);
}

std::string grid_text(std::string_view text, GridRequest* out = nullptr) {
  return wire_text<GridRequest>(text, authoring_wire::read_grid_request, out);
}

std::string validated(const GridRequest& g) {
  auto v = validate_grid(g.grid);
  return v ? "valid" : v.error().message;
}

constexpr std::string_view kInvalidGrid =
    "invalid beat grid: markers must be in order, a beat or more apart, with every tempo in 20..300 BPM and "
    "bar_beat in 0..4";

TEST(AuthoringWire, BeatGridsTellASentEmptyListFromNone) {
  struct GridCase {
    std::string_view text;
    bool given;
    std::string verdict;
  };
  const GridCase cases[] = {
      {R"({"bpm": 120, "first_downbeat_seconds": 0.5})", false, "valid"},
      {R"({"bpm": 120, "first_downbeat_seconds": 0.5, "tempo_changes": []})", true, "valid"},
      {R"({"bpm": 120, "first_downbeat_seconds": 0.5, "tempo_changes": null})", false, "valid"},
      {R"([120, 0.5, null])", false, "valid"},
      {R"({"bpm": 19.9999995, "first_downbeat_seconds": 0})", false, "valid"},
      {R"({"bpm": 300.0000005, "first_downbeat_seconds": 0})", false, "valid"},
      {R"({"bpm": 19.99999, "first_downbeat_seconds": 0})", false, std::string(kInvalidGrid)},
      {R"({"bpm": 300.00001, "first_downbeat_seconds": 0})", false, std::string(kInvalidGrid)},
      {R"({"bpm": 128, "first_downbeat_seconds": -3.0})", false, "valid"},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": [{"seconds": 1, "beats": 2, "bar_beat": 0}]})",
       true, "valid"},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": [{"seconds": 1, "beats": 6, "bar_beat": 0}]})",
       true, std::string(kInvalidGrid)},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": [{"seconds": 4, "beats": 1, "bar_beat": 0}]})",
       true, std::string(kInvalidGrid)},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": [{"seconds": 0, "beats": 1, "bar_beat": 0}]})",
       true, std::string(kInvalidGrid)},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": [{"seconds": 1, "beats": 0, "bar_beat": 0}]})",
       true, std::string(kInvalidGrid)},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": [{"seconds": 1, "beats": 2, "bar_beat": 4}]})",
       true, std::string(kInvalidGrid)},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": [{"seconds": 1, "beats": 2, "bar_beat": 255}]})",
       true, std::string(kInvalidGrid)},
  };
  for (const GridCase& c : cases) {
    GridRequest g;
    ASSERT_EQ(grid_text(c.text, &g), "ok") << c.text;
    EXPECT_EQ(g.tempo_changes_given, c.given) << c.text;
    EXPECT_EQ(validated(g), c.verdict) << c.text;
  }
  const Case refused[] = {
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": [{"seconds": 1, "beats": 2, "bar_beat": 256}]})",
       "invalid value: integer `256`, expected u8"},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": [{"seconds": 1, "beats": -1, "bar_beat": 0}]})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"first_downbeat_seconds": 0})", "missing field `bpm`"},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "offset": 1})",
       "unknown field `offset`, expected one of `bpm`, `first_downbeat_seconds`, `tempo_changes`"},
      {R"({"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": 5})", "invalid type: integer `5`, expected a sequence"},
      {R"([120, 0.5])", "invalid length 2, expected struct BeatGrid with 3 elements"},
      {R"({})", "missing field `bpm`"},
  };
  for (const Case& c : refused) EXPECT_EQ(grid_text(c.body), c.expected) << c.body;

  engine::BeatGrid many{120.0, 0.0, {}};
  for (int i = 1; i <= 4096; ++i) many.tempo_changes.push_back({i * 0.5, 1, 0});
  EXPECT_TRUE(validate_grid(many));
  many.tempo_changes.push_back({4097 * 0.5, 1, 0});
  EXPECT_EQ(validate_grid(many).error().message, "too many tempo changes (at most 4096)");
  EXPECT_TRUE(validate_grid(std::nullopt));
}

}  // namespace timeline_edit_requests_test
