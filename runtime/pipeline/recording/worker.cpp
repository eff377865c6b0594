// The point writer's thread and the show thread's non-blocking hand-over.
#include "runtime/pipeline/recording/worker.hpp"

#include <system_error>

#include "engine/util/thread.hpp"
#include "runtime/pipeline/recording/recorders.hpp"

namespace quorvexia::runtime::recording {

std::uint64_t frame_weight(const engine::vectorizer::PointFrame& frame) {
  return 16 * static_cast<std::uint64_t>(frame.points().capacity());
}

RecordingWorker::RecordingWorker(engine::Sender<QueuedFrame> frames, std::shared_ptr<WriterFlags> flags,
                                 std::shared_ptr<WriterOutcome> outcome, std::jthread thread,
                                 std::uint64_t clip_id, std::uint64_t session)
    : frames_(std::move(frames)),
      flags_(std::move(flags)),
      outcome_(std::move(outcome)),
      thread_(std::move(thread)),
      clip_id_(clip_id),
      session_(session) {}

RecordingWorker::~RecordingWorker() {
  // Never waits: a writer still finishing its file does so on its own.
  frames_.reset();
  if (thread_.joinable()) thread_.detach();
}

std::expected<RecordingWorker, std::string> RecordingWorker::start(std::shared_ptr<Recorders> recorders,
                                                                   PointWriterSpec spec,
                                                                   std::uint64_t session) {
  auto [tx, rx] = engine::make_channel<QueuedFrame>(kWriterQueueFrames);
  auto flags = std::make_shared<WriterFlags>();
  auto outcome = std::make_shared<WriterOutcome>();
  const std::uint64_t clip_id = spec.clip_id;
  std::jthread thread;
  try {
    thread =
        engine::spawn_named("recording-writer", [recorders = std::move(recorders), spec = std::move(spec),
                                                 rx = std::move(rx), flags, outcome]() mutable {
          auto recorder = recorders->make_point_recorder(spec);
          if (!recorder) {
            outcome->result = std::unexpected(std::move(recorder.error()));
            return;
          }
          flags->ready = true;
          while (auto frame = rx.receive()) {
            flags->queued_bytes.fetch_sub(frame->weight);
            if (flags->cancel.load()) continue;
            if (auto written = (*recorder)->write(frame->frame); !written) {
              outcome->result = std::unexpected(std::move(written.error()));
              return;
            }
            flags->captured.fetch_add(1);
          }
          outcome->result = (*recorder)->finish();
        });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return RecordingWorker(std::move(tx), std::move(flags), std::move(outcome), std::move(thread), clip_id,
                         session);
}

std::expected<void, std::string> RecordingWorker::admit(engine::vectorizer::PointFrame frame,
                                                        std::uint64_t weight) {
  if (!frames_) return std::unexpected(std::string(kWriterFailed));
  if (flags_->queued_bytes.load() + weight > kWriterByteBudget) {
    frames_.reset();
    return std::unexpected(std::string(kQueueOverflow));
  }
  flags_->queued_bytes.fetch_add(weight);
  auto sent = frames_->try_send(QueuedFrame{std::move(frame), weight, next_sequence_});
  if (!sent) {
    flags_->queued_bytes.fetch_sub(weight);
    const bool full = sent.error().kind == engine::SendErrorKind::Full;
    frames_.reset();
    return std::unexpected(std::string(full ? kQueueOverflow : kWriterFailed));
  }
  ++next_sequence_;
  return {};
}

WriterResult RecordingWorker::finalize() {
  frames_.reset();
  if (thread_.joinable()) thread_.join();
  if (!outcome_->result) return std::unexpected(std::string("recording worker panicked"));
  return *outcome_->result;
}

}  // namespace quorvexia::runtime::recording
