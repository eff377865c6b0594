// AudioDecodePool: decodes the audio track's files off the show thread on a
// small fixed pool of workers. A worker takes one job at a time and carries
// the clip's id in its name ("audio-decode-{id}") while it works. Only
// regular files up to a size limit are opened, and decoded audio longer than
// a time limit is refused; a refused or failed file is logged and sends
// nothing. Results go back over the show thread's decode-result channel.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/channel.hpp"
#include "runtime/audio_track/media.hpp"

namespace quorvexia::runtime {

struct AudioDecodeJob {
  engine::AudioClip clip;
  double fps = 30.0;
  std::uint64_t generation = 0;
};

struct AudioDecodeLimits {
  std::size_t workers = 2;
  std::uint64_t max_file_bytes = std::uint64_t{1} << 30;  // 1 GiB
  double max_seconds = 3.0 * 3600.0;                      // 3 hours
};

// What the show thread hands decode jobs to.
class AudioDecodeService {
 public:
  virtual ~AudioDecodeService() = default;
  // False when the job cannot be started (the pool has stopped or could not
  // start its workers).
  virtual bool submit(AudioDecodeJob job) = 0;
};

class AudioDecodePool final : public AudioDecodeService {
 public:
  AudioDecodePool(std::shared_ptr<AudioDecoder> decoder, engine::Sender<AudioDecodeResult> results,
                  AudioDecodeLimits limits = {});
  ~AudioDecodePool() override;
  AudioDecodePool(const AudioDecodePool&) = delete;
  AudioDecodePool& operator=(const AudioDecodePool&) = delete;

  bool submit(AudioDecodeJob job) override;

  // Decodes one job on the calling thread: the result, or the error text
  // logged for it.
  static std::expected<AudioDecodeResult, std::string> run_job(AudioDecoder& decoder,
                                                               const AudioDecodeJob& job,
                                                               const AudioDecodeLimits& limits);

  // Jobs running now and the most that ever ran at once.
  std::size_t running() const { return running_.load(); }
  std::size_t peak_running() const { return peak_.load(); }

 private:
  void work(engine::Receiver<AudioDecodeJob> queue);

  std::shared_ptr<AudioDecoder> decoder_;
  engine::Sender<AudioDecodeResult> results_;
  AudioDecodeLimits limits_;
  std::optional<engine::Sender<AudioDecodeJob>> jobs_;
  std::vector<std::jthread> workers_;
  std::atomic<std::size_t> running_{0};
  std::atomic<std::size_t> peak_{0};
};

}  // namespace quorvexia::runtime
