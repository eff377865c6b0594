#include "dac/presentation/frame_session.hpp"

namespace quorvexia::dac {

std::string_view session_exit_name(SessionExit exit) {
  switch (exit) {
    case SessionExit::Stopped:
      return "Stopped";
    case SessionExit::SourceEnded:
      return "SourceEnded";
    case SessionExit::Disconnected:
      return "Disconnected";
    case SessionExit::IncompatibleReplacement:
      return "IncompatibleReplacement";
  }
  return "Stopped";
}

FrameSession::FrameSession(SessionControl control, std::shared_ptr<PendingFrame> pending_frame,
                           std::shared_ptr<FrameSessionMetrics> metrics, DacInfo info,
                           std::shared_ptr<SessionThreadOutcome> outcome, std::jthread thread)
    : control(std::move(control)),
      pending_frame(std::move(pending_frame)),
      metrics(std::move(metrics)),
      info(std::move(info)),
      outcome_(std::move(outcome)),
      thread_(std::move(thread)) {}

FrameSession::FrameSession(FrameSession&&) noexcept = default;

FrameSession& FrameSession::operator=(FrameSession&& other) noexcept {
  if (this != &other) {
    finish();
    control = std::move(other.control);
    pending_frame = std::move(other.pending_frame);
    metrics = std::move(other.metrics);
    info = std::move(other.info);
    outcome_ = std::move(other.outcome_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

FrameSession::~FrameSession() { finish(); }

void FrameSession::finish() {
  if (!outcome_) return;  // moved from
  (void)control.stop();
  if (thread_.joinable()) thread_.join();
}

bool FrameSession::is_finished() const {
  if (!thread_.joinable()) return false;
  return outcome_->finished.load(std::memory_order_acquire);
}

Result<SessionExit> FrameSession::join() {
  if (!thread_.joinable()) return SessionExit::Stopped;
  thread_.join();
  if (outcome_->panicked || !outcome_->result) return fail(Error::disconnected("thread panicked"));
  return std::move(*outcome_->result);
}

}  // namespace quorvexia::dac
