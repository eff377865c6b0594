// The audio track request: its strict wire records, the checks of each
// action against a published state and real files on disk, the command it
// sends, and the audio track view.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/json/reader.hpp"
#include "engine/json/record.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/audio_authoring.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "support/control_show.hpp"

namespace audio_track_requests_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::error_text;
namespace engine = quorvexia::engine;
namespace json = quorvexia::engine::json;
namespace fs = std::filesystem;

struct TrackRead {
  engine::AudioTrackState state;
  friend json::Status read_json(json::Reader& r, json::Node v, TrackRead& out) {
    return authoring_wire::read_audio_track(r, v, out.state);
  }
};

std::expected<engine::AudioTrackState, std::string> read_track(std::string_view text) {
  auto read = json::from_text<TrackRead>(text);
  if (!read) return std::unexpected(read.error().message);
  return read->state;
}

TEST(AudioTrackWire, ReadsTracksAndClipsStrictly) {
  const auto empty = read_track(R"({"clips": []})");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->clips.empty());
  EXPECT_FALSE(empty->muted);
  EXPECT_EQ(empty->volume, 1.0f);

  const auto positional = read_track(R"({"clips": [[7, "a.wav", 0, 100, 0, 100, 48000, 2]], "volume": 2})");
  ASSERT_TRUE(positional) << positional.error();
  ASSERT_EQ(positional->clips.size(), 1u);
  EXPECT_EQ(positional->clips[0].id, 7u);
  EXPECT_EQ(positional->clips[0].channels, 2u);
  EXPECT_EQ(positional->clips[0].volume, 1.0f);
  EXPECT_FALSE(positional->clips[0].beat_grid);
  EXPECT_EQ(positional->volume, 2.0f);  // the request refuses it, not the reader

  const auto gridded = read_track(R"({"clips": [{"id": 1, "file_path": "a.wav", "start_frame": 0,
      "duration_frames": 1, "source_offset_frames": 0, "source_total_frames": 1, "sample_rate": 1,
      "channels": 1, "beat_grid": {"bpm": 120, "first_downbeat_seconds": 0.5, "tempo_changes": []}}]})");
  ASSERT_TRUE(gridded) << gridded.error();
  ASSERT_TRUE(gridded->clips[0].beat_grid);
  EXPECT_EQ(gridded->clips[0].beat_grid->bpm, 120.0);

  const std::string clip = R"("id": 1, "file_path": "a.wav", "start_frame": 0, "duration_frames": 1,
      "source_offset_frames": 0, "source_total_frames": 1, "sample_rate": 1)";
  for (const std::string& refused : {
           std::string(R"({"clips": [[7, "a.wav", 0, 100, 0, 100, 48000]]})"),
           R"({"clips": [{)" + clip + R"(, "channels": 65536}]})",
           R"({"clips": [{)" + clip + R"(, "channels": 2, "gain": 1}]})",
           R"({"clips": [{)" + clip + R"(, "channels": 2, "beat_grid": {}}]})",
           R"({"clips": [{)" + clip + R"(, "channels": 1.5}]})",
           std::string(R"({"clips": [], "tracks": []})"),
           std::string(R"({"clips": null})"),
           std::string(R"({"clips": {}})"),
           std::string(R"({"muted": false})"),
       }) {
    EXPECT_FALSE(read_track(refused)) << refused;
  }
}

// A folder of audio files that exist, removed with the fixture.
struct AudioFiles {
  AudioFiles() {
    fs::create_directories(dir / "song.wav");
    for (const char* name : {"Track.FLAC", "a.M4a", "track.mp4", "track", "b.wav"}) std::ofstream(dir / name) << "x";
  }
  ~AudioFiles() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string path(std::string_view name) const { return (dir / name).string(); }
  fs::path dir = fs::temp_directory_path() / ("qv-audio-" + std::to_string(::getpid()));
};

struct Show {
  PipelineState state = PipelineState::make_default();
  std::array<double, 2> timings{};
  Show() {
    engine::AudioClip c;
    c.id = 3;
    c.start_frame = 10;
    c.duration_frames = 50;
    c.source_offset_frames = 20;
    c.source_total_frames = 100;
    engine::AudioClip empty;
    empty.id = 4;
    state.audio_clips = std::make_shared<const std::vector<engine::AudioClip>>(std::vector{c, empty});
    state.timecode_rate = engine::FrameRate::Fps24;
  }
  MutationResult apply(std::string_view body) const {
    auto read = json::from_text<AudioTrackMutation>(body);
    EXPECT_TRUE(read) << body << ": " << (read ? "" : read.error().message);
    if (!read) return std::unexpected(ControlError{ErrorCode::InvalidJson, "unread"});
    return std::move(*read).apply(ControlContext{state, timings});
  }
};

std::string quoted(const std::string& s) { return json::to_text(json::Value(s)); }

TEST(AudioTrackRequest, ChecksEachActionInItsOrder) {
  AudioFiles files;
  Show show;
  const std::string wav = quoted(files.path("b.wav"));
  struct Case {
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"action": "add_clip", "file_path": )" + quoted(files.path("Track.FLAC")) + R"(, "start_frame": 0})",
       "not refused"},
      {R"({"action": "add_clip", "file_path": )" + quoted(files.path("a.M4a")) + R"(, "start_frame": 0})",
       "not refused"},
      {R"({"action": "add_clip", "file_path": )" + quoted(files.path("track.mp4")) + R"(, "start_frame": 0})",
       "bad_request: unsupported audio format"},
      {R"({"action": "add_clip", "file_path": )" + quoted(files.path("track")) + R"(, "start_frame": 0})",
       "bad_request: unsupported audio format"},
      {R"({"action": "add_clip", "file_path": )" + quoted(files.path("song.wav")) + R"(, "start_frame": 0})",
       "file_not_found: audio file not found"},
      {R"({"action": "add_clip", "file_path": )" + quoted(files.path("none.wav")) + R"(, "start_frame": 0})",
       "file_not_found: audio file not found"},
      // Four seconds at 24 frames per second still fit.
      {R"({"action": "add_clip", "file_path": )" + wav + R"(, "start_frame": 18446744073709551519})", "not refused"},
      {R"({"action": "add_clip", "file_path": )" + wav + R"(, "start_frame": 18446744073709551520})",
       "bad_request: frame range overflow"},
      {R"({"action": "remove_clip", "clip_id": 9})", "bad_request: audio clip not found"},
      {R"({"action": "move_clip", "clip_id": 4, "new_start_frame": 0})", "bad_request: duration must be positive"},
      {R"({"action": "move_clip", "clip_id": 3, "new_start_frame": 18446744073709551565})", "not refused"},
      {R"({"action": "move_clip", "clip_id": 3, "new_start_frame": 18446744073709551566})",
       "bad_request: frame range overflow"},
      {R"({"action": "trim_clip", "clip_id": 3, "new_start_frame": 0, "new_duration_frames": 80, "new_source_offset_frames": 20})",
       "not refused"},
      {R"({"action": "trim_clip", "clip_id": 3, "new_start_frame": 0, "new_duration_frames": 81, "new_source_offset_frames": 20})",
       "bad_request: trim exceeds source duration"},
      {R"({"action": "trim_clip", "clip_id": 3, "new_start_frame": 0, "new_duration_frames": 0, "new_source_offset_frames": 0})",
       "bad_request: duration must be positive"},
      {R"({"action": "set_volume", "volume": 0})", "not refused"},
      {R"({"action": "set_volume", "volume": 1})", "not refused"},
      {R"({"action": "set_volume", "volume": 1.0000001})", "bad_request: value must be in 0..1"},
      {R"({"action": "set_volume", "volume": -0.5})", "bad_request: value must be in 0..1"},
      {R"({"action": "set_clip_volume", "clip_id": 9, "volume": 5})", "bad_request: audio clip not found"},
      {R"({"action": "set_muted", "muted": true})", "not refused"},
      {R"({"action": "set_state", "state": {"clips": []}})", "not refused"},
      {R"({"action": "set_state", "state": {"clips": [], "volume": 2}})", "bad_request: value must be in 0..1"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(show.apply(c.body)), c.expected) << c.body;

  for (std::string_view refused : {R"({"action": "Add_Clip", "file_path": "a.wav", "start_frame": 0})",
                                   R"({"action": "remove_clip", "clip_id": 3, "volume": 1})",
                                   R"({"action": "remove_clip"})", R"({"clip_id": 3})"}) {
    EXPECT_FALSE(json::from_text<AudioTrackMutation>(refused)) << refused;
  }
}

TEST(AudioTrackRequest, AWholeTrackIsCheckedClipByClip) {
  AudioFiles files;
  Show show;
  const auto clip = [&](std::uint64_t id, std::string_view extra = "") {
    return R"({"id": )" + std::to_string(id) + R"(, "file_path": )" + quoted(files.path("b.wav")) +
           R"(, "start_frame": 0, "duration_frames": 10, "source_offset_frames": 0, "source_total_frames": 10,
              "sample_rate": 48000, "channels": 2)" + std::string(extra) + "}";
  };
  const auto track = [&](const std::vector<std::string>& clips, std::string_view extra = "") {
    std::string body = R"({"action": "set_state", "state": {"clips": [)";
    for (std::size_t i = 0; i < clips.size(); ++i) body += (i ? "," : "") + clips[i];
    return body + "]" + std::string(extra) + "}}";
  };
  std::vector<std::string> full;
  for (std::uint64_t i = 1; i <= 1024; ++i) full.push_back(clip(i));
  EXPECT_EQ(error_text(show.apply(track(full))), "not refused");
  std::vector<std::string> over(1025, clip(0));  // even bad clips: the count comes first
  EXPECT_EQ(error_text(show.apply(track(over))), "bad_request: too many audio clips");
  EXPECT_EQ(error_text(show.apply(track(over, R"(, "volume": 2)"))), "bad_request: value must be in 0..1");

  struct Case {
    std::vector<std::string> clips;
    std::string expected;
  };
  const Case cases[] = {
      {{clip(0)}, "bad_request: invalid or duplicate audio clip ID"},
      {{clip(18446744073709551615ull)}, "bad_request: invalid or duplicate audio clip ID"},
      {{clip(18446744073709551614ull)}, "not refused"},
      {{clip(5), clip(5)}, "bad_request: invalid or duplicate audio clip ID"},
      {{clip(5, R"(, "volume": 1.5)")}, "bad_request: value must be in 0..1"},
      {{clip(5, R"(, "beat_grid": {"bpm": 500, "first_downbeat_seconds": 0})")},
       "bad_request: invalid beat grid: markers must be in order, a beat or more apart, with every tempo in 20..300 "
       "BPM and bar_beat in 0..4"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(show.apply(track(c.clips))), c.expected) << c.clips[0];
}

TEST(AudioTrackView, WritesClipsGridsAndTheTrackSettingsInKeyOrder) {
  PipelineState state = PipelineState::make_default();
  EXPECT_EQ(json::to_text(audio_track_json(state)), R"({"clips":[],"muted":false,"volume":1.0})");
  engine::AudioClip plain;
  plain.id = 1;
  plain.file_path = "a.wav";
  plain.duration_frames = 96;
  plain.source_total_frames = 96;
  engine::AudioClip gridded = plain;
  gridded.id = 2;
  gridded.beat_grid = engine::BeatGrid{120.0, 0.5, {}};
  engine::AudioClip tempo = plain;
  tempo.id = 3;
  tempo.volume = std::numeric_limits<float>::quiet_NaN();
  tempo.beat_grid = engine::BeatGrid{128.0, 0.5, {engine::TempoChange{1.5, 2, 0}}};
  state.audio_clips = std::make_shared<const std::vector<engine::AudioClip>>(std::vector{plain, gridded, tempo});
  state.project.timeline.audio_muted = true;
  state.project.timeline.audio_volume = 0.5f;
  EXPECT_EQ(json::to_text(audio_track_json(state)),
            R"({"clips":[)"
            R"({"channels":0,"duration_frames":96,"file_path":"a.wav","id":1,"sample_rate":0,"source_offset_frames":0,"source_total_frames":96,"start_frame":0,"volume":1.0},)"
            R"({"beat_grid":{"bpm":120.0,"first_downbeat_seconds":0.5},"channels":0,"duration_frames":96,"file_path":"a.wav","id":2,"sample_rate":0,"source_offset_frames":0,"source_total_frames":96,"start_frame":0,"volume":1.0},)"
            R"({"beat_grid":{"bpm":128.0,"first_downbeat_seconds":0.5,"tempo_changes":[{"bar_beat":0,"beats":2,"seconds":1.5}]},"channels":0,"duration_frames":96,"file_path":"a.wav","id":3,"sample_rate":0,"source_offset_frames":0,"source_total_frames":96,"start_frame":0,"volume":null}],)"
            R"("muted":true,"volume":0.5})");
}

}  // namespace audio_track_requests_test
