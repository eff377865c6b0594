#pragma once

// A show link for tests: it records every command sent and publishes the
// states the test hands it.

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/host/show_link.hpp"

namespace quorvexia::app::test {

class FakeShow final : public ShowLink {
 public:
  FakeShow() : state_(runtime::PipelineState::make_default()) {}

  void send(runtime::PipelineCommand command) override { sent.push_back(std::move(command)); }
  const runtime::PipelineState& poll_state() override {
    ++polls;
    if (next_) {
      state_ = std::move(*next_);
      next_.reset();
      received_ = true;
    }
    return state_;
  }
  bool state_received() const override { return received_; }
  void acknowledge_recording_events(std::uint64_t sequence) override { acked = std::max(acked, sequence); }
  runtime::ProjectEditsSent project_edits() const override { return runtime::ProjectEditsSent(edits_sent); }
  void stop() override { ++stops; }

  // The state the next poll takes.
  void publish(runtime::PipelineState state) { next_ = std::move(state); }

  // The control commands sent, in order.
  std::vector<const runtime::ControlCommand*> controls() const {
    std::vector<const runtime::ControlCommand*> out;
    for (const auto& c : sent)
      if (const auto* control = std::get_if<runtime::PipelineCommand::Control>(&c.value))
        out.push_back(&control->command);
    return out;
  }

  std::vector<runtime::PipelineCommand> sent;
  // The project edits "sent" as the test sets them.
  std::shared_ptr<std::atomic<std::uint64_t>> edits_sent = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::uint64_t acked = 0;
  int polls = 0;
  int stops = 0;

 private:
  runtime::PipelineState state_;
  std::optional<runtime::PipelineState> next_;
  bool received_ = false;
};

}  // namespace quorvexia::app::test
