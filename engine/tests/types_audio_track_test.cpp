#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/json/record.hpp"
#include "engine/show/audio_track.hpp"
#include "engine/show/beat_grid.hpp"
#include "engine/show/timeline.hpp"
#include "beat_grid_fixtures.hpp"
#include "json_test_support.hpp"

namespace qj = quorvexia::engine::json;
using namespace quorvexia::engine;

using quorvexia::engine::test::read_error;
using quorvexia::engine::test::read_ok;

namespace types_audio_track_test {

std::string track_with_clip(std::string_view clip) { return R"({"clips":[)" + std::string(clip) + "]}"; }

constexpr const char* kClip =
    R"({"id":1,"file_path":"a.wav","start_frame":2,"duration_frames":3,"source_offset_frames":4,)"
    R"("source_total_frames":5,"sample_rate":44100,"channels":2)";

TEST(TypesAudioTrack, FrequencyToBin) {
  struct Case {
    float hz;
    std::uint32_t bin;
  };
  const Case cases[] = {
      {0, 0},
      {20, 0},
      {20.5f, 1},
      {21, 2},
      {100, 59},
      {200, 85},
      {440, 114},
      {1000, 144},
      {2000, 170},
      {10000, 229},
      {20000, 255},
      {30000, 255},
      {-5, 0},
      {std::numeric_limits<float>::infinity(), 255},
      {std::nanf(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(frequency_to_bin(c.hz), c.bin) << c.hz;
}

TEST(TypesAudioTrack, DefaultsAndOmittedKeys) {
  const AudioTrackState empty = read_ok<AudioTrackState>(R"({"clips":[]})");
  EXPECT_FALSE(empty.muted);
  EXPECT_EQ(empty.volume, 1.0f);
  EXPECT_EQ(qj::to_json_text(empty), R"({"clips":[],"muted":false,"volume":1.0})");

  const AudioTrackState t = read_ok<AudioTrackState>(track_with_clip(std::string(kClip) + "}"));
  ASSERT_EQ(t.clips.size(), 1u);
  EXPECT_EQ(t.clips[0], (AudioClip{1, "a.wav", 2, 3, 4, 5, 44100, 2, 1.0f, std::nullopt}));
  EXPECT_EQ(qj::to_json_text(t),
            R"({"clips":[)" + std::string(kClip) + R"(,"volume":1.0}],"muted":false,"volume":1.0})");
  EXPECT_EQ(read_ok<AudioTrackState>(track_with_clip(std::string(kClip) + R"(,"beat_grid":null})")), t);
}

TEST(TypesAudioTrack, GridsRoundTripAndOmitAnEmptyChangeList) {
  AudioClip clip{9, "/music/x.flac", 0, 10, 1, 11, 48000, 1, 0.5f, BeatGrid{128.0, 0.25, {}}};
  AudioTrackState track{{clip}, true, 0.75f};
  const std::string text = qj::to_json_text(track);
  EXPECT_NE(text.find(R"("beat_grid":{"bpm":128.0,"first_downbeat_seconds":0.25}})"), std::string::npos);
  EXPECT_EQ(read_ok<AudioTrackState>(text), track);

  track.clips[0].beat_grid->tempo_changes = {TempoChange{4.5, 8, 0}, TempoChange{8.5, 6, 2}};
  const std::string with_changes = qj::to_json_text(track, qj::Style::Pretty);
  EXPECT_NE(with_changes.find("\"tempo_changes\""), std::string::npos);
  auto back = qj::from_text<AudioTrackState>(with_changes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, track);
  EXPECT_EQ(to_string(track.clips[0].beat_grid->tempo_changes[0]),
            "TempoChange { seconds: 4.5, beats: 8, bar_beat: 0 }");
  EXPECT_EQ(to_string(BeatGrid{120.0, 0.5, {TempoChange{1.0, 2, 3}}}),
            "BeatGrid { bpm: 120.0, first_downbeat_seconds: 0.5, tempo_changes: [TempoChange { seconds: 1.0, "
            "beats: 2, bar_beat: 3 }] }");
}

TEST(TypesAudioTrack, ReadingErrors) {
  const std::string clip(kClip);
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"true", "invalid type: boolean `true`, expected struct AudioTrackState"},
      {"[]", "invalid length 0, expected struct AudioTrackState with 3 elements"},
      {"[[],true,0.5]", "ok"},
      {"[[],true,0.5,1]", "invalid length 4, expected fewer elements in array"},
      {R"({"clips":{}})", "invalid type: map, expected a sequence"},
      {R"({"clips":[],"muted":0})", "invalid type: integer `0`, expected a boolean"},
      {R"({"clips":[],"volume":"loud"})", "invalid type: string \"loud\", expected f32"},
      {R"({"muted":true})", "missing field `clips`"},
      {track_with_clip("7"), "invalid type: integer `7`, expected struct AudioClip"},
      {track_with_clip(R"([1,"a",2,3,4,5,6])"),
       "invalid length 7, expected struct AudioClip with 10 elements"},
      {track_with_clip(R"([1,"a",2,3,4,5,6,7])"), "ok"},
      {track_with_clip(R"([1,"a",2,3,4,5,6,7,1.0,null,0])"),
       "invalid length 11, expected fewer elements in array"},
      {track_with_clip(
           R"({"start_frame":2,"duration_frames":3,"source_offset_frames":4,"source_total_frames":5,"sample_rate":1,"channels":2})"),
       "missing field `id`"},
      {track_with_clip(
           R"({"id":1,"file_path":"a","start_frame":2,"duration_frames":3,"source_offset_frames":4,"source_total_frames":5,"sample_rate":1})"),
       "missing field `channels`"},
      {track_with_clip(
           R"({"id":1,"file_path":"a","start_frame":2,"duration_frames":3,"source_offset_frames":4,"source_total_frames":5,"sample_rate":1,"channels":65536})"),
       "invalid value: integer `65536`, expected u16"},
      {track_with_clip(
           R"({"id":1,"file_path":"a","start_frame":2,"duration_frames":3,"source_offset_frames":4,"source_total_frames":5,"sample_rate":-1,"channels":1})"),
       "invalid value: integer `-1`, expected u32"},
      {track_with_clip(
           R"({"id":1,"file_path":5,"start_frame":2,"duration_frames":3,"source_offset_frames":4,"source_total_frames":5,"sample_rate":1,"channels":2})"),
       "invalid type: integer `5`, expected a string"},
      {track_with_clip(clip + R"(,"color":"red"})"), "ok"},
      {track_with_clip(clip + R"(,"beat_grid":"x"})"),
       "invalid type: string \"x\", expected struct BeatGrid"},
      {track_with_clip(clip + R"(,"beat_grid":[120]})"),
       "invalid length 1, expected struct BeatGrid with 3 elements"},
      {track_with_clip(clip + R"(,"beat_grid":[120,0.5]})"), "ok"},
      {track_with_clip(clip + R"(,"beat_grid":{"bpm":120,"first_downbeat_seconds":0,"tempo_changes":5}})"),
       "invalid type: integer `5`, expected a sequence"},
      {track_with_clip(clip + R"(,"beat_grid":{"bpm":120,"first_downbeat_seconds":0,"tempo_changes":[1]}})"),
       "invalid type: integer `1`, expected struct TempoChange"},
      {track_with_clip(clip +
                       R"(,"beat_grid":{"bpm":120,"first_downbeat_seconds":0,"tempo_changes":[[1,2]]}})"),
       "invalid length 2, expected struct TempoChange with 3 elements"},
      {track_with_clip(
           clip +
           R"(,"beat_grid":{"bpm":120,"first_downbeat_seconds":0,"tempo_changes":[{"seconds":1,"beats":2,"bar_beat":300}]}})"),
       "invalid value: integer `300`, expected u8"},
      {track_with_clip(
           clip +
           R"(,"beat_grid":{"bpm":120,"first_downbeat_seconds":0,"tempo_changes":[{"seconds":1,"beats":2,"bar_beat":1.5}]}})"),
       "invalid type: floating point `1.5`, expected u8"},
      {track_with_clip(
           clip +
           R"(,"beat_grid":{"bpm":120,"first_downbeat_seconds":0,"tempo_changes":[{"seconds":1,"beats":2,"bar_beat":7}]}})"),
       "ok"},
      {track_with_clip(clip + R"(,"beat_grid":{"bpm":null,"first_downbeat_seconds":0}})"),
       "invalid type: unit value, expected f64"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<AudioTrackState>(c.text), c.error) << c.text;

  // Inside a timeline: null is no track.
  auto timeline = qj::from_text_tree<TimelineState>(R"({"clips":[],"audio_track":null})");
  ASSERT_TRUE(timeline.has_value());
  EXPECT_FALSE(timeline->audio_track.has_value());
}

TEST(TypesAudioTrack, EqualityIsNumericSoNaNNeverEquals) {
  AudioClip a{1, "a.wav", 0, 1, 0, 1, 0, 0, 1.0f, std::nullopt};
  AudioClip b = a;
  EXPECT_EQ(a, b);
  b.beat_grid = BeatGrid{};
  EXPECT_NE(a, b);
  a.volume = std::nanf("");
  const AudioClip copy = a;
  EXPECT_NE(a, copy);
  EXPECT_EQ((TempoChange{0.0, 1, 0}), (TempoChange{-0.0, 1, 0}));
}

// ---- beat-grid logic ----------------------------------------------------------------

using quorvexia::engine::test::grid_g;

TEST(TypesBeatGrid, MarkerNumbersAndSegments) {
  const BeatGrid g = grid_g();
  EXPECT_EQ(song::marker_numbers(g), (std::vector<std::int64_t>{0, 8, 14}));
  const auto segs = song::segments(g);
  ASSERT_EQ(segs.size(), 3u);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(segs[0], (song::SongSegment{-inf, 4.5, 120.0, 0.5}));
  EXPECT_EQ(segs[1].start_seconds, 4.5);
  EXPECT_EQ(segs[1].end_seconds, 8.5);
  EXPECT_DOUBLE_EQ(segs[1].bpm, 90.0);
  EXPECT_DOUBLE_EQ(segs[1].zero_seconds, 4.5 - (60.0 / 90.0) * 8);
  EXPECT_EQ(segs[2], (song::SongSegment{8.5, inf, 120.0, 8.5 - 0.5 * 14}));

  // A bar position wins over a disagreeing beat count.
  EXPECT_EQ(song::marker_numbers(BeatGrid{120.0, 0.0, {TempoChange{3.5, 7, 0}}}),
            (std::vector<std::int64_t>{0, 8}));
  // The first downbeat 10.3 s in at 120 BPM lies in bar 5 (2 s bars).
  EXPECT_EQ(song::marker_numbers(BeatGrid{120.0, 10.3, {}}), (std::vector<std::int64_t>{20}));
  EXPECT_EQ(song::marker_numbers(BeatGrid{120.0, -0.5, {}}), (std::vector<std::int64_t>{-4}));
  const auto open = song::segments(BeatGrid{120.0, 10.3, {}});
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].start_seconds, -inf);
  EXPECT_EQ(open[0].end_seconds, inf);
  EXPECT_NEAR(open[0].zero_seconds, 0.3, 1e-12);
}

TEST(TypesBeatGrid, MarkerNumbersSaturateOnExtremeGrids) {
  // The first segment runs at 300 BPM (0.8 s bars) from 2e18 s on.
  const auto far = song::marker_numbers(BeatGrid{120.0, 2e18, {TempoChange{2e18 + 8e8, 4000000000u, 3}}});
  ASSERT_EQ(far.size(), 2u);
  EXPECT_EQ(far[0], std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(far[1], std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(song::marker_numbers(BeatGrid{300.0, -2e18, {}}),
            (std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min()}));
  EXPECT_EQ(song::marker_numbers(BeatGrid{std::nan(""), 0.0, {}}), (std::vector<std::int64_t>{0}));
}

TEST(TypesBeatGrid, Validity) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    BeatGrid grid;
    bool valid;
  };
  const Case cases[] = {
      {"grid G", grid_g(), true},
      {"no changes", BeatGrid{120.0, 0.0, {}}, true},
      {"final tempo 19.9", BeatGrid{19.9, 0.0, {}}, false},
      {"final tempo 19.9999995", BeatGrid{19.9999995, 0.0, {}}, true},
      {"final tempo 300.1", BeatGrid{300.1, 0.0, {}}, false},
      {"final tempo 300", BeatGrid{300.0, 0.0, {}}, true},
      {"segment at 300.1", BeatGrid{120.0, 0.0, {TempoChange{60.0 / 300.1, 1, 1}}}, false},
      {"segment at 19.9", BeatGrid{120.0, 0.0, {TempoChange{60.0 / 19.9, 1, 1}}}, false},
      {"zero beats", BeatGrid{120.0, 0.0, {TempoChange{2.0, 0, 0}}}, false},
      {"bar beat 4", BeatGrid{120.0, 0.0, {TempoChange{2.0, 4, 4}}}, false},
      {"change at the downbeat", BeatGrid{120.0, 1.0, {TempoChange{1.0, 4, 0}}}, false},
      {"changes out of order", BeatGrid{120.0, 0.0, {TempoChange{4.0, 8, 0}, TempoChange{3.0, 8, 0}}}, false},
      {"NaN downbeat", BeatGrid{120.0, nan, {}}, false},
      {"infinite change", BeatGrid{120.0, 0.0, {TempoChange{inf, 4, 0}}}, false},
      {"NaN tempo", BeatGrid{nan, 0.0, {}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(song::is_valid(c.grid), c.valid) << c.name;
}

}  // namespace types_audio_track_test
