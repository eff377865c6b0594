#pragma once

// A telemetry that keeps every usage event it is handed, for tests of the
// code that reports them (any test binary may include it).

#include <mutex>
#include <string>
#include <vector>

#include "telemetry/telemetry.hpp"

namespace quorvexia::telemetry::test {

struct RecordedEvent {
  std::string name;
  EventProperties properties;
  friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

class RecordingTelemetry final : public Telemetry {
 public:
  void init(const SessionStart&) override {}
  void capture_panic(const PanicReport&) override {}
  void replay_pending_panics() override {}
  void capture_first_launch() override {}
  void capture_session_started() override {}
  // Recorded as the event "session_ended" without properties.
  void capture_session_ended() override { capture("session_ended", {}); }
  void capture(std::string_view event, const EventProperties& properties) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), properties});
  }

  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

}  // namespace quorvexia::telemetry::test
