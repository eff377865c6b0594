// A point writer: a "recording-writer" thread that makes its recorder,
// writes every frame it is offered and finishes the file when the show
// thread lets go of the queue. The show thread only ever tries to queue:
// a full queue or an exhausted byte budget closes it and cancels the capture.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/util/channel.hpp"
#include "runtime/pipeline/recording/writers.hpp"

namespace quorvexia::runtime::recording {

struct QueuedFrame {
  engine::vectorizer::PointFrame frame;
  std::uint64_t weight = 0;
  std::uint64_t sequence = 0;
};

// Flags and counters the show thread and the writer thread share.
struct WriterFlags {
  std::atomic<bool> cancel{false};
  std::atomic<bool> ready{false};
  std::atomic<bool> count_refusals_as_drops{false};
  std::atomic<std::uint64_t> dropped{0};
  std::atomic<std::uint64_t> captured{0};
  std::atomic<std::uint64_t> queued_bytes{0};
};

// The writer thread's result; the thread holds one reference until it ends.
struct WriterOutcome {
  std::optional<WriterResult> result;
};

inline constexpr std::size_t kWriterQueueFrames = 120;
inline constexpr std::uint64_t kWriterByteBudget = 134'217'728;  // 128 MiB of queued frames
inline constexpr std::string_view kQueueOverflow =
    "recording queue overflow: capture cancelled; partial files may remain";
inline constexpr std::string_view kWriterFailed = "recording writer failed";

// 16 bytes for every point slot a frame holds.
std::uint64_t frame_weight(const engine::vectorizer::PointFrame& frame);

class RecordingWorker {
 public:
  // Spawns the thread; the spawn failure as text.
  static std::expected<RecordingWorker, std::string> start(std::shared_ptr<Recorders> recorders,
                                                           PointWriterSpec spec, std::uint64_t session);
  RecordingWorker(RecordingWorker&&) noexcept = default;
  RecordingWorker& operator=(RecordingWorker&&) noexcept = default;
  ~RecordingWorker();

  // Offers one frame without waiting; the error closes the queue.
  std::expected<void, std::string> admit(engine::vectorizer::PointFrame frame, std::uint64_t weight);
  // The sending end is still held and the thread has not ended.
  bool is_capturing() const { return frames_.has_value() && !thread_ended(); }
  bool thread_ended() const { return outcome_.use_count() == 1; }
  // Lets the thread finish its file.
  void close_queue() { frames_.reset(); }
  // Joins an ended thread; one that failed abruptly gives "recording worker panicked".
  WriterResult finalize();

  std::uint64_t clip_id() const { return clip_id_; }
  std::uint64_t session() const { return session_; }
  bool is_ready() const { return flags_->ready.load(); }
  std::uint64_t dropped_frames() const { return flags_->dropped.load(); }
  const std::shared_ptr<WriterFlags>& flags() const { return flags_; }

 private:
  RecordingWorker(engine::Sender<QueuedFrame> frames, std::shared_ptr<WriterFlags> flags,
                  std::shared_ptr<WriterOutcome> outcome, std::jthread thread, std::uint64_t clip_id,
                  std::uint64_t session);

  std::optional<engine::Sender<QueuedFrame>> frames_;
  std::shared_ptr<WriterFlags> flags_;
  std::shared_ptr<WriterOutcome> outcome_;
  std::jthread thread_;
  std::uint64_t clip_id_ = 0;
  std::uint64_t session_ = 0;
  std::uint64_t next_sequence_ = 0;
};

}  // namespace quorvexia::runtime::recording
