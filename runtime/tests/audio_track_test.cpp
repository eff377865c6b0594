// The audio track: clips kept apart, decode jobs on the bounded pool with a
// decoder that returns a tone, decode results and analysis requests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "runtime/audio_track/decode_pool.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/audio_clips.hpp"
#include "runtime/pipeline/handlers/timeline_edits.hpp"
#include "support/audio_clip.hpp"
#include "support/eventually.hpp"
#include "support/log_capture.hpp"
#include "support/pipeline_fakes.hpp"

namespace audio_track_test {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::testing;
namespace engine = quorvexia::engine;

// A sine of `seconds` at 44.1 kHz, stereo; or an error for paths ending in
// ".bad"; optionally held until released, counting how many run at once.
struct ToneDecoder final : AudioDecoder {
  double seconds = 1.0;
  std::atomic<bool> hold{false};
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  std::atomic<int> done{0};
  std::expected<DecodedAudio, std::string> decode(const std::string& path) override {
    const int now = ++running;
    int p = peak.load();
    while (now > p && !peak.compare_exchange_weak(p, now)) {
    }
    while (hold.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    --running;
    ++done;
    if (path.ends_with(".bad")) return std::unexpected(std::string("unsupported format"));
    DecodedAudio a;
    a.sample_rate = 44100;
    a.channels = 2;
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    a.samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) a.samples[2 * i] = a.samples[2 * i + 1] = std::sin(i * 0.06f);
    return a;
  }
};

struct RecordingService final : AudioDecodeService {
  std::vector<AudioDecodeJob> jobs;
  bool accept = true;
  bool submit(AudioDecodeJob job) override {
    jobs.push_back(std::move(job));
    return accept;
  }
};

struct FakeAnalysis final : AnalysisWorker {
  std::vector<AnalysisJob> jobs;
  void submit(AnalysisJob job) override { jobs.push_back(std::move(job)); }
};

std::filesystem::path audio_file(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "qv-audio-test";
  std::filesystem::create_directories(dir);
  auto path = dir / name;
  std::ofstream(path) << "RIFF";
  return path;
}

struct AudioRig {
  PipelineRig rig;
  std::unique_ptr<Pipeline> p = rig.build();
  std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>();
  std::shared_ptr<FakeAnalysis> analysis = std::make_shared<FakeAnalysis>();
  AudioRig() {
    p->show.audio.decoder = service;
    p->show.audio.analysis_worker = analysis;
  }
  AudioDecodeResult decoded(engine::AudioClip clip, std::uint64_t frames) {
    clip.source_total_frames = frames;
    clip.sample_rate = 44100;
    clip.channels = 2;
    auto audio = std::make_shared<DecodedAudio>();
    audio->sample_rate = 44100;
    audio->channels = 2;
    return {clip, audio, std::make_shared<const WaveformData>(), p->show.audio.generation};
  }
};

TEST(AudioClips, ANewClipHasAFourSecondWindowUntilDecoded) {
  AudioRig r;
  add_audio_clip(*r.p, "/music/a.wav", 30);
  ASSERT_EQ(r.p->audio_clips.size(), 1u);
  EXPECT_EQ(r.p->audio_clips[0].duration_frames, 120u);
  ASSERT_EQ(r.service->jobs.size(), 1u);
  EXPECT_EQ(r.service->jobs[0].fps, 30.0);
  (void)r.p->show.audio.results_sender.send(r.decoded(r.p->audio_clips[0], 900));
  receive_audio_decodes(*r.p);
  EXPECT_EQ(r.p->audio_clips[0].duration_frames, 900u);
  ASSERT_EQ(r.analysis->jobs.size(), 1u);  // decoded: analysed

  // A result of an older track generation is dropped.
  auto stale = r.decoded(r.p->audio_clips[0], 50);
  stale.generation = r.p->show.audio.generation + 7;
  (void)r.p->show.audio.results_sender.send(std::move(stale));
  receive_audio_decodes(*r.p);
  EXPECT_EQ(r.p->audio_clips[0].duration_frames, 900u);
}

TEST(AudioClips, MovingOneClipOverTheMiddleOfAnotherSplitsItAndThePieceSharesTheMedia) {
  AudioRig r;
  r.p->audio_clips.push_back(audio_clip(1, "a.wav", 0, 100, 0, 1000));
  r.p->audio_clips.push_back(audio_clip(2, "b.wav", 1000, 1000, 0, 5000));
  r.p->show.audio.next_clip_id = 3;
  auto media = std::make_shared<const DecodedAudio>();
  r.p->show.audio.decoded[2] = media;
  r.p->show.audio.waveforms[2] = std::make_shared<const WaveformData>();
  move_audio_clip(*r.p, 1, 1400);
  ASSERT_EQ(r.p->audio_clips.size(), 3u);
  const auto& b = r.p->audio_clips[1];
  const auto& piece = r.p->audio_clips[2];
  EXPECT_EQ(b.duration_frames, 400u);
  EXPECT_EQ(piece.id, 3u);
  EXPECT_EQ(piece.start_frame, 1500u);
  EXPECT_EQ(piece.source_offset_frames, 500u);
  EXPECT_EQ(piece.duration_frames, 500u);
  EXPECT_EQ(r.p->show.audio.decoded.at(3), media);
  EXPECT_TRUE(r.service->jobs.empty());
}

TEST(AudioClips, TheFirstBeatGridMakesTheTimelineTheTempoSource) {
  AudioRig r;
  r.p->audio_clips.push_back(audio_clip(1, "a.wav", 0, 100, 0, 1000));
  engine::BeatGrid grid;
  grid.bpm = 124.0;
  set_audio_clip_beat_grid(*r.p, 1, grid);
  EXPECT_EQ(r.p->bpm_source, engine::BpmSource::Timeline);
  EXPECT_TRUE(r.p->show.timeline.use_bpm_grid);
  ASSERT_TRUE(r.p->show.tempo_adoption);
  EXPECT_EQ(r.p->show.tempo_adoption->sequence, 1u);
  EXPECT_EQ(r.p->show.tempo_adoption->bpm, 124.0);
  EXPECT_TRUE(r.p->show.tempo_adoption->use_bpm_grid_newly_on);
  EXPECT_EQ(r.p->show.tempo_adoption->previous_source, engine::BpmSource::Internal);
}

TEST(AudioClips, AJobThatCannotStartReleasesItsClip) {
  AudioRig r;
  r.service->accept = false;
  engine::AudioClip held = audio_clip(5, "a.wav", 0, 100, 0, 100);
  r.p->held_audio_clips.push_back(held);
  r.p->show.audio.held_ids.insert(5);
  LogCapture log;
  spawn_audio_decode(*r.p, held);
  EXPECT_TRUE(r.p->held_audio_clips.empty());
  ASSERT_EQ(r.p->audio_clips.size(), 1u);
  EXPECT_EQ(log.count("[AudioTrack] Could not start decoding a.wav"), 1u);
}

TEST(AudioAnalysis, ASecondRequestCancelsTheFirst) {
  AudioRig r;
  r.p->audio_clips.push_back(audio_clip(1, "a.wav", 0, 100, 0, 1000));
  start_audio_analysis(*r.p, 1);  // not decoded yet: nothing
  EXPECT_TRUE(r.analysis->jobs.empty());
  EXPECT_FALSE(r.p->show.audio.analyses.statuses.contains(1));
  r.p->show.audio.decoded[1] = std::make_shared<const DecodedAudio>();
  start_audio_analysis(*r.p, 1);
  start_audio_analysis(*r.p, 1);
  ASSERT_EQ(r.analysis->jobs.size(), 2u);
  EXPECT_TRUE(r.analysis->jobs[0].cancel->load());
  EXPECT_FALSE(r.analysis->jobs[1].cancel->load());
  EXPECT_EQ(r.p->show.audio.analyses.in_flight.at(1).request, r.analysis->jobs[1].request);
  EXPECT_TRUE(
      std::holds_alternative<AudioClipAnalysis::Pending>(r.p->show.audio.analyses.statuses.at(1).status));

  r.p->show.audio.analyses.restricted = true;  // no allowed path: nothing more
  start_audio_analysis(*r.p, 1);
  EXPECT_EQ(r.analysis->jobs.size(), 2u);
}

TEST(AudioDecode, SourceLengthAtTheShowRate) {
  ToneDecoder decoder;
  decoder.seconds = 180.0;
  const auto path = audio_file("tone.wav");
  engine::AudioClip clip = audio_clip(9, path.string(), 0, 120, 0, 120);
  auto at30 = AudioDecodePool::run_job(decoder, {clip, 30.0, 4}, {});
  ASSERT_TRUE(at30);
  EXPECT_EQ(at30->clip.source_total_frames, 5400u);
  EXPECT_EQ(at30->clip.sample_rate, 44100u);
  EXPECT_EQ(at30->clip.channels, 2u);
  EXPECT_EQ(at30->generation, 4u);
  auto at2997 = AudioDecodePool::run_job(decoder, {clip, 30000.0 / 1001.0, 4}, {});
  EXPECT_EQ(at2997->clip.source_total_frames, 5394u);
  AudioDecodeLimits short_limit;
  short_limit.max_seconds = 60.0;
  EXPECT_FALSE(AudioDecodePool::run_job(decoder, {clip, 30.0, 4}, short_limit));
}

TEST(AudioDecode, OnlyRegularFilesAreOpenedAndErrorsAreLoggedOnce) {
  ToneDecoder decoder;
  const auto fifo = std::filesystem::temp_directory_path() / "qv-audio-test-fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  LogCapture log;
  for (const std::string& path : {std::string("/dev/zero"), fifo.string(), std::string("/tmp")}) {
    auto r = AudioDecodePool::run_job(decoder, {audio_clip(1, path), 30.0, 0}, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "not a regular file");
  }
  EXPECT_EQ(decoder.done.load(), 0);  // refused before the decoder ran
  const auto bad = audio_file("broken.bad");
  EXPECT_FALSE(AudioDecodePool::run_job(decoder, {audio_clip(2, bad.string()), 30.0, 0}, {}));
  EXPECT_EQ(log.count("[AudioTrack] Failed to decode " + bad.string() + ": unsupported format"), 1u);
  std::filesystem::remove(fifo);
}

TEST(AudioDecode, AThousandClipsNeverDecodeMoreThanTwoAtATime) {
  auto decoder = std::make_shared<ToneDecoder>();
  decoder->seconds = 0.01;
  auto [tx, rx] = quorvexia::engine::make_channel<AudioDecodeResult>();
  const auto path = audio_file("short.wav").string();
  {
    AudioDecodePool pool(decoder, tx);
    for (std::uint64_t id = 1; id <= 1000; ++id) ASSERT_TRUE(pool.submit({audio_clip(id, path), 30.0, 0}));
    ASSERT_TRUE(eventually([&] { return rx.size() == 1000; }));
    EXPECT_LE(pool.peak_running(), 2u);
  }
  EXPECT_LE(decoder->peak.load(), 2);
  EXPECT_EQ(decoder->done.load(), 1000);
}

}  // namespace audio_track_test
