// The audio decode pool's workers and the checks around a decode.
#include "runtime/audio_track/decode_pool.hpp"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& decode_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::audio_clip_edit");
  return logger;
}

std::expected<void, std::string> check_file(const std::string& path, const AudioDecodeLimits& limits) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return std::unexpected(ec.message());
  if (!std::filesystem::is_regular_file(status)) return std::unexpected(std::string("not a regular file"));
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(ec.message());
  if (size > limits.max_file_bytes) {
    return std::unexpected(fmt::format("file is larger than {} bytes", limits.max_file_bytes));
  }
  return {};
}

}  // namespace

AudioDecodePool::AudioDecodePool(std::shared_ptr<AudioDecoder> decoder,
                                 engine::Sender<AudioDecodeResult> results, AudioDecodeLimits limits)
    : decoder_(std::move(decoder)), results_(std::move(results)), limits_(limits) {
  auto [tx, rx] = engine::make_channel<AudioDecodeJob>();
  jobs_.emplace(std::move(tx));
  for (std::size_t i = 0; i < limits_.workers; ++i) {
    try {
      workers_.push_back(engine::spawn_named("audio-decode", [this, rx] { work(rx); }));
    } catch (const std::system_error& e) {
      decode_log().error("[AudioTrack] Could not start an audio decode worker: {}", e.what());
    }
  }
}

AudioDecodePool::~AudioDecodePool() {
  jobs_.reset();  // closes the queue: idle workers end
  for (auto& w : workers_) w.join();
}

bool AudioDecodePool::submit(AudioDecodeJob job) {
  if (workers_.empty()) return false;
  return jobs_->send(std::move(job)).has_value();
}

void AudioDecodePool::work(engine::Receiver<AudioDecodeJob> queue) {
  while (auto job = queue.receive()) {
    const std::size_t now = ++running_;
    std::size_t peak = peak_.load();
    while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
    }
    engine::set_current_thread_name(fmt::format("audio-decode-{}", job->clip.id));
    auto result = run_job(*decoder_, *job, limits_);
    if (result) (void)results_.send(std::move(*result));
    engine::set_current_thread_name("audio-decode");
    --running_;
  }
}

std::expected<AudioDecodeResult, std::string> AudioDecodePool::run_job(AudioDecoder& decoder,
                                                                       const AudioDecodeJob& job,
                                                                       const AudioDecodeLimits& limits) {
  const std::string& path = job.clip.file_path;
  auto fail = [&](std::string error) -> std::expected<AudioDecodeResult, std::string> {
    decode_log().error("[AudioTrack] Failed to decode {}: {}", path, error);
    return std::unexpected(std::move(error));
  };
  if (auto ok = check_file(path, limits); !ok) return fail(ok.error());
  std::expected<DecodedAudio, std::string> decoded = std::unexpected(std::string());
  try {
    decoded = decoder.decode(path);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (!decoded) return fail(decoded.error());
  if (decoded->sample_rate > 0 &&
      static_cast<double>(decoded->frames_per_channel()) / decoded->sample_rate > limits.max_seconds) {
    return fail(fmt::format("decoded audio is longer than {} seconds", limits.max_seconds));
  }
  AudioDecodeResult r;
  r.clip = job.clip;
  r.clip.source_total_frames = source_total_frames(*decoded, job.fps);
  r.clip.sample_rate = decoded->sample_rate;
  r.clip.channels = decoded->channels;
  r.waveform = std::make_shared<const WaveformData>(compute_waveform(*decoded));
  r.audio = std::make_shared<const DecodedAudio>(std::move(*decoded));
  r.generation = job.generation;
  return r;
}

}  // namespace quorvexia::runtime
