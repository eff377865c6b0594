// PipelineHandle: the only way into the show thread. It starts the thread,
// carries commands to it without ever blocking the sender, and hands back the
// newest published state. Dropping it stops the thread and waits at most 3 s.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/util/channel.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/loop/project_edits.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/state/state.hpp"
#include "runtime/thread/thread_util.hpp"

namespace quorvexia::runtime {

// The sending end of the command channel with the shared counters.
class CommandSender {
 public:
  CommandSender(engine::DoorbellSender<PipelineCommand> sender, std::shared_ptr<CommandQueueStats> stats)
      : sender_(std::move(sender)), stats_(std::move(stats)) {}
  // Never blocks, never fails towards the caller: a command the ended show
  // thread cannot take, or one beyond the kCommandQueueCapacity waiting, is
  // counted as a send failure and dropped.
  void send(PipelineCommand command) const;
  const CommandQueueStats& stats() const { return *stats_; }

 private:
  mutable engine::DoorbellSender<PipelineCommand> sender_;
  std::shared_ptr<CommandQueueStats> stats_;
};

// Everything the show thread's body owns for its life.
struct ShowThreadInputs {
  PipelineConfig config;
  PipelineServices services;
  CommandReceiver commands;
  StateSender states;
  std::shared_ptr<CommandQueueStats> stats;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<std::atomic<std::uint64_t>> recording_event_ack;
};

// The body of the "pipeline" thread: build the pipeline, run the loop, and
// whatever ends it, leave no DAC armed. A failure escaping the loop is
// logged, every DAC is parked and disarmed, the failure is reported; then
// the DACs are torn down (at most 2 s).
void run_show_thread(ShowThreadInputs inputs);

class PipelineHandle {
 public:
  static constexpr auto kStopWait = std::chrono::seconds(3);

  static std::unique_ptr<PipelineHandle> start(PipelineConfig config, PipelineServices services = {});
  ~PipelineHandle();
  PipelineHandle(const PipelineHandle&) = delete;
  PipelineHandle& operator=(const PipelineHandle&) = delete;

  void send(PipelineCommand command) const { commands_.send(std::move(command)); }
  void send_recording(std::uint64_t session_id, RecordingCommand command) const;
  // Takes every waiting state without blocking and returns the newest one
  // (the default state until the first arrives).
  const PipelineState& poll_state();
  bool state_received() const { return state_received_; }
  // The show thread has ended (its body returned).
  bool finished() const { return thread_ && thread_->finished->load(std::memory_order_acquire); }
  ProjectEditsSent project_edits() const { return ProjectEditsSent(commands_.stats().project_edits); }
  const CommandQueueStats& stats() const { return commands_.stats(); }
  const std::shared_ptr<std::atomic<std::uint64_t>>& recording_event_ack() const {
    return recording_event_ack_;
  }
  // The count of editors showing node values: an editor adds one while it
  // shows them, and the show thread copies them only while it is above 0.
  const std::shared_ptr<std::atomic<std::uint32_t>>& graph_preview_readers() const {
    return graph_preview_readers_;
  }

 private:
  PipelineHandle(CommandSender commands, StateReceiver states);

  PipelineState latest_state_;
  CommandSender commands_;
  StateReceiver states_;
  std::shared_ptr<std::atomic<bool>> stop_requested_;
  std::shared_ptr<std::atomic<std::uint64_t>> recording_event_ack_;
  std::shared_ptr<std::atomic<std::uint32_t>> graph_preview_readers_;
  std::optional<thread_util::JoinHandle> thread_;
  bool state_received_ = false;
};

}  // namespace quorvexia::runtime
