#include <gtest/gtest.h>

#include <string>

#include "engine/json/record.hpp"
#include "engine/show/timeline.hpp"
#include "json_test_support.hpp"

namespace qj = quorvexia::engine::json;
using namespace quorvexia::engine;

using quorvexia::engine::test::read_error;
using quorvexia::engine::test::read_ok;

namespace types_timeline_test {

std::string with_clip(std::string_view clip) { return R"({"clips":[)" + std::string(clip) + "]}"; }

constexpr const char* kDefaultText =
    R"({"clips":[],"frames_per_pixel":1.0,"use_bpm_grid":false,"snap_enabled":true,)"
    R"("default_duration_frames":600,"loop_enabled":false,"lock_clip_playback":false,)"
    R"("frame_rate":"Fps30NonDrop","source":"Internal","default_fade_in_frames":0,)"
    R"("default_fade_out_frames":0,"automation_lanes":[],"start_bpm":120.0})";

TEST(TypesTimeline, OnlyClipsReadsAsTheDefaultWhichWritesItsKeysInOrder) {
  const TimelineState t = read_ok<TimelineState>(R"({"clips":[]})");
  EXPECT_EQ(t, TimelineState{});
  EXPECT_EQ(t.frames_per_pixel, 1.0f);
  EXPECT_TRUE(t.snap_enabled);
  EXPECT_EQ(t.default_duration_frames, 600u);
  EXPECT_EQ(t.frame_rate, FrameRate::Fps30NonDrop);
  EXPECT_EQ(t.source, TimecodeSource::Internal);
  EXPECT_EQ(t.start_bpm, 120.0);
  EXPECT_FALSE(t.audio_track.has_value());
  EXPECT_FALSE(t.end_frame.has_value());

  EXPECT_EQ(qj::to_json_text(TimelineState{}), kDefaultText);
  EXPECT_EQ(qj::to_json_text(TimelineState{}), qj::to_json_text(TimelineState{}));
  EXPECT_EQ(read_ok<TimelineState>(kDefaultText), TimelineState{});
  // null is a project without a timeline.
  auto none = qj::from_text_tree<std::optional<TimelineState>>("null");
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

TimelineState full_timeline() {
  TimelineState t;
  t.clips.push_back(TimelineClip{1, 10, 4294967295u, 0, 300, 15, 0, ClipTransition::blend(BlendMode::Wipe)});
  t.clips.push_back(TimelineClip{2, 11, 0, 300, 120, 0, 30, std::nullopt});
  t.frames_per_pixel = 0.5f;
  t.use_bpm_grid = true;
  t.snap_enabled = false;
  t.default_duration_frames = 90;
  t.end_frame = 18000;
  t.loop_enabled = true;
  t.lock_clip_playback = true;
  t.frame_rate = FrameRate::Fps2997DropFrame;
  t.source = TimecodeSource::Mtc;
  t.default_fade_in_frames = 5;
  t.default_fade_out_frames = 6;
  t.audio_track =
      AudioTrackState{{AudioClip{7, "song.wav", 0, 100, 0, 100, 48000, 2, 0.5f, std::nullopt}}, true, 0.8f};
  AutomationLane lane;
  lane.id = 3;
  lane.target.target = AutomationTarget::OutputGroupMacro{1, 2};
  lane.keyframes = {AutomationKeyframe{1, 5, 0.25f, CurveType::SineOut, std::nullopt}};
  lane.next_keyframe_id = 2;
  t.automation_lanes.push_back(lane);
  t.markers = {TimelineMarker{1, 60, "Drop", MarkerColor::Red},
               TimelineMarker{2, 90, "", MarkerColor::Yellow}};
  t.tempo_points = {TempoPoint{1, 600, 128.5}};
  t.start_bpm = 100.0;
  return t;
}

TEST(TypesTimeline, EveryFieldRoundTripsThroughBothWriters) {
  const TimelineState t = full_timeline();
  const std::string compact = qj::to_json_text(t);
  EXPECT_EQ(read_ok<TimelineState>(compact), t);
  auto pretty = qj::from_text<TimelineState>(qj::to_file_text(t));
  ASSERT_TRUE(pretty.has_value()) << pretty.error().message;
  EXPECT_EQ(*pretty, t);
  auto from_tree = qj::from_tree<TimelineState>(qj::to_json_tree(t));
  ASSERT_TRUE(from_tree.has_value());
  EXPECT_EQ(*from_tree, t);
  // Order of the optional keys, and omissions.
  EXPECT_NE(compact.find(R"("default_duration_frames":90,"end_frame":18000,"loop_enabled":true)"),
            std::string::npos);
  EXPECT_NE(compact.find(R"("default_fade_out_frames":6,"audio_track":{"clips":[)"), std::string::npos);
  EXPECT_NE(
      compact.find(
          R"("markers":[{"id":1,"frame":60,"name":"Drop","color":"red"},{"id":2,"frame":90,"color":"yellow"}],)"
          R"("tempo_points":[{"id":1,"frame":600,"bpm":128.5}],"start_bpm":100.0})"),
      std::string::npos);
  EXPECT_NE(compact.find(
                R"({"id":1,"clip_id":10,"output_group_id":4294967295,"start_frame":0,"duration_frames":300,)"
                R"("fade_in_frames":15,"fade_out_frames":0,"transition_in":{"Blend":"Wipe"}})"),
            std::string::npos);
  EXPECT_NE(compact.find(R"("fade_out_frames":30})"), std::string::npos);
}

TEST(TypesTimeline, MarkersWithoutTempoPointsAndTheWebArrays) {
  TimelineState t;
  t.markers = {TimelineMarker{4, 12, "", MarkerColor::Green}};
  const std::string text = qj::to_json_text(t);
  EXPECT_NE(text.find(R"("markers":[{"id":4,"frame":12,"color":"green"}],"start_bpm")"), std::string::npos);
  EXPECT_EQ(text.find("tempo_points"), std::string::npos);
  EXPECT_EQ(read_ok<TimelineState>(text), t);

  // The web API converts each list to an array value with the same keys.
  const auto full = full_timeline();
  EXPECT_EQ(qj::to_text(qj::to_json_tree(full.markers)),
            R"([{"color":"red","frame":60,"id":1,"name":"Drop"},{"color":"yellow","frame":90,"id":2}])");
  EXPECT_EQ(qj::to_text(qj::to_json_tree(full.tempo_points)), R"([{"bpm":128.5,"frame":600,"id":1}])");
  const std::string clips = qj::to_text(qj::to_json_tree(full.clips));
  EXPECT_NE(clips.find(R"("transition_in":{"Blend":"Wipe"})"), std::string::npos);
  EXPECT_EQ(clips.find("transition_in"), clips.rfind("transition_in"));
}

TEST(TypesTimeline, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string clip = R"({"id":1,"clip_id":2,"output_group_id":3,"start_frame":4,"duration_frames":5)";
  const Case cases[] = {
      {R"({"frames_per_pixel":2,"snap_enabled":false,"start_bpm":90})", "missing field `clips`"},
      {"5", "invalid type: integer `5`, expected struct TimelineState"},
      {"[]", "invalid length 0, expected struct TimelineState with 17 elements"},
      {"[[],1,false,true,600,null,false,false,\"Fps24\",\"Internal\",0,0,null,[],[],[],120,0]",
       "invalid length 18, expected fewer elements in array"},
      {"[[],1,false,true,600,null,false,false,\"Fps24\",\"Internal\",0,0,null,[],[],[],120]", "ok"},
      {R"({"clips":[],"end_frame":null})", "ok"},
      {R"({"clips":[],"end_frame":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"clips":[],"end_frame":1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"clips":[],"frames_per_pixel":"1"})", "invalid type: string \"1\", expected f32"},
      {R"({"clips":[],"snap_enabled":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"clips":[],"frame_rate":"Fps30"})",
       "unknown variant `Fps30`, expected one of `Fps24`, `Fps25`, `Fps2997DropFrame`, `Fps30NonDrop`"},
      {R"({"clips":[],"audio_track":null,"future_key":{"x":[1,2]}})", "ok"},
      {with_clip(clip + "}"), "ok"},
      {with_clip(R"({"id":1,"clip_id":2,"output_group_id":4294967296,"start_frame":4,"duration_frames":5})"),
       "invalid value: integer `4294967296`, expected u32"},
      {with_clip(R"({"id":1,"clip_id":2,"output_group_id":4294967295,"start_frame":4,"duration_frames":5})"),
       "ok"},
      {with_clip(R"({"id":1,"clip_id":2,"start_frame":4})"), "missing field `output_group_id`"},
      {with_clip(clip + R"(,"transition_in":null})"), "invalid type: unit value, expected string or map"},
      {with_clip(clip + R"(,"transition_in":"Fade"})"), "ok"},
      {with_clip("[1,2,3,4]"), "invalid length 4, expected struct TimelineClip with 8 elements"},
      {with_clip("[1,2,3,4,5]"), "ok"},
      {with_clip("null"), "invalid type: unit value, expected struct TimelineClip"},
      {R"({"clips":[],"markers":[{"id":1}]})", "missing field `frame`"},
      {R"({"clips":[],"markers":[[1]]})", "invalid length 1, expected struct TimelineMarker with 4 elements"},
      {R"({"clips":[],"markers":[{"id":1,"frame":2,"color":"Yellow"}]})",
       "unknown variant `Yellow`, expected one of `yellow`, `orange`, `red`, `pink`, `blue`, `green`"},
      {R"({"clips":[],"markers":[{"id":1,"frame":2,"color":{"red":null,"blue":null}}]})",
       "invalid value: map, expected map with a single key"},
      {R"({"clips":[],"markers":[{"id":1,"frame":2,"color":3}]})",
       "invalid type: integer `3`, expected string or map"},
      {R"({"clips":[],"tempo_points":[{"id":1,"frame":2}]})", "missing field `bpm`"},
      {R"({"clips":[],"tempo_points":[[1,2]]})",
       "invalid length 2, expected struct TempoPoint with 3 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<TimelineState>(c.text), c.error) << c.text;

  EXPECT_EQ(read_ok<TimelineState>(R"({"clips":[],"frames_per_pixel":2})").frames_per_pixel, 2.0f);
  const auto marker = read_ok<TimelineState>(R"({"clips":[],"markers":[{"id":1,"frame":2}]})").markers.at(0);
  EXPECT_EQ(marker, (TimelineMarker{1, 2, "", MarkerColor::Yellow}));
  EXPECT_EQ(read_ok<TimelineState>(R"({"clips":[],"markers":[{"id":1,"frame":2,"color":{"red":null}}]})")
                .markers.at(0)
                .color,
            MarkerColor::Red);
  const auto placed = read_ok<TimelineState>(with_clip(clip + "}")).clips.at(0);
  EXPECT_EQ(placed, (TimelineClip{1, 2, 3, 4, 5, 0, 0, std::nullopt}));
}

TEST(TypesTimeline, RepeatedKeysFailWhenReadInDocumentOrder) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"clips":[],"loop_enabled":true,"loop_enabled":false})", "duplicate field `loop_enabled`"},
      {R"({"clips":[{"id":1,"id":1,"clip_id":2,"output_group_id":3,"start_frame":4,"duration_frames":5}]})",
       "duplicate field `id`"},
      {R"({"clips":[],"markers":[{"id":1,"frame":2,"name":"a","name":"b"}]})", "duplicate field `name`"},
  };
  for (const Case& c : cases) {
    auto r = qj::from_text<TimelineState>(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().message, c.error);
  }
}

TEST(TypesTimeline, MarkerColoursAndEquality) {
  const std::pair<MarkerColor, const char*> labels[] = {
      {MarkerColor::Yellow, "Yellow"}, {MarkerColor::Orange, "Orange"}, {MarkerColor::Red, "Red"},
      {MarkerColor::Pink, "Pink"},     {MarkerColor::Blue, "Blue"},     {MarkerColor::Green, "Green"},
  };
  for (const auto& [color, text] : labels) {
    EXPECT_EQ(label(color), text);
    auto back = qj::from_text_tree<MarkerColor>(qj::to_json_text(color));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, color);
  }
  TimelineState a = full_timeline();
  TimelineState b = a;
  EXPECT_EQ(a, b);
  b.markers[1].name = "x";
  EXPECT_NE(a, b);
  b = a;
  b.automation_lanes[0].keyframes[0].frame = 6;
  EXPECT_NE(a, b);
}

}  // namespace types_timeline_test
