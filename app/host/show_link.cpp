// The show link over the pipeline handle.

#include "app/host/show_link.hpp"

#include <atomic>

#include "runtime/pipeline/loop/handle.hpp"

namespace quorvexia::app {

namespace {

class PipelineShowLink final : public ShowLink {
 public:
  explicit PipelineShowLink(std::unique_ptr<runtime::PipelineHandle> handle)
      : handle_(std::move(handle)),
        edits_(handle_ ? handle_->project_edits()
                       : runtime::ProjectEditsSent(std::make_shared<std::atomic<std::uint64_t>>(0))),
        last_(runtime::PipelineState::make_default()) {}

  void send(runtime::PipelineCommand command) override {
    if (handle_) handle_->send(std::move(command));
  }
  const runtime::PipelineState& poll_state() override { return handle_ ? handle_->poll_state() : last_; }
  bool state_received() const override { return handle_ ? handle_->state_received() : received_; }
  void acknowledge_recording_events(std::uint64_t sequence) override {
    if (!handle_) return;
    auto& ack = *handle_->recording_event_ack();
    std::uint64_t seen = ack.load(std::memory_order_relaxed);
    while (seen < sequence && !ack.compare_exchange_weak(seen, sequence, std::memory_order_release)) {
    }
  }
  runtime::ProjectEditsSent project_edits() const override { return edits_; }
  void stop() override {
    if (!handle_) return;
    received_ = handle_->state_received();
    last_ = handle_->poll_state();
    handle_.reset();
  }

 private:
  std::unique_ptr<runtime::PipelineHandle> handle_;
  runtime::ProjectEditsSent edits_;
  // After the stop: the last state taken, and whether one had arrived.
  runtime::PipelineState last_;
  bool received_ = false;
};

}  // namespace

std::unique_ptr<ShowLink> link_to(std::unique_ptr<runtime::PipelineHandle> handle) {
  return std::make_unique<PipelineShowLink>(std::move(handle));
}

}  // namespace quorvexia::app
