// RecordingEvents: the show thread's log of what the recorders did (files
// written, status changes, failures), each tagged with its recording session
// and a sequence number; events are retired once a consumer acknowledges
// their sequence number through a shared counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "runtime/pipeline/state/shared_log.hpp"

namespace quorvexia::runtime {

struct RecordingEventKind {
  struct FileWritten {
    std::uint64_t count = 0;  // readers sum these per session
    std::string path;         // the file's path bytes
    std::uint8_t flags = 0;
    friend bool operator==(const FileWritten&, const FileWritten&) = default;
  };
  struct Status {
    std::uint8_t code = 0;
    friend bool operator==(const Status&, const Status&) = default;
  };
  struct Failed {
    std::string message;
    std::optional<std::uint64_t> value;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  std::variant<FileWritten, Status, Failed> kind;
  friend bool operator==(const RecordingEventKind&, const RecordingEventKind&) = default;
};

struct RecordingEvent {
  RecordingEventKind kind;
  std::uint64_t seq = 0;
  std::uint64_t session_id = 0;
};

// Why a push was refused.
enum class RecordingEventRefusal : std::uint8_t {
  LogFull,  // 256 unacknowledged events: the caller keeps the event queued
};

class RecordingEvents {
 public:
  static constexpr std::uint64_t kLiveLimit = 256;
  static constexpr std::uint64_t kHistoryLimit = 64;

  RecordingEvents();

  // Appends an event unless it repeats a live failure of the same session
  // (then nothing happens). A push into a full log is refused and logged;
  // the event stays with the caller.
  std::expected<void, RecordingEventRefusal> push(std::uint64_t session_id, RecordingEventKind kind);

  // Retires the live events whose sequence number has been acknowledged.
  void retire_acknowledged();
  // Unacknowledged live events after retiring the acknowledged ones.
  std::uint64_t live_after_retiring();
  // Live events the consumer has not acknowledged yet.
  std::uint64_t unacknowledged() const;

  // Shares the consumer's acknowledgement counter in place of the own one.
  void set_acked(std::shared_ptr<std::atomic<std::uint64_t>> acked) { acked_ = std::move(acked); }
  const std::shared_ptr<std::atomic<std::uint64_t>>& acked() const { return acked_; }

  const SharedLog<RecordingEvent>& log() const { return log_; }
  const SharedLog<RecordingEvent>& history() const { return history_; }
  std::uint64_t next_seq() const { return next_seq_; }

 private:
  SharedLog<RecordingEvent> log_;
  SharedLog<RecordingEvent> history_;
  std::shared_ptr<std::atomic<std::uint64_t>> acked_;
  std::uint64_t next_seq_ = 1;
};

// The recording side's queued events, drained into the event log when a
// state is built, in this order: files written, loop ends (status 1 when the
// loop ran to its end, 0 otherwise), writer start and finalize failures, and
// the other recording errors.
struct RecordingQueues {
  std::deque<std::pair<std::uint64_t, RecordingEventKind>> files_written;
  std::deque<std::pair<std::uint64_t, RecordingEventKind>> statuses;
  std::deque<std::pair<std::uint64_t, RecordingEventKind>> failures;
  std::deque<std::pair<std::uint64_t, RecordingEventKind>> writer_failures;
};

}  // namespace quorvexia::runtime
