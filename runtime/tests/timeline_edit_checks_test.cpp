// Timeline edit requests checked against a published state before anything
// is sent, and sent edits performed by the real show thread.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/show/automation.hpp"
#include "engine/show/timeline.hpp"
#include "runtime/control/dispatch/timeline_authoring.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "support/control_show.hpp"
#include "support/fake_timeline_manager.hpp"

namespace timeline_edit_checks_test {

using namespace quorvexia::runtime;
namespace engine = quorvexia::engine;
using E = TimelineEdit;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// A published state with two grid clips (1, 2), output groups 0 and 3 (group
// 3 with an effect "fx" holding a scalar "rate" and a colour "tint"), two
// placed clips (10 of 100 frames, 11 of 0 frames), markers 20 at 480 and 21
// at 960, tempo points 30 at 0 and 31 at 240, lane 40 with keyframes 1 and 2,
// and audio clips 50 (a grid with a tempo change) and 51 (a grid without).
PipelineState fixture() {
  PipelineState s = PipelineState::make_default();
  std::vector<engine::clip::Clip> clips(2);
  clips[0].id = 1;
  clips[1].id = 2;
  s.project.clips = std::make_shared<const std::vector<engine::clip::Clip>>(std::move(clips));

  std::vector<output_group::OutputGroup> groups(2);
  groups[0].id = 0;
  groups[1].id = 3;
  engine::fx::EffectInstance fx;
  fx.id = "fx";
  engine::fx::EffectControl rate;
  rate.key = "rate";
  engine::fx::EffectControl tint;
  tint.key = "tint";
  tint.kind.value = engine::fx::ColorControl{};
  fx.controls = {rate, tint};
  groups[1].effect_chain.effects.push_back(fx);
  s.output_groups = std::make_shared<const std::vector<output_group::OutputGroup>>(std::move(groups));

  std::vector<engine::TimelineClip> placed(2);
  placed[0].id = 10;
  placed[0].duration_frames = 100;
  placed[1].id = 11;
  placed[1].duration_frames = 0;
  s.timeline_clips = std::make_shared<const std::vector<engine::TimelineClip>>(std::move(placed));

  std::vector<engine::TimelineMarker> markers(2);
  markers[0].id = 20;
  markers[0].frame = 480;
  markers[1].id = 21;
  markers[1].frame = 960;
  s.timeline_markers = std::make_shared<const std::vector<engine::TimelineMarker>>(std::move(markers));

  s.tempo_points = std::make_shared<const std::vector<engine::TempoPoint>>(
      std::vector<engine::TempoPoint>{{30, 0, 120.0}, {31, 240, 128.0}});

  engine::AutomationLane lane;
  lane.id = 40;
  lane.keyframes.resize(2);
  lane.keyframes[0].id = 1;
  lane.keyframes[1].id = 2;
  s.automation_lanes = std::make_shared<const std::vector<engine::AutomationLane>>(std::vector{lane});

  std::vector<engine::AudioClip> audio(2);
  audio[0].id = 50;
  audio[0].beat_grid = engine::BeatGrid{120.0, 0.0, {{1.0, 2, 0}}};
  audio[1].id = 51;
  audio[1].beat_grid = engine::BeatGrid{120.0, 0.0, {}};
  s.audio_clips = std::make_shared<const std::vector<engine::AudioClip>>(std::move(audio));
  return s;
}

const PipelineState& state() {
  static const PipelineState s = fixture();
  return s;
}

// "sent" or "<code>: <message>" for a request body checked against the
// fixture.
std::string verdict(std::string_view body) {
  auto read = read_timeline_edit_request(body);
  if (!read) return "unread: " + read.error().message;
  const std::array<double, 2> timings{};
  const ControlContext context{state(), timings};
  auto applied = std::move(*read).apply(context);
  if (!applied) return std::string(wire_name(applied.error().code)) + ": " + applied.error().message;
  return "sent";
}

struct Case {
  std::string body;
  std::string expected;
};

std::string many(std::string_view head, std::string_view element, std::size_t count) {
  std::string out(head);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += element;
  }
  return out + "]}";
}

TEST(TimelineEditChecks, EveryOperationIsCheckedBeforeItIsSent) {
  const std::string over = std::to_string(kMax - 10);
  const Case cases[] = {
      // add_clip: the clip-source check, clip before group before frames.
      {R"({"action": "add_clip", "clip_id": 1, "output_group_id": 0, "start_frame": 0, "duration_frames": 100,
          "fade_in_frames": 70, "fade_out_frames": 70})", "sent"},
      {R"({"action": "add_clip", "clip_id": 9, "output_group_id": 7, "start_frame": 0, "duration_frames": 0})",
       "clip_not_found: clip 9 not found"},
      {R"({"action": "add_clip", "clip_id": 1, "output_group_id": 7, "start_frame": 0, "duration_frames": 0})",
       "output_group_not_found: output group 7 not found"},
      {R"({"action": "add_clip", "clip_id": 1, "output_group_id": 0, "start_frame": 0, "duration_frames": 0})",
       "bad_request: duration must be positive"},
      {R"({"action": "add_clip", "clip_id": 1, "output_group_id": 0, "start_frame": )" + over +
           R"(, "duration_frames": 20})",
       "bad_request: frame range overflow"},
      {R"({"action": "add_clip", "clip_id": 1, "output_group_id": 0, "start_frame": )" + over +
           R"(, "duration_frames": 10})",
       "sent"},
      {R"({"action": "add_clip", "clip_id": 1, "output_group_id": 0, "start_frame": 0, "duration_frames": 10,
          "fade_out_frames": 11})", "bad_request: fade exceeds duration"},
      {R"(["remove_clip", 10])", "sent"},
      {R"(["remove_clip", 12])", "bad_request: timeline clip not found"},
      {R"(["move_clip", 10, 5, 3])", "sent"},
      {R"(["move_clip", 10, 5, 4])", "output_group_not_found: output group 4 not found"},
      {R"(["move_clip", 11, 5, null])", "bad_request: duration must be positive"},
      {R"(["move_clip", 10, )" + over + R"(, null])", "bad_request: frame range overflow"},
      {R"({"action": "move_clips", "moves": []})", "bad_request: batch size must be 1..1024"},
      {R"({"action": "move_clips", "moves": [[10, 0, null], [11, 0, null]]})", "bad_request: duration must be positive"},
      {R"({"action": "move_clips", "moves": [[10, 0, 9]]})", "output_group_not_found: output group 9 not found"},
      {R"({"action": "move_clips", "moves": [[10, 0, 3], [12, 0, null]]})", "bad_request: timeline clip not found"},
      {many(R"({"action": "clone_clips", "sources": [)", "[1, 0, 0, 10]", 1024), "sent"},
      {many(R"({"action": "clone_clips", "sources": [)", "[1, 0, 0, 10]", 1025), "bad_request: batch size must be 1..1024"},
      {R"({"action": "clone_clips", "sources": [[1, 0, 0, 10], [2, 5, 0, 10]]})",
       "output_group_not_found: output group 5 not found"},
      {R"(["trim_clip", 10, 0, 0])", "bad_request: duration must be positive"},
      {R"(["trim_clip", 10, )" + over + R"(, 20])", "bad_request: frame range overflow"},
      {R"(["trim_clip", 12, 0, 0])", "bad_request: timeline clip not found"},
      {R"(["set_clip_fade", 10, 70, 70])", "sent"},
      {R"(["set_clip_fade", 10, 101, 0])", "bad_request: fade exceeds duration"},
      {R"(["set_clip_transition", 12, "Fade"])", "bad_request: timeline clip not found"},
      // Markers.
      {R"(["add_marker", 480])", "bad_request: marker frame occupied"},
      {R"(["add_marker", 481])", "sent"},
      {R"({"action": "add_markers", "markers": [[100], [100]]})", "bad_request: marker frame occupied"},
      {R"({"action": "add_markers", "markers": [[100], [960]]})", "bad_request: marker frame occupied"},
      {R"({"action": "add_markers", "markers": [[100], [101, "b", "red"]]})", "sent"},
      {R"({"action": "add_markers", "markers": []})", "bad_request: batch size must be 1..1024"},
      {R"(["remove_marker", 22])", "bad_request: marker not found"},
      {R"(["edit_marker", 22, "x", "red"])", "bad_request: marker not found"},
      {R"(["move_marker", 20, 480])", "sent"},
      {R"(["move_marker", 20, 960])", "bad_request: marker frame occupied"},
      {R"(["move_marker", 22, 1])", "bad_request: marker not found"},
      // Tempo.
      {R"(["add_tempo_point", 10, 19.999])", "bad_request: bpm out of range 20..300"},
      {R"(["add_tempo_point", 10, 20])", "sent"},
      {R"(["add_tempo_point", 10, 300.001])", "bad_request: bpm out of range 20..300"},
      {R"(["add_tempo_point", 240, 120])", "bad_request: tempo point frame occupied"},
      {R"(["move_tempo_point", 31, 240])", "sent"},
      {R"(["move_tempo_point", 31, 0])", "bad_request: tempo point frame occupied"},
      {R"(["move_tempo_point", 32, 1])", "bad_request: tempo point not found"},
      {R"(["remove_tempo_point", 32])", "bad_request: tempo point not found"},
      {R"(["set_tempo_point_bpm", 31, 300])", "sent"},
      {R"(["set_tempo_point_bpm", 32, 300])", "bad_request: tempo point not found"},
      {R"(["set_start_bpm", 20])", "sent"},
      {R"(["set_start_bpm", 19.999])", "bad_request: bpm out of range 20..300"},
      // Beat grids.
      {R"(["set_audio_clip_beat_grid", 52])", "bad_request: audio clip not found"},
      {R"(["set_audio_clip_beat_grid", 50])", "sent"},
      {R"(["set_audio_clip_beat_grid", 50, {"bpm": 120, "first_downbeat_seconds": 0}])",
       "bad_request: this clip's grid has tempo changes: send tempo_changes ([] removes them)"},
      {R"(["set_audio_clip_beat_grid", 50, {"bpm": 120, "first_downbeat_seconds": 0, "tempo_changes": []}])", "sent"},
      {R"(["set_audio_clip_beat_grid", 51, {"bpm": 120, "first_downbeat_seconds": 0}])", "sent"},
      {R"(["set_audio_clip_beat_grid", 51, {"bpm": 400, "first_downbeat_seconds": 0}])",
       "bad_request: invalid beat grid: markers must be in order, a beat or more apart, with every tempo in 20..300 "
       "BPM and bar_beat in 0..4"},
      // Lanes and keyframes.
      {R"(["remove_lane", 41])", "bad_request: automation lane not found"},
      {R"(["toggle_lane", 40])", "sent"},
      {R"(["add_keyframe", 40, 0, 1e39, "Linear"])", "bad_request: value must be finite"},
      {R"(["add_keyframe", 41, 0, 0, "Linear"])", "bad_request: automation lane not found"},
      {R"(["remove_keyframe", 40, 3])", "bad_request: keyframe not found"},
      {R"(["set_keyframe_curve", 40, 2, "Hold"])", "sent"},
      {R"(["move_keyframe", 40, 2, 5, 1e39])", "bad_request: value must be finite"},
      {R"({"action": "remove_keyframes", "keyframes": [[40, 1], [40, 3]]})", "bad_request: keyframe not found"},
      {many(R"({"action": "remove_keyframes", "keyframes": [)", "[40, 1]", 1025), "bad_request: batch size must be 1..1024"},
      {R"({"action": "move_keyframes", "moves": [[40, 1, 0, 0], [41, 1, 0, 0]]})",
       "bad_request: automation lane not found"},
      {R"({"action": "move_keyframes", "moves": [[40, 1, 0, 1e39]]})", "bad_request: value must be finite"},
      {R"(["keyframe_all_lanes", 0, false])", "sent"},
      {R"(["clear_keyframes_at_frame", 0])", "sent"},
      // Targets: group first, then the macro link or the effect control.
      {R"(["ensure_keyframe", {"OutputGroupMacro": [9, 6]}, 0, 0, "Linear"])",
       "output_group_not_found: output group 9 not found"},
      {R"(["ensure_keyframe", {"OutputGroupMacro": [0, 6]}, 0, 0, "Linear"])",
       "bad_request: macro index out of range 0..6"},
      {R"(["ensure_keyframe", {"OutputGroupMacro": [0, 5]}, 0, 0, "Linear"])", "sent"},
      {R"(["ensure_keyframe", {"OutputGroupFxControl": [3, "fy", "rate"]}, 0, 0, "Linear"])",
       "bad_request: effect not found"},
      {R"(["ensure_keyframe", {"OutputGroupFxControl": [3, "fx", "speed"]}, 0, 0, "Linear"])",
       "bad_request: effect control not found"},
      {R"(["ensure_keyframe", {"OutputGroupFxControl": [3, "fx", "rate"]}, 0, 0.5, "Linear"])", "sent"},
      {R"(["ensure_keyframe", {"OutputGroupFxControl": [3, "fx", "tint"]}, 0, 0.5, "Linear"])",
       "bad_request: color control requires a color keyframe"},
      {R"(["ensure_keyframe", {"OutputGroupOpacity": [0]}, 0, 1e39, "Linear"])", "bad_request: value must be finite"},
      {R"(["ensure_color_keyframe", {"OutputGroupFxControl": [3, "fx", "tint"]}, 0, [1, 0.5, 1], "Linear"])", "sent"},
      {R"(["ensure_color_keyframe", {"OutputGroupFxControl": [3, "fx", "tint"]}, 0, [1, 0.5, 1.2], "Linear"])",
       "bad_request: value must be in 0..1"},
      {R"(["ensure_color_keyframe", {"OutputGroupFxControl": [3, "fx", "tint"]}, 0, [-0.1, 0, 0], "Linear"])",
       "bad_request: value must be in 0..1"},
      {R"(["ensure_color_keyframe", {"OutputGroupOpacity": [3]}, 0, [1, 1, 1], "Linear"])",
       "bad_request: scalar control requires a scalar keyframe"},
      // Windows.
      {R"(["clear_window", 0, 5, 5])", "sent"},
      {R"(["clear_window", 0, 6, 5])", "bad_request: invalid window"},
      {R"(["clear_window", 8, 0, 5])", "output_group_not_found: output group 8 not found"},
  };
  for (const Case& c : cases) EXPECT_EQ(verdict(c.body), c.expected) << c.body.substr(0, 200);
}

TEST(TimelineEditChecks, AnAcceptedRequestSendsOneTimelineEdit) {
  const std::array<double, 2> timings{};
  const ControlContext context{state(), timings};
  auto read = read_timeline_edit_request(R"({"action": "set_start_bpm", "bpm": 128})");
  ASSERT_TRUE(read);
  auto applied = std::move(*read).apply(context);
  ASSERT_TRUE(applied);
  auto* commands = std::get_if<outcome::Commands>(&applied->value);
  ASSERT_NE(commands, nullptr);
  ASSERT_EQ(commands->commands.size(), 1u);
  const auto* control = std::get_if<PipelineCommand::Control>(&commands->commands[0].value);
  ASSERT_NE(control, nullptr);
  const auto* edit = std::get_if<ControlCommand::TimelineEdit>(&control->command.value);
  ASSERT_NE(edit, nullptr);
  const auto* bpm = std::get_if<E::SetTimelineStartBpm>(&edit->edit->value);
  ASSERT_NE(bpm, nullptr);
  EXPECT_EQ(bpm->bpm, 128.0);
}

TEST(TimelineEditChecks, TheShowThreadPerformsASentEdit) {
  quorvexia::runtime::testing::ControlShow show;
  show.pipeline->show.timeline_manager = std::make_unique<quorvexia::runtime::testing::FakeTimelineManager>();
  auto run = [&](std::string_view body) {
    auto read = read_timeline_edit_request(body);
    EXPECT_TRUE(read) << body;
    return show.run(std::move(*read).apply(show.context()));
  };
  auto reply = run(R"({"action": "add_markers", "markers": [[100, "Intro"], [300, "Drop", "red"]]})");
  ASSERT_TRUE(reply && *reply) << (reply && !*reply ? (*reply).error().message : "pending");
  ASSERT_TRUE(show.state.timeline_markers);
  ASSERT_EQ(show.state.timeline_markers->size(), 2u);
  EXPECT_EQ((*show.state.timeline_markers)[1].name, "Drop");
  EXPECT_EQ((*show.state.timeline_markers)[1].color, engine::MarkerColor::Red);
  // The new marker's frame is now taken for the next request.
  auto again = read_timeline_edit_request(R"(["add_marker", 300])");
  ASSERT_TRUE(again);
  auto refused = std::move(*again).apply(show.context());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "marker frame occupied");

  reply = run(R"(["add_tempo_point", 480, 128])");
  ASSERT_TRUE(reply && *reply);
  ASSERT_TRUE(show.state.tempo_points);
  ASSERT_EQ(show.state.tempo_points->size(), 1u);
  EXPECT_EQ((*show.state.tempo_points)[0].frame, 480u);
  EXPECT_EQ((*show.state.tempo_points)[0].bpm, 128.0);
}

}  // namespace timeline_edit_checks_test
