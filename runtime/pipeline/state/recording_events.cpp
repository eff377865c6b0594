// Recording events: duplicate failures dropped, acknowledged events retired,
// failures and written files kept in a history of 64.
#include "runtime/pipeline/state/recording_events.hpp"

#include "engine/util/log.hpp"

namespace quorvexia::runtime {

namespace {
const engine::log::Logger& recording_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::recording");
  return logger;
}
}  // namespace

RecordingEvents::RecordingEvents() : acked_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

void RecordingEvents::retire_acknowledged() {
  const std::uint64_t acked = acked_->load(std::memory_order_acquire);
  std::uint64_t n = 0;
  while (n < log_.size()) {
    const RecordingEvent* e = log_.at(n);
    if (!e || e->seq > acked) break;
    ++n;
  }
  log_.retire_front(n);
}

std::uint64_t RecordingEvents::unacknowledged() const {
  const std::uint64_t acked = acked_->load(std::memory_order_acquire);
  std::uint64_t n = 0;
  while (n < log_.size()) {
    const RecordingEvent* e = log_.at(n);
    if (!e || e->seq > acked) break;
    ++n;
  }
  return log_.size() - n;
}

std::uint64_t RecordingEvents::live_after_retiring() {
  retire_acknowledged();
  return log_.size();
}

std::expected<void, RecordingEventRefusal> RecordingEvents::push(std::uint64_t session_id,
                                                                 RecordingEventKind kind) {
  if (const auto* failed = std::get_if<RecordingEventKind::Failed>(&kind.kind)) {
    bool repeated = false;
    log_.for_each([&](const RecordingEvent& e) {
      const auto* other = std::get_if<RecordingEventKind::Failed>(&e.kind.kind);
      if (other && e.session_id == session_id && *other == *failed) repeated = true;
    });
    if (repeated) return {};
  }
  retire_acknowledged();
  if (log_.size() >= kLiveLimit) {
    recording_log().error("Recording event refused: {} events are waiting for acknowledgement", log_.size());
    return std::unexpected(RecordingEventRefusal::LogFull);
  }
  RecordingEvent event{std::move(kind), next_seq_, session_id};
  if (!std::holds_alternative<RecordingEventKind::Status>(event.kind.kind)) {
    if (history_.size() >= kHistoryLimit) history_.retire_front(1);
    history_.push(event);
  }
  log_.push(std::move(event));
  ++next_seq_;
  return {};
}

}  // namespace quorvexia::runtime
